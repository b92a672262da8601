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

// What each column must have (numbers whole, caption words whole), and what
// shows every one of its texts on one line.
struct Needs {
    std::vector<double> least;
    std::vector<double> whole;
};

Needs needsAt(const std::vector<TableColumns::Column>& columns, double scale, double padding)
{
    const QFontMetricsF caption(ReportDocument::font(Style::ColumnCaption, scale));
    const QFontMetricsF body(ReportDocument::font(Style::Body, scale));
    const QFontMetricsF strong(ReportDocument::font(Style::Strong, scale));
    const double pad = 2 * padding * scale;
    Needs needs;
    for (const TableColumns::Column& column : columns) {
        const double content = std::max(widest(column.values, body), strong.horizontalAdvance(column.total));
        const double captionWord = widestWord(column.caption, caption);
        const double least = column.oneLine ? std::max(captionWord, content)
                                            : std::max(captionWord, std::min(content, body.averageCharWidth() * TextLeastCharacters));
        const double whole = std::max({least, content, caption.horizontalAdvance(column.caption)});
        needs.least.push_back(least * MeasureSlack + pad);
        needs.whole.push_back(whole * MeasureSlack + pad);
    }
    return needs;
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
    // Every text on one line is best; texts wrapped at their blanks next;
    // a smaller size or a turned page only when the numbers need it.
    const auto tryAt = [&](QPageLayout::Orientation orientation, double scale, bool wrapTexts) -> std::optional<Fit> {
        const Needs needs = needsAt(columns, scale, padding);
        const std::optional<std::vector<double>> widths =
            divide(wrapTexts ? needs.least : needs.whole, shares, pageWidth(orientation));
        if (!widths)
            return std::nullopt;
        return Fit{scale, orientation, *widths};
    };
    std::vector<QPageLayout::Orientation> orientations{designed};
    if (designed == QPageLayout::Portrait)
        orientations.push_back(QPageLayout::Landscape);
    for (const QPageLayout::Orientation orientation : orientations) {
        for (double scale = FullScale; scale >= LeastDesignedScale - 1e-9; scale -= ScaleStep) {
            for (const bool wrapTexts : {false, true}) {
                if (const std::optional<Fit> found = tryAt(orientation, scale, wrapTexts))
                    return *found;
            }
        }
    }
    const QPageLayout::Orientation widest = orientations.back();
    double scale = LeastDesignedScale - ScaleStep;
    for (; scale > SmallestScale; scale -= ScaleStep) {
        if (const std::optional<Fit> found = tryAt(widest, scale, true))
            return *found;
    }
    // Columns beyond counting: their least, each narrowed alike.
    const Needs needs = needsAt(columns, SmallestScale, padding);
    const double total = std::accumulate(needs.least.begin(), needs.least.end(), 0.0);
    Fit fit{SmallestScale, widest, {}};
    for (const double least : needs.least)
        fit.widths.push_back(least * pageWidth(widest) / total);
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
