#pragma once

#include "reportdocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// How wide a report's texts are in one style at one size, cheaply enough for
// every row of a long report. A plain text (letters of the Latin, Greek and
// Cyrillic alphabets, digits and signs, all in the style's own font, no
// controls and no combining marks) is as wide as the sum of its characters'
// advances and of the kerning between each two neighbours, each of which is
// measured once; that sum is within a small share of what the text takes
// when it is drawn, where ligatures may differ. Any other text is measured
// whole.
class TextMeasure {
public:
    // The share of a plain text's width by which its estimate may differ
    // from its drawn width at most.
    static constexpr double EstimateSlack = 0.03;

    TextMeasure(ReportDocument::Style style, double scale);

    const QFontMetricsF& metrics() const { return m_metrics; }
    // The estimated width of a plain text; nothing for any other text.
    std::optional<double> estimate(QStringView text) const;
    // The same for a text's UTF-8 bytes; nothing too for one that is not ASCII.
    std::optional<double> estimateAscii(QByteArrayView bytes) const;
    // Whether every digit is as wide as every other and no kerning applies
    // between digits, points, minus signs and slashes, so that numbers and
    // dates of one shape (digits where digits are) are all equally wide.
    bool uniformFigures() const;
    // The width the text takes when drawn on one line.
    double exact(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    // Whether the text is drawn in the style's own font on one line of at
    // most this width, so that it is exactly as tall as the font's line.
    bool fitsOneLine(const QString& text, double width) const;

private:
    double advance(char32_t character) const;  // negative: not plain
    double kerning(char32_t left, char32_t right) const;
    template <typename Units, typename CodeOf>
    std::optional<double> summedWidth(const Units& units, CodeOf codeOf) const;

    QFontMetricsF m_metrics;
    QRawFont m_primary;
    mutable std::vector<float> m_advances;     // by character, below PlainEnd; NaN until measured
    mutable std::vector<float> m_asciiKerning; // by pair of ASCII characters; NaN until measured
    mutable QHash<quint32, float> m_kerning;   // the other pairs
    mutable std::optional<bool> m_uniformFigures;
};
