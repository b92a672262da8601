#pragma once

#include "dataerror.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// A report file: the query a report reads, its page, the lines at the top
// and bottom of every page, and either a table (one line per row, with a
// total line) or a form (one block per row). The format is told in the
// README's report section; each shipped file begins with a short summary.
enum class ReportFormat { Text, Whole, Money, Date };

// One printed value: a column, or several joined by "+" and added up.
struct ReportValue {
    QStringList columns;
    ReportFormat format = ReportFormat::Text;
};

struct ReportHeaderLine {
    enum class Style { Title, Heading, Line };
    Style style = Style::Line;
    QString text;
};

struct ReportColumn {
    static constexpr double MaxWidth = 1000;

    QString caption;
    ReportValue value;
    double width = 10;  // a share of the line's width, above 0 and at most MaxWidth
    bool total = false;
};

struct ReportFormLine {
    // Barcode: its value (one column) printed as a Code 128 barcode.
    enum class Kind { Value, Rule, Space, Heading, Item, Other, Note, Barcode };
    Kind kind = Kind::Value;
    QString caption;        // Note: the file's own text
    QString secondCaption;  // Heading: the right-hand caption
    ReportValue value;      // Value, Item; Other, Barcode: its one column
    bool repeat = false;    // Value: printed again at the top of the row's further pages
    bool optional = false;  // Value: printed only when the row holds a value there
};

struct ReportDefinition {
    enum class Layout { Table, Form };

    QString fileName;
    // The report's name ("Receipt"), followed in the name of a one-row
    // report by the value of nameColumn when one is given.
    QString name;
    QString nameColumn;
    QString query;
    // The program hands the report its rows (the day book's figures, say):
    // the file has no query of its own.
    bool rowsSupplied = false;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // A receipt roll instead of a sheet: the paper's width and the width the
    // printer prints on, in millimetres. Its page is as long as the content
    // needs.
    struct Roll {
        double paperWidth = 0;
        double printWidth = 0;
    };
    Roll roll;
    bool onRoll() const { return roll.paperWidth > 0; }
    // A label of its own size instead of a sheet (a garment's tag), in
    // millimetres, with narrow margins.
    QSizeF label;
    bool onLabel() const { return !label.isEmpty(); }
    // Form: the share of their size the lines are set at (a small label's).
    double formScale = 1.0;
    Layout layout = Layout::Table;
    // Form: the shares of the line that a value's caption, and an item's
    // name (the garments' column), take.
    double captionShare = 0.38;
    double itemShare = 0.38;
    std::vector<ReportHeaderLine> header;
    QString footer;
    std::vector<ReportColumn> columns;  // Table
    QString totalCaption;               // Table: empty for no total line
    // Table: how a row is named under the totals when one of its values is
    // left out ("employee {emp_id}"); "row N" when empty.
    QString totalRowName;
    std::vector<ReportFormLine> lines;  // Form

    // Every column the values name, for checking them against the rows.
    QStringList namedColumns() const;
};

namespace ReportFiles {
// The environment variable naming the one folder to take report files from.
constexpr const char* FolderVariable = "KELMORA_REPORTS";

// Where report files are looked for: the folder of KELMORA_REPORTS alone
// when it is set; otherwise the user's own folder (kelmora/reports in the
// XDG data folder, which installing never touches), then "reports" beside
// the program, then the installed report folder (found from the program's
// place, then by its installed path).
QStringList searchFolders();

// The file of that name (no folder in it) in the first folder holding it.
Result<QString> locate(const QString& fileName);

// Locates and reads a report file.
Result<ReportDefinition> read(const QString& fileName);

// Reads a report file's text; fileName only names it in messages.
Result<ReportDefinition> parse(const QString& content, const QString& fileName);
}  // namespace ReportFiles
