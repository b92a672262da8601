/*
 * Fits the legend's entries into a given width and paints the result. laidOut drops the entries
 * without text, then goes down through the font sizes and asks tryColumns, at each size, for one
 * row, two columns and one column. The first layout accepted fills m_columns, m_height and
 * m_places, and paint draws from those places without measuring again. m_places runs parallel to
 * m_entries, so the same index must mean the same entry in both.
 */
#include "chartlegend.h"

#include "theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal SmallestPointSize = 4;
constexpr qreal PointSizeStep = 0.5;

// The legend's proportions follow its font, so that the screen and a page
// of any resolution look alike.
struct Proportions {
    explicit Proportions(const QFontMetricsF& metrics)
        : swatch(std::round(metrics.ascent() * 0.8)),
          gap(swatch * 0.6),
          columnSpacing(metrics.averageCharWidth() * 2.5),
          rowHeight(metrics.height() * 1.3),
          margin(metrics.height() * 0.3)
    {
    }
    // Must stay declared before gap: members are initialised in the order of declaration, and gap
    // is worked out from swatch. An ascent of 10 gives a swatch of 8 and a gap of 4.8.
    qreal swatch;
    qreal gap;
    qreal columnSpacing;
    qreal rowHeight;
    qreal margin;
};
}  // namespace

ChartLegend ChartLegend::laidOut(const std::vector<Entry>& entries, const QFont& font, qreal width,
                                 const QPaintDevice* device)
{
    ChartLegend legend;
    for (const Entry& entry : entries) {
        if (!entry.text.isEmpty())
            legend.m_entries.push_back(entry);
    }
    legend.m_font = font;
    legend.m_width = width;
    // Without entries the columns and the height stay 0, and tryColumns is never asked to divide
    // by 0 columns.
    if (legend.m_entries.empty())
        return legend;

    const int count = int(legend.m_entries.size());
    // Widest layout first, none twice: 5 entries try 5, 2 and 1 columns, 2 entries try 2 and 1, a
    // single entry only 1.
    std::vector<int> candidates{count};
    if (count > 2)
        candidates.push_back(2);
    if (count > 1)
        candidates.push_back(1);
    for (;;) {
        for (int columns : candidates) {
            if (legend.tryColumns(columns, device))
                return legend;
        }
        const qreal size = legend.m_font.pointSizeF();
        if (size <= SmallestPointSize) {
            // Narrower than any amount can be drawn in: one column, as small
            // as the font goes.
            legend.tryColumns(1, device);
            return legend;
        }
        // The last step lands on the smallest size itself: 4.3 goes to 4, not to 3.8.
        legend.m_font.setPointSizeF(std::max(SmallestPointSize, size - PointSizeStep));
    }
}

bool ChartLegend::tryColumns(int columns, const QPaintDevice* device)
{
    const QFontMetricsF metrics(m_font, device);
    const Proportions is(metrics);
    const int count = int(m_entries.size());
    // Rounded up: 5 entries in 2 columns take (5 + 2 - 1) / 2 = 3 rows.
    const int rows = (count + columns - 1) / columns;

    std::vector<qreal> advances;
    std::vector<qreal> columnWidths(std::size_t(columns), 0);
    for (int i = 0; i < count; ++i) {
        // Rounded up, so that the box holds the text on any device.
        advances.push_back(std::ceil(metrics.horizontalAdvance(m_entries[std::size_t(i)].text)));
        qreal& column = columnWidths[std::size_t(i % columns)];
        column = std::max(column, is.swatch + is.gap + advances.back());
    }
    qreal total = is.columnSpacing * (columns - 1);
    for (qreal column : columnWidths)
        total += column;
    // Both refusals come before any member is changed, so a refused try leaves nothing behind for
    // the next one.
    if (total > m_width && columns > 1)
        return false;
    // At the smallest font one column is taken even when it is too wide, which is what ends the
    // search in laidOut.
    if (total > m_width && m_font.pointSizeF() > SmallestPointSize)
        return false;

    m_columns = columns;
    m_height = std::ceil(2 * is.margin + rows * is.rowHeight);
    m_places.clear();
    // Centres the columns: a width of 300 and a total of 220 leave 40 on the left. A total wider
    // than the legend starts at 0.
    const qreal left = std::max<qreal>(0, (m_width - total) / 2);
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        qreal x = left + column * is.columnSpacing;
        for (int before = 0; before < column; ++before)
            x += columnWidths[std::size_t(before)];
        const qreal rowTop = is.margin + (i / columns) * is.rowHeight;
        const qreal textTop = rowTop + (is.rowHeight - metrics.height()) / 2;
        Place place;
        place.swatch = QRectF(x, rowTop + (is.rowHeight - is.swatch) / 2, is.swatch, is.swatch);
        place.text = QRectF(x + is.swatch + is.gap, textTop, advances[std::size_t(i)], metrics.height());
        place.baseline = textTop + metrics.ascent();
        m_places.push_back(place);
    }
    return true;
}

void ChartLegend::paint(QPainter& painter) const
{
    // The caller gets its painter back with the font, pen and brush it had.
    painter.save();
    painter.setFont(m_font);
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const Place& place = m_places[i];
        painter.setPen(QPen(Theme::Black, std::max<qreal>(1, place.swatch.width() / 14)));
        painter.setBrush(m_entries[i].colour);
        painter.drawRect(place.swatch);
        // At its baseline, unclipped: the box already holds the whole text.
        painter.drawText(QPointF(place.text.left(), place.baseline), m_entries[i].text);
    }
    painter.restore();
}
