#include "tablecolumns.h"

#include "reportdocument.h"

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

std::vector<double> leastAt(const std::vector<TableColumns::Column>& columns, double scale, double padding, Give give)
{
    const QFontMetricsF caption(ReportDocument::font(Style::ColumnCaption, scale));
    const QFontMetricsF body(ReportDocument::font(Style::Body, scale));
    const QFontMetricsF strong(ReportDocument::font(Style::Strong, scale));
    const double pad = 2 * padding * scale;
    std::vector<double> least;
    for (const TableColumns::Column& column : columns) {
        const double content = std::max(widest(column.values, body), strong.horizontalAdvance(column.total));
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
            divide(leastAt(columns, scale, padding, give), shares, pageWidth(orientation));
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
    const std::vector<double> least = leastAt(columns, SmallestScale, padding, Give::TextsAndCaptions);
    const double total = std::accumulate(least.begin(), least.end(), 0.0);
    Fit fit{SmallestScale, widest, {}};
    for (const double width : least)
        fit.widths.push_back(width * pageWidth(widest) / total);
    return fit;
}

QStringList TableColumns::candidates(const QStringList& texts)
{
    // Few enough are all measured; of many, the longest by characters.
    constexpr qsizetype MeasuredAll = 4096;
    constexpr qsizetype MeasuredOfMany = 64;
    QStringList sorted = texts;
    sorted.removeDuplicates();
    if (sorted.size() <= MeasuredAll)
        return sorted;
    const qsizetype count = MeasuredOfMany;
    const qsizetype kept = std::min<qsizetype>(count, sorted.size());
    std::partial_sort(sorted.begin(), sorted.begin() + kept, sorted.end(),
                      [](const QString& left, const QString& right) { return left.size() > right.size(); });
    sorted.resize(kept);
    return sorted;
}
