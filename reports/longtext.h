#pragma once

#include "reportdocument.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <algorithm>

class TextMeasure;

// A cell's text too long for a page, cut into the parts the pages hold.
// Each part is cut where the whole rest of the text, laid out, would be cut
// (wrapped at blanks unless a word of the rest is wider than the cell), but
// only a stretch a little longer than the part is laid out: the lines of a
// text do not depend on what follows them, save the last. A text of any
// length is so laid out about once over all its pages.
class LongText {
public:
    // Texts at least this long are cut this way; shorter ones whole.
    static constexpr qsizetype Shortest = 4096;

    LongText(QString text, ReportDocument::Style style, double width, double scale, const TextMeasure& measure);

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    // Whether the rest from `from` on is surely taller than the height as
    // it is drawn. Not so when a stretch from there is not shown taller
    // before it reaches the end: that rest is short enough to measure whole.
    bool tallerThan(qsizetype from, double height) const;
    // The length of the rest's part that fits the height, as
    // ReportDocument::fittingLength gives it for the whole rest.
    qsizetype fittingLength(qsizetype from, double height) const;

private:
    // ReportDocument::wrappingFor of the rest from `from` on.
    int wrappingFrom(qsizetype from) const;
    bool wider(QStringView word) const;
    qsizetype stretchEnd(qsizetype from, qsizetype length) const { return std::min(size(), from + length); }

    QString m_text;
    ReportDocument::Style m_style;
    double m_width;
    double m_scale;
    QFontMetricsF m_metrics;
    qsizetype m_lastWideWord = -1;  // where the last word wider than the cell begins
};
