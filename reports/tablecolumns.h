#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class TextMeasure;

// How wide each column of a table report is, and at what size its texts are
// set. A number or a date stays on one line, and no word of a caption is
// ever broken, so each column is at least as wide as its widest value (a
// text asks for no more than a share of the line: a longer one wraps on its
// own), its total and its caption's widest word, measured with the fonts
// they print in; the file's shares divide what the line has beyond that. Best is every
// text on one line at the designed size or down to four fifths of it, on
// the designed page and then on a landscape one; next names wrapped at
// their blanks, then captions too; only then is the table set smaller still.
namespace TableColumns {
struct Column {
    QString caption;
    QStringList values;  // the widest candidates are enough
    QString total;
    bool oneLine = false;  // numbers and dates
    double share = 1;
};

struct Fit {
    double scale = 1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<double> widths;  // in units, each with its padding
};

// pageWidth: the printable width, in units, of a page in an orientation;
// padding: the room at either side of a cell's text at full size.
Fit fit(const std::vector<Column>& columns, QPageLayout::Orientation designed,
        const std::function<double(QPageLayout::Orientation)>& pageWidth, double padding);

// The widest of a column's texts, found in one pass over all of them: each
// is estimated (TextMeasure) or, when it is not plain, measured, and only
// those that may be the widest are measured exactly at the end. A table's
// sizes scale its widths alike, so these few are the widest at every size.
class WidestTexts {
public:
    explicit WidestTexts(const TextMeasure& measure) : m_measure(measure) {}
    void add(const QString& text);
    // A text as its UTF-8 bytes: made a string only when it may be the widest.
    void addUtf8(QByteArrayView bytes);
    // The widest, by their exact widths at the measure's size; a few.
    QStringList widest() const;

private:
    struct Candidate {
        QString text;
        bool measured = false;  // its key is its exact width
    };
    void addEstimated(double estimate, const std::function<QString()>& text);
    void keep(double least, double most, const std::function<QString()>& text, bool measured);

    const TextMeasure& m_measure;
    // By the most each may measure. Texts of one estimate measure alike
    // (the same advances and kerning: digits of one width, say), so one
    // of them stands for all.
    std::map<double, Candidate> m_candidates;
    QHash<QString, double> m_measured;  // texts that are not plain, each measured once
    double m_least = 0;                  // the widest text measures at least this
    std::size_t m_pruneAt = 256;
};
}  // namespace TableColumns
