/*
 * Works out the geometry that a report's pages share and wraps the finished pages in a
 * ReportDocument. ReportLayout::lay drives it: it builds the pages, has them prepared, then reads
 * their layout and names and hands them over. The page size and the room for header and footer are
 * measured first, a roll is shortened once its content's length is known, and header and footer
 * are then drawn into the room measured earlier. Positions are in document units from the top left
 * of the printable area.
 */
#include "reportpages.h"

#include "errornumbers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include <memory>

using namespace ReportSpacing;
using namespace ReportPagesDetail;

namespace {
using Item = ReportDocument::Item;
using Page = ReportDocument::Page;

// A file name made of a report's name: no folder separators, no controls.
QString fileNameOf(QString name)
{
    // Replacing comes before trimming, so a tab at either end stays as a dash while spaces go:
    // "Sales 01/02 " becomes "Sales 01-02.pdf".
    for (QChar& character : name) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'-';
    }
    return name.trimmed() + QStringLiteral(".pdf");
}

}  // namespace

const TextMeasure& ReportPages::measure(Style style) const
{
    // The measure is built with m_scale on first use of a style and then kept, so the scale has to
    // be settled before the first call.
    std::unique_ptr<TextMeasure>& measure = m_measures[style];
    if (!measure)
        measure = std::make_unique<TextMeasure>(style, m_scale);
    return *measure;
}

double ReportPages::lineHeight(Style style) const
{
    const auto found = m_lineHeights.find(style);
    if (found != m_lineHeights.end())
        return found->second;
    return m_lineHeights[style] = ReportDocument::lineHeight(style, m_scale);
}

// Adds to the header lists and their height without clearing them, so it expects to run once on an
// object.
void ReportPages::start(QPageLayout::Orientation orientation)
{
    m_pageLayout = pageLayoutOf(m_definition, orientation);
    const QSizeF printable = m_pageLayout.paintRect(QPageLayout::Inch).size() * ReportDocument::UnitsPerInch;
    m_width = printable.width();
    m_height = printable.height();
    // The header and footer take the same room on every page: they are
    // measured once, with the widest page numbers. A line that says nothing
    // (what the report covers, when nobody said) takes no room.
    for (const ReportHeaderLine& header : m_definition.header) {
        const QString text = filled(header.text, WidestPageNumber, WidestPageNumber);
        if (text.trimmed().isEmpty())
            continue;
        // Points into m_definition.header, which must stay unchanged from here on.
        m_header.push_back(&header);
        m_headerHeights.push_back(ReportDocument::heightOf(text, styleOf(header.style), m_width));
        m_headerHeight += m_headerHeights.back() + LineGap;
    }
    if (!m_header.empty())
        m_headerHeight += RuleGap * 1.5;
    if (!m_definition.footer.isEmpty()) {
        const QString footer = filled(m_definition.footer, WidestPageNumber, WidestPageNumber);
        m_footerHeight = ReportDocument::heightOf(footer, Style::Footer, m_width);
    }
    m_bodyBottom = m_height - (m_definition.footer.isEmpty() ? 0 : m_footerHeight + RuleGap * 1.5);
}

QString ReportPages::name() const
{
    QString name = m_definition.name.isEmpty() ? QFileInfo(m_definition.fileName).completeBaseName() : m_definition.name;
    if (!m_definition.nameColumn.isEmpty() && m_rows.size() == 1)
        name += u' ' + m_rows.value(0, m_rows.columnIndex(m_definition.nameColumn)).toTextOrEmpty();
    return name.trimmed();
}

QString ReportPages::fileName() const
{
    // A name that already carries its single row's value gets no date; others end in one, as in
    // "Sales 2001-01-31.pdf".
    const bool oneRowNamed = !m_definition.nameColumn.isEmpty() && m_rows.size() == 1;
    return fileNameOf(oneRowNamed ? name() : name() + u' ' + m_run.today.toString(Qt::ISODate));
}

void ReportPages::cutRoll(double longestBody)
{
    // Taken before m_height changes below. m_bodyBottom keeps its value for the long page, so a
    // second call would get this room wrong.
    const double footerRoom = m_height - m_bodyBottom;
    const double millimetres =
        (longestBody + footerRoom) / ReportDocument::UnitsPerInch * 25.4 + 2 * RollEndMillimetres;
    // Rounded up so that no content is lost: 120.3 mm of content and footer plus 8 mm of ends
    // gives 129 mm.
    m_pageLayout = rollLayout(m_definition, std::min(std::ceil(millimetres), RollLongestMillimetres));
    m_height = m_pageLayout.paintRect(QPageLayout::Inch).height() * ReportDocument::UnitsPerInch;
}

void ReportPages::addHeaderAndFooter(std::vector<Item>& items, int page) const
{
    // Right only once the pages have been counted, as it is the size of m_starts.
    const int pages = pageCount();
    double y = 0;
    for (std::size_t i = 0; i < m_header.size(); ++i) {
        const ReportHeaderLine& header = *m_header[i];
        const Style style = styleOf(header.style);
        const QString text = filled(header.text, page + 1, pages);
        items.push_back(Item{Item::Kind::Text, QRectF(0, y, m_width, m_headerHeights[i]), text, style,
                             Qt::AlignHCenter | Qt::AlignTop, ReportDocument::wrappingFor(text, style, m_width)});
        y += m_headerHeights[i] + LineGap;
    }
    if (!m_header.empty())
        items.push_back(Item{Item::Kind::Rule, QRectF(0, y + RuleGap / 2, m_width, 0), {}, Style::Body, {}});
    if (m_definition.footer.isEmpty())
        return;
    const QString footer = filled(m_definition.footer, page + 1, pages);
    items.push_back(
        Item{Item::Kind::Rule, QRectF(0, m_height - m_footerHeight - RuleGap / 2, m_width, 0), {}, Style::Body, {}});
    items.push_back(Item{Item::Kind::Text, QRectF(0, m_height - m_footerHeight, m_width, m_footerHeight), footer,
                         Style::Footer, Qt::AlignHCenter | Qt::AlignTop,
                         ReportDocument::wrappingFor(footer, Style::Footer, m_width)});
}

// The layout's entry lives with the pages it makes.
Result<ReportDocument> ReportLayout::lay(const ReportDefinition& definition, ReportRows rows, const Run& run)
{
    auto pages = std::make_shared<ReportPages>(definition, std::move(rows), run);
    // Preparing comes first: the page layout read below is set by it.
    if (const Outcome prepared = pages->prepare(); !prepared.ok())
        return prepared.error();
    ReportDocument document(run.title, pages->pageLayout());
    document.setName(pages->name());
    document.setFileName(pages->fileName());
    document.setPageSource(std::move(pages));
    return document;
}
