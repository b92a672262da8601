#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How wide each column of a table report is, and at what size its texts are
// set. A number or a date stays on one line, and no word of a caption is
// ever broken, so each column is at least as wide as its widest value, its
// total and its caption's widest word, measured with the fonts they print
// in; the file's shares divide what the line has beyond that. Best is every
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

// The texts of a column worth measuring: all of them but their repeats, or
// of very many the longest by characters.
QStringList candidates(const QStringList& texts);
}  // namespace TableColumns
