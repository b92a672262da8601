#include "longtext.h"

#include "textmeasure.h"

#include <algorithm>
#include <numeric>

namespace {
// The first stretch laid out; it doubles until it holds what is asked.
constexpr qsizetype FirstStretch = 2048;
// A word's first letters this far wider than the cell make the word wider
// than the cell, whatever its further letters do to the last of them.
constexpr double WordEnds = 3;  // em
constexpr qsizetype WordStart = 512;

bool blank(QChar character)
{
    return character == u' ';
}
}  // namespace

LongText::LongText(QString text, ReportDocument::Style style, double width, double scale, const TextMeasure& measure)
    : m_text(std::move(text)), m_style(style), m_width(width), m_scale(scale),
      m_metrics(ReportDocument::font(style, scale))
{
    // The words as wrappingFor reads them: between blanks.
    const QStringView whole(m_text);
    for (qsizetype at = 0; at < whole.size();) {
        while (at < whole.size() && blank(whole[at]))
            ++at;
        qsizetype end = at;
        while (end < whole.size() && !blank(whole[end]))
            ++end;
        if (end > at) {
            const QStringView word = whole.sliced(at, end - at);
            const std::optional<double> estimated = measure.estimate(word);
            bool wide = false;
            if (estimated && *estimated * (1 + TextMeasure::EstimateSlack) < m_width)
                wide = false;
            else if (estimated && *estimated * (1 - TextMeasure::EstimateSlack) > m_width)
                wide = true;
            else
                wide = wider(word);
            if (wide)
                m_lastWideWord = at;
        }
        at = end;
    }
}

bool LongText::wider(QStringView word) const
{
    if (word.size() > WordStart
        && m_metrics.horizontalAdvance(word.first(WordStart).toString()) > m_width + WordEnds * m_metrics.height())
        return true;
    return m_metrics.horizontalAdvance(word.toString()) > m_width;
}

int LongText::wrappingFrom(qsizetype from) const
{
    if (m_lastWideWord >= from)
        return Qt::TextWrapAnywhere;
    // The rest may begin inside a word, whose end is a word of its own;
    // its first letters tell, unless it is narrow for its length.
    if (from > 0 && from < size() && !blank(m_text[from - 1]) && !blank(m_text[from])) {
        const QStringView rest = QStringView(m_text).sliced(from);
        qsizetype end = 0;
        while (end < rest.size() && end <= WordStart && !blank(rest[end]))
            ++end;
        if (end > WordStart && wider(rest.first(end)))
            return Qt::TextWrapAnywhere;
        while (end < rest.size() && !blank(rest[end]))
            ++end;
        if (wider(rest.first(end)))
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

bool LongText::tallerThan(qsizetype from, double height) const
{
    const int wrapping = wrappingFrom(from);
    // Only the stretch's last line may differ from the rest's own; a few
    // lines more than the height cover it, however tall it is drawn.
    const double beyond = height + WordEnds * ReportDocument::lineHeight(m_style, m_scale);
    for (qsizetype stretch = FirstStretch; stretchEnd(from, stretch) < size(); stretch *= 2) {
        const QString part = m_text.mid(from, stretch);
        if (ReportDocument::heightWrapped(part, m_style, m_width, wrapping, m_scale) > beyond)
            return true;
    }
    return false;
}

qsizetype LongText::fittingLength(qsizetype from, double height) const
{
    const int wrapping = wrappingFrom(from);
    for (qsizetype stretch = FirstStretch; stretchEnd(from, stretch) < size(); stretch *= 2) {
        const QString part = m_text.mid(from, stretch);
        const ReportDocument::TextLines lines = ReportDocument::linesOf(part, m_style, m_width, wrapping, m_scale);
        // The lines before the stretch's last are the rest's own; the cut
        // is known once they are taller than the height.
        if (lines.heights.size() < 2)
            continue;
        const double known = std::accumulate(lines.heights.begin(), lines.heights.end() - 1, 0.0);
        if (known > height)
            return ReportDocument::cutWithin(part, lines, ReportDocument::fittingLines(lines, height), m_style,
                                             m_width, height, m_scale);
    }
    return ReportDocument::fittingLength(m_text.mid(from), m_style, m_width, height, m_scale);
}
