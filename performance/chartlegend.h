#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPaintDevice;

// The legend of the performance chart, laid out for one paint device (the
// screen or a printed page): a square in each point's colour and its text.
// A text is never cut: the entries stand in one row when they fit across,
// else in two columns, else in one; when even one column cannot hold the
// longest text, the font gets smaller until it does.
class ChartLegend {
public:
    struct Entry {
        QColor colour;
        QString text;
    };
    // Where an entry stands, in the legend's own coordinates (0, 0 at its
    // top left); text is the box the whole text takes.
    struct Place {
        QRectF swatch;
        QRectF text;
        qreal baseline = 0;
    };

    // Entries without a text take no place.
    static ChartLegend laidOut(const std::vector<Entry>& entries, const QFont& font, qreal width,
                               const QPaintDevice* device);

    const std::vector<Entry>& entries() const { return m_entries; }
    const std::vector<Place>& places() const { return m_places; }
    const QFont& font() const { return m_font; }
    int columns() const { return m_columns; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }

    // On the device it was laid out for, its top left at the painter's origin.
    void paint(QPainter& painter) const;

private:
    bool tryColumns(int columns, const QPaintDevice* device);

    std::vector<Entry> m_entries;
    std::vector<Place> m_places;
    QFont m_font;
    int m_columns = 0;
    qreal m_width = 0;
    qreal m_height = 0;
};
