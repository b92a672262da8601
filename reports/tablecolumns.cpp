#include "tablecolumns.h"

#include "reportdocument.h"
#include "textmeasure.h"

#include <QFontMetricsF>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {
using Style = ReportDocument::Style;

constexpr double FullScale = 1.0;
constexpr double LeastDesignedScale = 0.8;
constexpr double ScaleStep = 0.05;
constexpr double SmallestScale = 0.1;
// A text column may be narrowed to about this many characters, wrapping
// its texts at their blanks, before anything is set smaller.
constexpr int TextLeastCharacters = 12;
// A text column asks for no more than this share of the line: a value
// wider than that wraps on its own lines, and the column stays as wide as
// the other values need (one long name wraps, not every name).
constexpr double TextMostShareOfLine = 0.4;
// Room for glyph widths that round up at a printer's resolution.
constexpr double MeasureSlack = 1.02;

double widest(const QStringList& texts, const QFontMetricsF& metrics)
{
    double width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

double widestWord(const QString& text, const QFontMetricsF& metrics)
{
    return widest(text.split(u' ', Qt::SkipEmptyParts), metrics);
}

// How much a column may be narrowed: not below its widest number, date
// and total; then also not below its caption on one line and every text
// on one line, or only not below its caption's widest word and a few
// characters of text.
enum class Give { Nothing, Texts, TextsAndCaptions };

std::vector<double> leastAt(const std::vector<TableColumns::Column>& columns, double scale, double padding, Give give,
                            double lineWidth)
{
    const QFontMetricsF caption(ReportDocument::font(Style::ColumnCaption, scale));
    const QFontMetricsF body(ReportDocument::font(Style::Body, scale));
    const QFontMetricsF strong(ReportDocument::font(Style::Strong, scale));
    const double pad = 2 * padding * scale;
    std::vector<double> least;
    for (const TableColumns::Column& column : columns) {
        const double values = widest(column.values, body);
        const double content = std::max(column.oneLine ? values : std::min(values, TextMostShareOfLine * lineWidth - pad),
                                        strong.horizontalAdvance(column.total));
        const double text = column.oneLine || give == Give::Nothing
                                ? content
                                : std::min(content, body.averageCharWidth() * TextLeastCharacters);
        const double captionLeast = give == Give::TextsAndCaptions ? widestWord(column.caption, caption)
                                                                    : caption.horizontalAdvance(column.caption);
        least.push_back(std::max(text, captionLeast) * MeasureSlack + pad);
    }
    return least;
}

// The line divided by the shares, no column below its least: a column whose
// share falls short keeps its least, and the others share what is left.
std::optional<std::vector<double>> divide(const std::vector<double>& least, const std::vector<double>& shares,
                                          double width)
{
    if (std::accumulate(least.begin(), least.end(), 0.0) > width)
        return std::nullopt;
    const std::size_t count = least.size();
    std::vector<double> widths(count);
    std::vector<bool> pinned(count, false);
    bool changed = true;
    while (changed) {
        changed = false;
        double free = width;
        double freeShares = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (pinned[i])
                free -= least[i];
            else
                freeShares += shares[i];
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (pinned[i])
                continue;
            widths[i] = freeShares > 0 ? free * shares[i] / freeShares : 0;
            if (widths[i] < least[i]) {
                pinned[i] = true;
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (pinned[i])
            widths[i] = least[i];
    }
    return widths;
}

std::vector<double> sharesOf(const std::vector<TableColumns::Column>& columns)
{
    std::vector<double> shares;
    for (const TableColumns::Column& column : columns)
        shares.push_back(column.share);
    return shares;
}
}  // namespace

TableColumns::Fit TableColumns::fit(const std::vector<Column>& columns, QPageLayout::Orientation designed,
                                    const std::function<double(QPageLayout::Orientation)>& pageWidth, double padding)
{
    const std::vector<double> shares = sharesOf(columns);
    const auto tryAt = [&](QPageLayout::Orientation orientation, double scale, Give give) -> std::optional<Fit> {
        const std::optional<std::vector<double>> widths =
            divide(leastAt(columns, scale, padding, give, pageWidth(orientation)), shares, pageWidth(orientation));
        if (!widths)
            return std::nullopt;
        return Fit{scale, orientation, *widths};
    };
    std::vector<QPageLayout::Orientation> orientations{designed};
    if (designed == QPageLayout::Portrait)
        orientations.push_back(QPageLayout::Landscape);
    // Everything on one line at a size near the designed one is best, on
    // the designed page and then on a turned one; then names wrapped at
    // their blanks; then captions too; only then a smaller size still.
    for (const Give give : {Give::Nothing, Give::Texts, Give::TextsAndCaptions}) {
        for (const QPageLayout::Orientation orientation : orientations) {
            for (double scale = FullScale; scale >= LeastDesignedScale - 1e-9; scale -= ScaleStep) {
                if (const std::optional<Fit> found = tryAt(orientation, scale, give))
                    return *found;
            }
        }
    }
    const QPageLayout::Orientation widest = orientations.back();
    for (double scale = LeastDesignedScale - ScaleStep; scale > SmallestScale; scale -= ScaleStep) {
        if (const std::optional<Fit> found = tryAt(widest, scale, Give::TextsAndCaptions))
            return *found;
    }
    // Columns beyond counting: their least, each narrowed alike.
    const std::vector<double> least =
        leastAt(columns, SmallestScale, padding, Give::TextsAndCaptions, pageWidth(widest));
    const double total = std::accumulate(least.begin(), least.end(), 0.0);
    Fit fit{SmallestScale, widest, {}};
    for (const double width : least)
        fit.widths.push_back(width * pageWidth(widest) / total);
    return fit;
}

void TableColumns::WidestTexts::add(const QString& text)
{
    if (const std::optional<double> estimate = m_measure.estimate(text)) {
        addEstimated(*estimate, [&text] { return text; });
        return;
    }
    auto found = m_measured.constFind(text);
    if (found == m_measured.constEnd())
        found = m_measured.insert(text, m_measure.exact(text));
    keep(*found, *found, [&text] { return text; }, true);
}

void TableColumns::WidestTexts::addUtf8(QByteArrayView bytes)
{
    if (const std::optional<double> estimate = m_measure.estimateAscii(bytes)) {
        addEstimated(*estimate, [bytes] { return QString::fromLatin1(bytes); });
        return;
    }
    add(QString::fromUtf8(bytes));
}

void TableColumns::WidestTexts::addEstimated(double estimate, const std::function<QString()>& text)
{
    keep(estimate * (1 - TextMeasure::EstimateSlack), estimate * (1 + TextMeasure::EstimateSlack), text, false);
}

void TableColumns::WidestTexts::keep(double least, double most, const std::function<QString()>& text, bool measured)
{
    if (most < m_least)
        return;
    m_least = std::max(m_least, least);
    if (m_candidates.find(most) == m_candidates.end())
        m_candidates.emplace(most, Candidate{text(), measured});
    if (m_candidates.size() >= m_pruneAt) {
        m_candidates.erase(m_candidates.begin(), m_candidates.lower_bound(m_least));
        m_pruneAt = std::max<std::size_t>(256, m_candidates.size() * 2);
    }
}

QStringList TableColumns::WidestTexts::widest() const
{
    // Sizes scale widths alike to within a ten-thousandth: what lies this
    // close to the widest may be the widest at another size.
    constexpr double Closeness = 1e-3;
    constexpr qsizetype AtMost = 16;
    std::vector<std::pair<double, QString>> exact;
    double best = 0;
    for (auto candidate = m_candidates.rbegin(); candidate != m_candidates.rend(); ++candidate) {
        if (candidate->first < m_least || candidate->first < best * (1 - Closeness))
            break;
        const double width =
            candidate->second.measured ? candidate->first : m_measure.exact(candidate->second.text);
        best = std::max(best, width);
        exact.emplace_back(width, candidate->second.text);
    }
    std::sort(exact.begin(), exact.end(), [](const auto& left, const auto& right) { return left.first > right.first; });
    QStringList widest;
    for (const auto& [width, text] : exact) {
        if (widest.size() == AtMost || width < best * (1 - Closeness))
            break;
        widest << text;
    }
    return widest;
}
