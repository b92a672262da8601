#pragma once

#include "dataerror.h"
#include "longtext.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "reportquery.h"
#include "reporttable.h"
#include "textmeasure.h"

#include <QLatin1StringView>
#include <QPageLayout>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The pages of one report: what they share, worked out once, and where
// each of them begins (ReportPages); the walk that counts and lays them
// out (PageWalk). Only the report's layout uses them.
namespace ReportSpacing {
inline constexpr double MarginMillimetres = 15;
inline constexpr double LabelMarginMillimetres = 1.5;
inline constexpr double CellPadding = 20;   // units on either side of a cell's text
inline constexpr double LineGap = 40;       // units between lines
inline constexpr double RuleGap = 60;       // units above and below a rule
inline constexpr double BarcodeMillimetres = 10;  // a barcode's height
// A page on a receipt roll is laid out on this length, then cut to what its
// content needs, with this room above and below it.
inline constexpr double RollLongestMillimetres = 1000;
inline constexpr double RollEndMillimetres = 4;
inline constexpr int WidestPageNumber = 99999;  // for measuring "Page {page} of {pages}"
inline constexpr QLatin1StringView NoRows("No records.");
}  // namespace ReportSpacing

namespace ReportPagesDetail {
using Style = ReportDocument::Style;

inline Style styleOf(ReportHeaderLine::Style style)
{
    switch (style) {
    case ReportHeaderLine::Style::Title:
        return Style::Title;
    case ReportHeaderLine::Style::Heading:
        return Style::Heading;
    case ReportHeaderLine::Style::Line:
        break;
    }
    return Style::Body;
}

inline bool isOneLineFormat(ReportFormat format)
{
    return format != ReportFormat::Text;
}

// Pages laid out lately, kept for the preview's repaints.
inline constexpr std::size_t KeptPages = 8;

inline QPageLayout rollLayout(const ReportDefinition& definition, double length)
{
    const ReportDefinition::Roll& roll = definition.roll;
    const double side = (roll.paperWidth - roll.printWidth) / 2;
    return QPageLayout(QPageSize(QSizeF(roll.paperWidth, length), QPageSize::Millimeter,
                                 QStringLiteral("Receipt roll %1 mm").arg(roll.paperWidth), QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF(side, ReportSpacing::RollEndMillimetres, side, ReportSpacing::RollEndMillimetres),
                       QPageLayout::Millimeter);
}

inline QPageLayout pageLayoutOf(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    if (definition.onLabel())
        return QPageLayout(QPageSize(definition.label, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch),
                           QPageLayout::Portrait,
                           QMarginsF(ReportSpacing::LabelMarginMillimetres, ReportSpacing::LabelMarginMillimetres,
                                     ReportSpacing::LabelMarginMillimetres, ReportSpacing::LabelMarginMillimetres),
                           QPageLayout::Millimeter);
    // A roll is never turned: a table too wide for it is set smaller.
    if (definition.onRoll())
        return rollLayout(definition, ReportSpacing::RollLongestMillimetres);
    return QPageLayout(QPageSize(definition.pageSize), orientation,
                       QMarginsF(ReportSpacing::MarginMillimetres, ReportSpacing::MarginMillimetres, ReportSpacing::MarginMillimetres, ReportSpacing::MarginMillimetres),
                       QPageLayout::Millimeter);
}

inline double printableWidth(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    return pageLayoutOf(definition, orientation).paintRect(QPageLayout::Inch).width() * ReportDocument::UnitsPerInch;
}
}  // namespace ReportPagesDetail

// One text of a line, with the room it is given.
struct LineCell {
    QString text;
    double left;
    double width;
    ReportDocument::Style style;
    Qt::Alignment alignment;
    bool oneLine = false;
    // A number set smaller than its line, so that it fits its place whole.
    double shrink = 1;
    // A long text, once it is cut across pages: the whole of it, and where
    // the rest still to place begins; text stays empty meanwhile.
    std::shared_ptr<const LongText> longText;
    qsizetype from = 0;

    bool empty() const { return text.isEmpty() && !longText; }
};

// Where the walk stood when a unit (a table's row, a form's row) began:
// the page being filled (-1 before the first) and the place on it.
struct PageStart {
    std::size_t unit = 0;
    int page = -1;
    double y = 0;
    bool fresh = false;
    // A page that begins with a line of the unit: a form's line, or the
    // rest of a line cut at the foot of the page before (a long text). The
    // page is laid out from that line, not from the unit's beginning.
    struct Line {
        std::size_t formLine = 0;
        std::vector<LineCell> cells;
        std::optional<double> height;
        std::vector<std::pair<QString, QString>> repeated;
        std::optional<std::pair<QString, QString>> heading;
    };
    std::optional<Line> line;
};


// A report laid out page by page: what every page shares is worked out
// once (the page, its header and footer, a table's columns), and one walk
// over the rows counts the pages, noting where the unit in progress at the
// top of each page began. A page is then laid out by walking again from
// there and keeping that page's items only; a few are kept.
class ReportPages final : public ReportDocument::PageSource {
public:
    ReportPages(ReportDefinition definition, ReportRows rows, ReportLayout::Run run)
        : m_definition(std::move(definition)), m_rows(std::move(rows)), m_run(std::move(run))
    {
    }

    Outcome prepare();
    int pageCount() const override { return int(m_starts.size()); }
    ReportDocument::Page page(int index) const override;
    const QPageLayout& pageLayout() const { return m_pageLayout; }
    QString name() const;
    QString fileName() const;

private:
    friend class PageWalk;

    QString filled(const QString& text, int page, int pages) const
    {
        return ReportLayout::filled(text, page, pages, m_rows.size(), m_run);
    }
    void start(QPageLayout::Orientation orientation);
    // A roll's page ends below the content of its fullest page, with the
    // footer right under it; the pages are laid out as they were counted.
    void cutRoll(double longestBody);
    void addHeaderAndFooter(std::vector<ReportDocument::Item>& items, int page) const;
    bool isTable() const { return m_definition.layout == ReportDefinition::Layout::Table; }
    const TextMeasure& measure(ReportDocument::Style style) const;
    double lineHeight(ReportDocument::Style style) const;

    ReportDefinition m_definition;
    ReportRows m_rows;
    ReportLayout::Run m_run;
    QPageLayout m_pageLayout;
    double m_width = 0;
    double m_height = 0;
    double m_bodyBottom = 0;
    std::vector<const ReportHeaderLine*> m_header;  // the lines that say something
    std::vector<double> m_headerHeights;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    double m_scale = 1;
    TablePlan m_table;
    std::vector<PageStart> m_starts;  // by page

    mutable std::map<ReportDocument::Style, std::unique_ptr<TextMeasure>> m_measures;
    mutable std::map<ReportDocument::Style, double> m_lineHeights;
    mutable std::list<std::pair<int, ReportDocument::Page>> m_kept;  // the latest first
};

