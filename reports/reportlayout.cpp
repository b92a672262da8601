/*
 * Turns a report definition and its rows into pages of placed text and rules, either as a table
 * with one line per row or as a form that starts a new page for each row. One Layouter does the
 * work: it checks the columns, measures the header and footer, moves a cursor down the page and
 * opens a new page when a line no longer fits. Headers and footers are added after the body,
 * because only then is the number of pages known. Placement is in document units, UnitsPerInch to
 * the inch, while paper sizes and margins are in millimetres. A roll's pages are laid out long and
 * cut before the footers are placed, since these hang from the page's bottom edge.
 */
#include "reportlayout.h"

#include "errornumbers.h"
#include "reportvalues.h"
#include "tablecolumns.h"
#include "valuerules.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {
using Item = ReportDocument::Item;
using Style = ReportDocument::Style;

constexpr double MarginMillimetres = 15;
constexpr double CellPadding = 20;   // units on either side of a cell's text
constexpr double LineGap = 40;       // units between lines
constexpr double RuleGap = 60;       // units above and below a rule
// A page on a receipt roll is laid out on this length, then cut to what its
// content needs, with this room above and below it.
constexpr double RollLongestMillimetres = 1000;
// Used twice: as the top and bottom margin in rollLayout, and again in cutRoll, which adds both
// margins to the content's length. The two must agree, or the cut page would be too short or too
// long for its content.
constexpr double RollEndMillimetres = 4;
// Page numbers are measured before the page count is known, so the room kept for them is that of
// five digits.
constexpr int WidestPageNumber = 99999;  // for measuring "Page {page} of {pages}"
constexpr QLatin1StringView NoRows("No records.");

Style styleOf(ReportHeaderLine::Style style)
{
    switch (style) {
    case ReportHeaderLine::Style::Title:
        return Style::Title;
    case ReportHeaderLine::Style::Heading:
        return Style::Heading;
    // A plain line leaves the switch and takes the Body style, as would a value outside the enum.
    case ReportHeaderLine::Style::Line:
        break;
    }
    return Style::Body;
}

// Numbers and dates must not wrap, as a figure broken over two lines could be read as two. Only
// Text may run over several lines.
bool isOneLineFormat(ReportFormat format)
{
    return format != ReportFormat::Text;
}

// The unprintable width is shared equally between both sides: paper 80 mm wide with a print width
// of 72 mm gets side margins of (80 - 72) / 2 = 4 mm.
QPageLayout rollLayout(const ReportDefinition& definition, double length)
{
    const ReportDefinition::Roll& roll = definition.roll;
    const double side = (roll.paperWidth - roll.printWidth) / 2;
    return QPageLayout(QPageSize(QSizeF(roll.paperWidth, length), QPageSize::Millimeter,
                                 QStringLiteral("Receipt roll %1 mm").arg(roll.paperWidth), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(side, RollEndMillimetres, side, RollEndMillimetres),
                       QPageLayout::Millimeter);
}

// Both the widths tried while fitting a table and the final document come from here, so the
// columns are fitted to the same printable area they are later placed in.
QPageLayout pageLayoutOf(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    // A roll is never turned: a table too wide for it is set smaller.
    if (definition.onRoll())
        return rollLayout(definition, RollLongestMillimetres);
    return QPageLayout(QPageSize(definition.pageSize), orientation,
                       QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
                       QPageLayout::Millimeter);
}

// The width between the margins in document units. An upright A4 sheet leaves 210 - 2 * 15 = 180
// mm, about 7.09 inches, which is then multiplied by UnitsPerInch.
double printableWidth(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    return pageLayoutOf(definition, orientation).paintRect(QPageLayout::Inch).width() * ReportDocument::UnitsPerInch;
}

// A file name made of a report's name: no folder separators, no controls.
QString fileNameOf(QString name)
{
    // Each such character becomes a dash, so a name like "Order 12/3" gives "Order 12-3.pdf" and
    // not a file in a folder "Order 12".
    for (QChar& character : name) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'-';
    }
    return name.trimmed() + QStringLiteral(".pdf");
}

// Lays out one report and is then done with: start() adds to the header lists and heights without
// clearing them, so run() is meant for a single call on each object.
class Layouter {
public:
    // Only references are kept, so the definition, the rows and the run must outlive the Layouter.
    Layouter(const ReportDefinition& definition, const ReportRows& rows, const ReportLayout::Run& run)
        : m_definition(definition), m_rows(rows), m_run(run)
    {
    }

    Result<ReportDocument> run();

private:
    // One piece of text in a line. Its left edge and width include the padding on both sides;
    // place() and heightOf() take the padding off.
    struct Cell {
        QString text;
        double left;
        double width;
        Style style;
        Qt::Alignment alignment;
        // The text is neither wrapped nor cut between pages, and its height is that of one line
        // whatever it holds.
        bool oneLine = false;
    };

    // The row count comes from the rows themselves. Body texts are filled while the pages are
    // still being made, so they pass 0 for both page numbers; only headers and footers know the
    // real ones.
    QString filled(const QString& text, int page, int pages) const
    {
        return ReportLayout::filled(text, page, pages, m_rows.rows.size(), m_run);
    }
    void start(QPageLayout::Orientation orientation);
    void nameDocument();
    void newPage();
    void cutRoll();
    // The gap that place() adds below a line is not counted, so the last line of a page may end
    // exactly at m_bodyBottom.
    bool fits(double height) const { return m_y + height <= m_bodyBottom; }
    void rule();
    // Padding and gap shrink with the table's text, so a table set at scale 0.8 has 16 units of
    // padding instead of 20. Header and footer spacing uses the unscaled constants.
    double padding() const { return CellPadding * m_scale; }
    double gap() const { return LineGap * m_scale; }
    double heightOf(const Cell& cell) const;
    void place(const std::vector<Cell>& cells, double height);
    void line(std::vector<Cell> cells);

    Outcome prepareTable();
    void tableLine(const std::vector<QString>& texts, Style style);
    void tableCaptions();
    void totalLine();
    Outcome table();

    Result<std::vector<Cell>> valueLine(const ReportFormLine& formLine, const std::vector<FieldValue>& row) const;
    void repeatedLines();
    Outcome form();
    void addHeadersAndFooters();

    const ReportDefinition& m_definition;
    const ReportRows& m_rows;
    const ReportLayout::Run& m_run;
    ReportDocument m_document;
    double m_width = 0;
    double m_height = 0;
    // The top of the next line, in units from the top of the printable area. It grows as lines,
    // rules and spaces are added, and newPage() sets it back below the header.
    double m_y = 0;
    // The lowest point body lines may reach; the footer, its rule and the room around them lie
    // below it.
    double m_bodyBottom = 0;
    bool m_pageFresh = false;  // nothing placed yet below the page's continued lines
    double m_longestBody = 0;  // the bottom of the fullest page's body before this page
    // Pointers into the definition's own header list, in step with m_headerHeights: both get an
    // entry for the same lines, and addHeadersAndFooters() reads them by one index.
    std::vector<const ReportHeaderLine*> m_header;  // the lines that say something
    std::vector<double> m_headerHeights;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    // The size of the body text against its full size. prepareTable() sets it from the fit; a form
    // leaves it at 1.
    double m_scale = 1;

    // Table: the texts of every row, the totals and the columns' widths.
    std::vector<std::vector<QString>> m_tableTexts;
    std::vector<QString> m_totals;
    std::vector<double> m_widths;

    // Form: the lines repeated at the top of a row's further pages.
    std::vector<std::pair<QString, QString>> m_repeated;
};

// Creates the document and settles the body's upper and lower limits. It has to run before the
// first newPage(), and for a table only after the orientation has been chosen.
void Layouter::start(QPageLayout::Orientation orientation)
{
    m_document = ReportDocument(m_run.title, pageLayoutOf(m_definition, orientation));
    m_width = m_document.printableSize().width();
    m_height = m_document.printableSize().height();
    // The header and footer take the same room on every page: they are
    // measured once, with the widest page numbers. A line that says nothing
    // (what the report covers, when nobody said) takes no room.
    for (const ReportHeaderLine& header : m_definition.header) {
        const QString text = filled(header.text, WidestPageNumber, WidestPageNumber);
        if (text.trimmed().isEmpty())
            continue;
        m_header.push_back(&header);
        m_headerHeights.push_back(ReportDocument::heightOf(text, styleOf(header.style), m_width));
        m_headerHeight += m_headerHeights.back() + LineGap;
    }
    if (!m_header.empty())
        m_headerHeight += RuleGap * 1.5;
    if (!m_definition.footer.isEmpty()) {
        const QString footer = filled(m_definition.footer, WidestPageNumber, WidestPageNumber);
        m_footerHeight = ReportDocument::heightOf(footer, Style::Footer, m_width);
    }
    // This mirrors the header: 60 units from the body to the rule and 30 from the rule to the
    // footer. The test for an empty footer must stay the same as in addHeadersAndFooters(), or a
    // footer would be drawn without room kept for it.
    m_bodyBottom = m_height - (m_definition.footer.isEmpty() ? 0 : m_footerHeight + RuleGap * 1.5);
}

// Without a name of its own the report is called after its file, less the last suffix:
// "orders.list.txt" gives "orders.list". A report of exactly one row with a nameColumn is told
// apart by that row's value; otherwise today's date is added, but to the file name only.
void Layouter::nameDocument()
{
    QString name = m_definition.name.isEmpty() ? QFileInfo(m_definition.fileName).completeBaseName() : m_definition.name;
    const bool oneRowNamed = !m_definition.nameColumn.isEmpty() && m_rows.rows.size() == 1;
    if (oneRowNamed)
        name += u' ' + m_rows.rows[0][std::size_t(m_rows.columnIndex(m_definition.nameColumn))].toTextOrEmpty();
    m_document.setName(name.trimmed());
    m_document.setFileName(
        fileNameOf(oneRowNamed ? name : name + u' ' + m_run.today.toString(Qt::ISODate)));
}

void Layouter::newPage()
{
    // The page being left is recorded here because m_y is about to be reset. The last page never
    // passes through this line, so cutRoll() also looks at m_y itself.
    if (!m_document.pages().empty())
        m_longestBody = std::max(m_longestBody, m_y);
    m_document.pages().emplace_back();
    m_y = m_headerHeight;
    if (m_definition.layout == ReportDefinition::Layout::Table)
        tableCaptions();
    else
        repeatedLines();
    // Set after the captions or repeated values, since placing them clears it. Without this order
    // line() would take a page holding nothing but captions for a used one and go on to yet
    // another page.
    m_pageFresh = true;
}

// A roll's page ends below the content of its fullest page, with the footer
// right under it.
void Layouter::cutRoll()
{
    // All pages of a roll get one length, that of the fullest page. Body and footer room of 5
    // inches together make 127 mm, and the two end margins bring the page to 135 mm.
    const double body = std::max(m_longestBody, m_y);
    const double footerRoom = m_height - m_bodyBottom;
    const double millimetres = (body + footerRoom) / ReportDocument::UnitsPerInch * 25.4 + 2 * RollEndMillimetres;
    // Rounding up keeps a part of a millimetre from being lost at the end, and the length never
    // exceeds the one used for laying out. The width stays as it was, so the wrapping already
    // worked out still holds.
    ReportDocument cut(m_run.title, rollLayout(m_definition, std::min(std::ceil(millimetres), RollLongestMillimetres)));
    cut.pages() = std::move(m_document.pages());
    m_document = std::move(cut);
    // The footer is placed from m_height, so both limits must follow the new, shorter page.
    m_height = m_document.printableSize().height();
    m_bodyBottom = m_height - footerRoom;
}

// Takes RuleGap in all, half above the line and half below, and is drawn at the cursor without
// asking whether it fits. It leaves m_pageFresh alone, so a page with only a rule still counts as
// fresh.
void Layouter::rule()
{
    m_y += RuleGap / 2;
    m_document.pages().back().items.push_back(Item{Item::Kind::Rule, QRectF(0, m_y, m_width, 0), {}, Style::Body, {}});
    m_y += RuleGap / 2;
}

// A wrapped text is measured at the width place() gives it, without the padding. If the two widths
// differed, the text could wrap into more lines than there is room for.
double Layouter::heightOf(const Cell& cell) const
{
    if (cell.oneLine)
        return ReportDocument::lineHeight(cell.style, m_scale);
    return ReportDocument::heightOf(cell.text, cell.style, cell.width - 2 * padding(), m_scale);
}

// Puts the cells side by side at the cursor, all with the height of the tallest, and moves the
// cursor below them. It does not check the room; line() does so before calling it.
void Layouter::place(const std::vector<Cell>& cells, double height)
{
    for (const Cell& cell : cells) {
        const QRectF place(cell.left + padding(), m_y, cell.width - 2 * padding(), height);
        const int wrapping = cell.oneLine ? int(Qt::TextSingleLine)
                                          : ReportDocument::wrappingFor(cell.text, cell.style, place.width(), m_scale);
        m_document.pages().back().items.push_back(
            Item{Item::Kind::Text, place, cell.text, cell.style, cell.alignment | Qt::AlignTop, wrapping, m_scale});
    }
    m_y += height + gap();
    m_pageFresh = false;
}

// One line of cells, on the next page when it does not fit below the last;
// a line taller than a whole page goes on over as many as it needs, its
// wrapped texts cut between their lines.
void Layouter::line(std::vector<Cell> cells)
{
    while (true) {
        double height = 0;
        for (const Cell& cell : cells)
            height = std::max(height, heightOf(cell));
        if (fits(height)) {
            place(cells, height);
            return;
        }
        // A line that no page holds starts where it stands, when a line of
        // it fits there.
        const double lineHeight = ReportDocument::lineHeight(Style::Body, m_scale);
        const bool tallerThanAPage = height > m_bodyBottom - m_headerHeight;
        // A fresh page is never left for another one, since the next would offer no more room;
        // from there on the line is cut instead.
        if (!m_pageFresh && !(tallerThanAPage && fits(lineHeight))) {
            newPage();
            continue;
        }
        // At least one text line is asked for, even when less room is left, so that the cutting
        // can move forward.
        const double room = std::max(m_bodyBottom - m_y, lineHeight);
        // The cells are split in two: cells keeps what goes on this page, rest what follows. A
        // cell that is used up stays in rest with an empty text, so the others keep their columns
        // on the next page.
        std::vector<Cell> rest = cells;
        double placed = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const qsizetype length =
                cells[i].oneLine ? cells[i].text.size()
                                 : ReportDocument::fittingLength(cells[i].text, cells[i].style,
                                                                 cells[i].width - 2 * padding(), room, m_scale);
            cells[i].text.truncate(length);
            rest[i].text.remove(0, length);
            placed = std::max(placed, heightOf(cells[i]));
        }
        place(cells, placed);
        if (std::all_of(rest.begin(), rest.end(), [](const Cell& cell) { return cell.text.isEmpty(); }))
            return;
        cells = std::move(rest);
        newPage();
    }
}

// Works in three passes, since each needs the whole of the one before: read the values and add up
// the totals, write the texts with the decimals of their column, then fit the widths to those
// texts. Only the fit tells the orientation, so start() is called from here.
Outcome Layouter::prepareTable()
{
    const std::size_t count = m_definition.columns.size();
    std::vector<std::optional<Amount>> totals(count);
    // Every figure in a column prints with the same number of decimals, at least 2. One value that
    // needs 3 makes the whole column, its total included, print with 3.
    std::vector<int> decimals(count, 2);
    std::vector<std::vector<ReportValues::Cell>> cells;
    cells.reserve(m_rows.rows.size());
    for (const std::vector<FieldValue>& row : m_rows.rows) {
        std::vector<ReportValues::Cell> line;
        for (std::size_t i = 0; i < count; ++i) {
            const ReportColumn& column = m_definition.columns[i];
            Result<ReportValues::Cell> cell = ReportValues::read(column.value, row, m_rows);
            if (!cell.ok())
                return cell.error();
            if (column.total) {
                // A joined column is totalled part by part from the row's own fields, so a part
                // without an amount is passed over and the others still count. The cast of the
                // index relies on run() having refused columns that the rows lack.
                for (const QString& name : column.value.columns) {
                    const Result<std::optional<Amount>> part =
                        ReportValues::countOf(row[std::size_t(m_rows.columnIndex(name))]);
                    if (!part.ok())
                        return part.error();
                    if (!part.value())
                        continue;
                    const Result<Amount> grown = totals[i].value_or(Amount()).plus(*part.value());
                    if (!grown.ok())
                        return grown.error();
                    // The total stays unset until a first amount is found, so a column without any
                    // prints an empty total and not a zero.
                    totals[i] = grown.value();
                }
            }
            if (cell.value().amount)
                decimals[i] = std::max(decimals[i], ReportValues::decimalsFor(*cell.value().amount));
            line.push_back(std::move(cell.value()));
        }
        cells.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < count; ++i) {
        // A sum may need more decimals than the values it is made of are shown with, so the total
        // has its say before any text is written.
        if (totals[i])
            decimals[i] = std::max(decimals[i], ReportValues::decimalsFor(*totals[i]));
    }
    std::vector<QStringList> columnTexts(count);
    for (const std::vector<ReportValues::Cell>& line : cells) {
        std::vector<QString> texts;
        for (std::size_t i = 0; i < count; ++i) {
            texts.push_back(ReportValues::text(line[i], m_definition.columns[i].value.format, decimals[i]));
            columnTexts[i] << texts.back();
        }
        m_tableTexts.push_back(std::move(texts));
    }
    std::vector<TableColumns::Column> fitted;
    for (std::size_t i = 0; i < count; ++i) {
        const ReportColumn& column = m_definition.columns[i];
        m_totals.push_back(totals[i] ? ReportValues::amountText(*totals[i], column.value.format, decimals[i]) : QString());
        fitted.push_back(TableColumns::Column{column.caption, TableColumns::candidates(columnTexts[i]), m_totals.back(),
                                              isOneLineFormat(column.value.format), column.width});
    }
    // The fit asks for the width of each orientation it considers and may choose another than the
    // file's. On a roll both answers are the same, because pageLayoutOf() ignores the orientation
    // there.
    const TableColumns::Fit fit = TableColumns::fit(
        fitted, m_definition.orientation,
        [this](QPageLayout::Orientation orientation) { return printableWidth(m_definition, orientation); }, CellPadding);
    start(fit.orientation);
    m_scale = fit.scale;
    m_widths = fit.widths;
    return {};
}

// The texts must be in the order of the definition's columns. Captions take the alignment of their
// column, right for numbers, but may wrap even where the values below them may not.
void Layouter::tableLine(const std::vector<QString>& texts, Style style)
{
    std::vector<Cell> cells;
    double left = 0;
    for (std::size_t i = 0; i < m_widths.size(); ++i) {
        const ReportFormat format = m_definition.columns[i].value.format;
        const bool number = format == ReportFormat::Whole || format == ReportFormat::Money;
        cells.push_back(Cell{texts[i], left, m_widths[i], style, number ? Qt::AlignRight : Qt::AlignLeft,
                             style != Style::ColumnCaption && isOneLineFormat(format)});
        left += m_widths[i];
    }
    line(std::move(cells));
}

// Called by newPage() for each page of a table, so the widths and the scale must be set before the
// first page is opened.
void Layouter::tableCaptions()
{
    std::vector<QString> captions;
    for (const ReportColumn& column : m_definition.columns)
        captions.push_back(column.caption);
    tableLine(captions, Style::ColumnCaption);
    rule();
}

// The totals under their columns; the caption before the first of them when
// it fits there on one line, else on a line of its own above them.
void Layouter::totalLine()
{
    rule();
    const QString caption = filled(m_definition.totalCaption, 0, 0);
    std::vector<Cell> totals;
    double left = 0;
    // The left edge of the first total column, or -1 when no column has a total. It is 0 when the
    // very first column has one, which leaves no room for the caption before it.
    double before = -1;
    for (std::size_t i = 0; i < m_widths.size(); ++i) {
        if (m_definition.columns[i].total) {
            if (before < 0)
                before = left;
            totals.push_back(Cell{m_totals[i], left, m_widths[i], Style::Strong, Qt::AlignRight, true});
        }
        left += m_widths[i];
    }
    const double captionWidth =
        QFontMetricsF(ReportDocument::font(Style::Strong, m_scale)).horizontalAdvance(caption) + 2 * padding();
    // With widths 3000, 2000 and 1500 and a total in the third column, the caption may take up to
    // 5000 units, padding included. A longer one goes on the line above, across the full width.
    if (before > 0 && captionWidth <= before) {
        totals.insert(totals.begin(), Cell{caption, 0, before, Style::Strong, Qt::AlignLeft, true});
    } else {
        line({Cell{caption, 0, m_width, Style::Strong, Qt::AlignLeft}});
    }
    if (before >= 0)
        line(std::move(totals));
}

// Needs prepareTable() first. A table without rows still shows its captions, the NoRows text and,
// when it has a caption, the total line.
Outcome Layouter::table()
{
    newPage();
    for (const std::vector<QString>& texts : m_tableTexts)
        tableLine(texts, Style::Body);
    if (m_rows.rows.empty())
        line({Cell{NoRows, 0, m_width, Style::Body, Qt::AlignLeft}});
    if (!m_definition.totalCaption.isEmpty())
        totalLine();
    return {};
}

// A caption and its value; a count of garments and an other item only when
// it is not 0, so that the lines add up to the order's pieces.
Result<std::vector<Layouter::Cell>> Layouter::valueLine(const ReportFormLine& formLine,
                                                        const std::vector<FieldValue>& row) const
{
    // A value's caption is short and its value may be long; an item's name
    // is long and its count short.
    const double captionWidth = m_width * (formLine.kind == ReportFormLine::Kind::Value ? m_definition.captionShare
                                                                                        : m_definition.itemShare);
    const auto pair = [&](const QString& caption, Style captionStyle, const QString& value, Style valueStyle,
                          Qt::Alignment valueAlignment, bool oneLine) {
        return std::vector<Cell>{Cell{caption, 0, captionWidth, captionStyle, Qt::AlignLeft},
                                 Cell{value, captionWidth, m_width - captionWidth, valueStyle, valueAlignment, oneLine}};
    };
    switch (formLine.kind) {
    case ReportFormLine::Kind::Value: {
        const Result<ReportValues::Cell> cell = ReportValues::read(formLine.value, row, m_rows);
        if (!cell.ok())
            return cell.error();
        // An empty list tells form() to print nothing, not even a blank line.
        if (formLine.optional && !cell.value().amount && cell.value().text.isEmpty())
            return std::vector<Cell>{};
        const int decimals = cell.value().amount ? ReportValues::decimalsFor(*cell.value().amount) : 2;
        // An amount stays on one line, but a number column may hold a text that is no amount, and
        // that has to be able to wrap. A date is kept on one line either way.
        const bool oneLine = isOneLineFormat(formLine.value.format) && cell.value().amount;
        return pair(formLine.caption, Style::Caption, ReportValues::text(cell.value(), formLine.value.format, decimals),
                    Style::Body, Qt::AlignLeft, oneLine || formLine.value.format == ReportFormat::Date);
    }
    case ReportFormLine::Kind::Heading:
        return pair(formLine.caption, Style::Caption, formLine.secondCaption, Style::Caption, Qt::AlignRight, false);
    case ReportFormLine::Kind::Item: {
        const Result<std::optional<Amount>> count =
            ReportValues::countOf(row[std::size_t(m_rows.columnIndex(formLine.value.columns[0]))]);
        if (!count.ok())
            return count.error();
        if (!count.value() || *count.value() == Amount())
            return std::vector<Cell>{};
        return pair(formLine.caption, Style::Body, count.value()->toText(), Style::Body, Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Other: {
        // name:quantity, split at the last colon so that a name may hold one.
        const FieldValue& stored = row[std::size_t(m_rows.columnIndex(formLine.value.columns[0]))];
        const QString text = stored.toTextOrEmpty();
        // "Cap:Red:2" gives the name "Cap:Red" and the count 2. Without a colon the whole text is
        // read as the count and the name stays empty.
        const qsizetype colon = text.lastIndexOf(u':');
        const double count = LeadingNumber(colon < 0 ? text : text.mid(colon + 1));
        if (count == 0)
            return std::vector<Cell>{};
        return pair(colon < 0 ? QString() : text.left(colon), Style::Body, PlainNumberText(count), Style::Body,
                    Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Note: {
        const QString text = filled(formLine.caption, 0, 0);
        if (text.trimmed().isEmpty())
            return std::vector<Cell>{};
        return std::vector<Cell>{Cell{text, 0, m_width, Style::Body, Qt::AlignHCenter}};
    }
    case ReportFormLine::Kind::Rule:
    case ReportFormLine::Kind::Space:
        break;
    }
    return std::vector<Cell>{};
}

// A row's further pages begin with its repeated values, each on one line
// (a long one shortened with "…": the whole of it is on the row's first page).
void Layouter::repeatedLines()
{
    // These lines go through place() and not line(): line() may open a page, which would call this
    // method again from within itself. A form is never scaled, so the font is measured at full
    // size.
    const double captionWidth = m_width * m_definition.captionShare;
    const QFontMetricsF metrics(ReportDocument::font(Style::Body));
    for (const auto& [caption, value] : m_repeated) {
        const QString shown = metrics.elidedText(value, Qt::ElideRight, m_width - captionWidth - 2 * padding());
        place({Cell{caption, 0, captionWidth, Style::Caption, Qt::AlignLeft, true},
               Cell{shown, captionWidth, m_width - captionWidth, Style::Body, Qt::AlignLeft, true}},
              ReportDocument::lineHeight(Style::Body));
    }
    if (!m_repeated.empty())
        rule();
}

Outcome Layouter::form()
{
    start(m_definition.orientation);
    for (const std::vector<FieldValue>& row : m_rows.rows) {
        // Cleared before the page is opened, or the row's first page would begin with the repeated
        // values of the row before.
        m_repeated.clear();
        newPage();
        for (const ReportFormLine& formLine : m_definition.lines) {
            if (formLine.kind == ReportFormLine::Kind::Rule) {
                rule();
                continue;
            }
            if (formLine.kind == ReportFormLine::Kind::Space) {
                // No check for room is needed, as the next line is tested from the moved cursor.
                m_y += LineGap * 3;
                continue;
            }
            const Result<std::vector<Cell>> cells = valueLine(formLine, row);
            if (!cells.ok())
                return cells.error();
            if (cells.value().empty())
                continue;
            // line() cuts its own copy of the cells when it splits them, so the full texts are
            // still here to be remembered below.
            line(cells.value());
            if (formLine.kind == ReportFormLine::Kind::Heading)
                rule();
            // Remembered only after the value is placed, so it is not repeated on pages its own
            // text runs on to. It needs both cells, caption and value, which valueLine() gives for
            // a Value.
            if (formLine.repeat)
                m_repeated.emplace_back(cells.value()[0].text, cells.value()[1].text);
        }
    }
    if (m_rows.rows.empty()) {
        newPage();
        line({Cell{NoRows, 0, m_width, Style::Body, Qt::AlignLeft}});
    }
    return {};
}

// Must run when the pages are complete and a roll has been cut. It steps down the header with the
// heights and gaps that start() added up, so the header ends where the body's room begins.
void Layouter::addHeadersAndFooters()
{
    const int pages = m_document.pageCount();
    for (int page = 0; page < pages; ++page) {
        std::vector<Item>& items = m_document.pages()[std::size_t(page)].items;
        double y = 0;
        for (std::size_t i = 0; i < m_header.size(); ++i) {
            const ReportHeaderLine& header = *m_header[i];
            const Style style = styleOf(header.style);
            const QString text = filled(header.text, page + 1, pages);
            items.push_back(Item{Item::Kind::Text, QRectF(0, y, m_width, m_headerHeights[i]), text, style,
                                 Qt::AlignHCenter | Qt::AlignTop, ReportDocument::wrappingFor(text, style, m_width)});
            y += m_headerHeights[i] + LineGap;
        }
        if (!m_header.empty())
            items.push_back(Item{Item::Kind::Rule, QRectF(0, y + RuleGap / 2, m_width, 0), {}, Style::Body, {}});
        if (m_definition.footer.isEmpty())
            continue;
        const QString footer = filled(m_definition.footer, page + 1, pages);
        items.push_back(
            Item{Item::Kind::Rule, QRectF(0, m_height - m_footerHeight - RuleGap / 2, m_width, 0), {}, Style::Body, {}});
        items.push_back(Item{Item::Kind::Text, QRectF(0, m_height - m_footerHeight, m_width, m_footerHeight), footer,
                             Style::Footer, Qt::AlignHCenter | Qt::AlignTop,
                             ReportDocument::wrappingFor(footer, Style::Footer, m_width)});
    }
}

Result<ReportDocument> Layouter::run()
{
    // Checked before any layout, because the other methods turn columnIndex() into an unsigned
    // index without looking: -1 for a missing column would become a huge one, far outside the row.
    for (const QString& column : m_definition.namedColumns()) {
        if (m_rows.columnIndex(column) < 0)
            return DataError{ReportError::FileRefused,
                             QStringLiteral("The report file %1 prints the column %2, which the report's rows do not have.")
                                 .arg(m_definition.fileName, column)};
    }
    const bool table = m_definition.layout == ReportDefinition::Layout::Table;
    if (table) {
        if (const Outcome prepared = prepareTable(); !prepared.ok())
            return prepared.error();
    }
    const Outcome laid = table ? this->table() : form();
    if (!laid.ok())
        return laid.error();
    // Cutting replaces the document and carries over only its title and pages. The name and file
    // name are therefore set after it, and so are the footers, which depend on the new height.
    if (m_definition.onRoll())
        cutRoll();
    addHeadersAndFooters();
    nameDocument();
    return m_document;
}
}  // namespace

QString ReportLayout::filled(QString text, int page, int pages, std::size_t count, const Run& run)
{
    // The text gives both forms of the word: "{count:order:orders}" becomes "1 order" for one row
    // and "3 orders" for three, or "0 orders" for none. Neither word may hold a colon or a brace.
    static const QRegularExpression counted(QStringLiteral("\\{count:([^:{}]*):([^:{}]*)\\}"));
    const QString number = QString::number(count);
    text.replace(counted, number + u' ' + (count == 1 ? QStringLiteral("\\1") : QStringLiteral("\\2")));
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{pages}"), QString::number(pages));
    text.replace(QLatin1String("{today}"), DateToText(run.today));
    text.replace(QLatin1String("{count}"), number);
    // Last and in one pass, so that nothing in the texts from outside the
    // file is read as a placeholder.
    static const QRegularExpression outside(
        QStringLiteral("\\{(covers|shop_name|shop_address|shop_phone|receipt_footer|copy)\\}"));
    // The keys must match the names in the pattern above one for one, since at() throws for a name
    // that is not here. The pointers refer to the run's strings, which outlive this call.
    const std::map<QString, const QString*> values{
        {QStringLiteral("covers"), &run.covers},          {QStringLiteral("shop_name"), &run.shop.name},
        {QStringLiteral("shop_address"), &run.shop.address}, {QStringLiteral("shop_phone"), &run.shop.phone},
        {QStringLiteral("receipt_footer"), &run.shop.receiptFooter}, {QStringLiteral("copy"), &run.copy}};
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator found = outside.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        // Copies the text between the last placeholder and this one, then the value. As values go
        // straight to the result and are not searched again, a shop name holding "{copy}" prints
        // just as it is.
        result += QStringView(text).sliced(from, match.capturedStart() - from);
        result += *values.at(match.captured(1));
        from = match.capturedEnd();
    }
    result += QStringView(text).sliced(from);
    return result;
}

// The layouter and its references live only for this call; the caller gets a document of its own,
// or the first error met.
Result<ReportDocument> ReportLayout::lay(const ReportDefinition& definition, const ReportRows& rows, const Run& run)
{
    return Layouter(definition, rows, run).run();
}
