/*
 * Measures a report's text in layout units and paints its pages to a printer, a PDF or an image.
 * Measuring and painting both take their font from font(), so text keeps the size it was laid out
 * with. Pages come from a list of sources, which page() and pageCount() present as one run
 * numbered from 0. paintAll() and pageImage() both end in the static paintPage(), which scales
 * layout units to the device's resolution.
 */
#include "reportdocument.h"

#include "colourglyphs.h"
#include "code128symbol.h"
#include "errornumbers.h"
#include "pdffile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace {
// Layout units in a point: body text of 9.5 points is 95 units high at scale 1.
constexpr double PointsToUnits = 10.0;

struct StyleFace {
    double points;
    bool bold;
};

// Body falls out of the switch to the last return.
StyleFace faceOf(ReportDocument::Style style)
{
    switch (style) {
    case ReportDocument::Style::Title:
        return {16, true};
    case ReportDocument::Style::Heading:
        return {12, true};
    case ReportDocument::Style::Caption:
        return {9, true};
    case ReportDocument::Style::ColumnCaption:
        return {8, true};
    case ReportDocument::Style::Strong:
        return {9.5, true};
    case ReportDocument::Style::Footer:
        return {8, false};
    case ReportDocument::Style::Body:
        break;
    }
    return {9.5, false};
}
}  // namespace

QFont ReportDocument::font(Style style, double scale)
{
    const StyleFace face = faceOf(style);
    QFont font;
    // DejaVu Sans, which the set-up installs, has Arabic and Hebrew letters too.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels because the painter is scaled so that one pixel is one layout unit; a point
    // size would depend on the device's resolution. At scale 0.5 a body font is 47.5, rounded to
    // 48. Qt takes no pixel size below 1.
    font.setPixelSize(std::max(1, qRound(face.points * PointsToUnits * scale)));
    font.setBold(face.bold);
    // Hinting fits letters to a device's pixel grid and can change their widths, so lines measured
    // here could break elsewhere on another device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Breaks between words unless a single word is wider than the line, since word wrapping would let
// that word run past the edge.
int ReportDocument::wrappingFor(const QString& text, Style style, double width, double scale)
{
    const QFontMetricsF metrics(font(style, scale));
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width)
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

double ReportDocument::heightOf(const QString& text, Style style, double width, double scale)
{
    return heightWrapped(text, style, width, wrappingFor(text, style, width, scale), scale);
}

double ReportDocument::heightWrapped(const QString& text, Style style, double width, int wrapping, double scale)
{
    const QFontMetricsF metrics(font(style, scale));
    // The rectangle is practically endless downwards, so only the width limits the text. An empty
    // text is measured as a space and still takes up one line.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, 1e9), wrapping, text.isEmpty() ? QStringLiteral(" ") : text);
    return std::max(bounds.height(), metrics.height());
}

double ReportDocument::lineHeight(Style style, double scale)
{
    return QFontMetricsF(font(style, scale)).height();
}

ReportDocument::TextLines ReportDocument::linesOf(const QString& text, Style style, double width, int wrapping,
                                                  double scale)
{
    // The lines as drawText lays them out: "\n" breaks a line there too.
    QString laidOut = text;
    // One character replaces one, so the line starts found below are also positions in the text as
    // given.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font(style, scale));
    QTextOption option;
    option.setWrapMode(wrapping == Qt::TextWrapAnywhere ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    TextLines lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine(), as it decides how many characters
        // this line takes and so where the next one starts.
        line.setLineWidth(width);
        lines.starts.push_back(line.textStart());
        lines.heights.push_back(line.height());
    }
    layout.endLayout();
    return lines;
}

// Lines of 12, 12 and 12 in a height of 30 end at 12, 24 and 36, so two fit; the result is 0 when
// even the first is too tall.
std::size_t ReportDocument::fittingLines(const TextLines& lines, double height)
{
    std::size_t fitting = 0;
    double bottom = 0;
    for (std::size_t line = 0; line < lines.heights.size(); ++line) {
        bottom += lines.heights[line];
        if (bottom <= height)
            fitting = line + 1;
    }
    return fitting;
}

qsizetype ReportDocument::cutWithin(const QString& text, const TextLines& lines, std::size_t fitting, Style style,
                                    double width, double height, double scale)
{
    const std::vector<qsizetype>& starts = lines.starts;
    // Checked the way the part will be drawn, a line fewer while it is taller.
    for (std::size_t count = std::max<std::size_t>(fitting, 1); count > 1; --count) {
        // The text is cut where the first line left out begins. With starts 0, 10 and 21, a count
        // of 2 keeps 21 characters and a count of 3 the whole text.
        const qsizetype length = count < starts.size() ? starts[count] : text.size();
        if (heightOf(text.left(length), style, width, scale) <= height)
            return length;
    }
    // One line is given even when it is taller than the height, so that a caller cutting a text
    // piece by piece moves forward.
    return starts.size() > 1 ? starts[1] : text.size();
}

qsizetype ReportDocument::fittingLength(const QString& text, Style style, double width, double height, double scale)
{
    const TextLines lines = linesOf(text, style, width, wrappingFor(text, style, width, scale), scale);
    return cutWithin(text, lines, fittingLines(lines, height), style, width, height, scale);
}

QSizeF ReportDocument::printableSize() const
{
    const QRectF inches = m_pageLayout.paintRect(QPageLayout::Inch);
    return inches.size() * UnitsPerInch;
}

namespace {
// A page the document was given as it is.
class GivenPage final : public ReportDocument::PageSource {
public:
    explicit GivenPage(ReportDocument::Page page) : m_page(std::move(page)) {}
    int pageCount() const override { return 1; }
    ReportDocument::Page page(int) const override { return m_page; }

private:
    ReportDocument::Page m_page;
};
}  // namespace

// Replaces every page the document had, whereas appendPages() and addPage() add after them.
void ReportDocument::setPageSource(std::shared_ptr<const PageSource> source)
{
    m_sources = {std::move(source)};
}

void ReportDocument::appendPages(const ReportDocument& other)
{
    // The sources are shared with the other document, not copied.
    m_sources.insert(m_sources.end(), other.m_sources.begin(), other.m_sources.end());
}

void ReportDocument::addPage(Page page)
{
    m_sources.push_back(std::make_shared<GivenPage>(std::move(page)));
}

int ReportDocument::pageCount() const
{
    int pages = 0;
    for (const std::shared_ptr<const PageSource>& source : m_sources)
        pages += source->pageCount();
    return pages;
}

// With sources of 3 and 2 pages, index 4 passes the first and becomes page 1 of the second. An
// index past the end gives an empty page.
ReportDocument::Page ReportDocument::page(int index) const
{
    for (const std::shared_ptr<const PageSource>& source : m_sources) {
        if (index < source->pageCount())
            return source->page(index);
        index -= source->pageCount();
    }
    return {};
}

QString ReportDocument::pageText(int page) const
{
    std::map<long long, std::vector<const Item*>> lines;
    // Must outlive the map, which holds pointers to this page's items.
    const Page laidOut = this->page(page);
    for (const Item& item : laidOut.items) {
        // Texts whose tops round to the same unit form one line, and the map's order puts the
        // lines from top to bottom.
        if (item.kind == Item::Kind::Text)
            lines[llround(item.place.top())].push_back(&item);
    }
    QStringList result;
    for (auto& [top, items] : lines) {
        std::sort(items.begin(), items.end(),
                  [](const Item* left, const Item* right) { return left->place.left() < right->place.left(); });
        QStringList texts;
        for (const Item* item : items)
            texts << item->text;
        result << texts.join(QLatin1String(" | "));
    }
    return result.join(u'\n');
}

QString ReportDocument::text() const
{
    QStringList pages;
    for (int page = 0; page < pageCount(); ++page)
        pages << pageText(page);
    return pages.join(QLatin1String("\n\f"));
}

void ReportDocument::paintPage(QPainter& painter, int page) const
{
    paintPage(painter, this->page(page));
}

void ReportDocument::paintPage(QPainter& painter, const Page& page)
{
    painter.save();
    // Device pixels per layout unit, taken from the device so that the same page fits any
    // resolution.
    const double scale = painter.device()->logicalDpiX() / UnitsPerInch;
    painter.scale(scale, painter.device()->logicalDpiY() / UnitsPerInch);
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (const Item& item : page.items) {
        // A rule is drawn along the top edge of its place; the pen's width is in layout units,
        // like the coordinates.
        if (item.kind == Item::Kind::Rule) {
            painter.setPen(QPen(Qt::black, 6));
            painter.drawLine(item.place.topLeft(), item.place.topRight());
            continue;
        }
        if (item.kind == Item::Kind::Barcode) {
            // The layout placed only barcodes that fit their place.
            if (const std::optional<Code128Symbol> symbol = Code128Symbol::encode(item.text))
                symbol->paint(painter, item.place, UnitsPerInch / 25.4);
            continue;
        }
        painter.setPen(Qt::black);
        const QFont itemFont = font(item.style, item.scale);
        painter.setFont(itemFont);
        painter.drawText(item.place, int(item.alignment) | item.wrapping, item.text);
        // Given the same place, flags and font as drawText(), and called after it so that it
        // paints on top.
        ColourGlyphs::drawOver(painter, item.place, int(item.alignment) | item.wrapping, item.text, itemFont);
    }
    painter.restore();
}

void ReportDocument::paintAll(QPainter& painter, const std::function<bool()>& newPage, int first, int last) const
{
    // A negative last means up to the final page, and a last beyond the end is cut back to it.
    const int end = last < 0 ? pageCount() - 1 : std::min(last, pageCount() - 1);
    for (int page = std::max(first, 0); page <= end; ++page) {
        // Called between pages only, because the device already has its first page open: pages 2
        // to 4 need two calls. A false ends the painting.
        if (page > std::max(first, 0) && !newPage())
            return;
        paintPage(painter, page);
    }
}

Outcome ReportDocument::writePdf(const QString& path, int first, int last) const
{
    return PdfFile::write(path, name(), m_pageLayout, [this, first, last](QPainter& painter, QPagedPaintDevice& pages) {
        return paintOn(painter, pages, first, last);
    });
}

bool ReportDocument::paintOn(QPainter& painter, QPagedPaintDevice& pages, int first, int last) const
{
    // Starts true because a single page never asks for a new one; afterwards it holds the answer
    // of the latest newPage().
    bool begun = true;
    paintAll(
        painter, [&pages, &begun] { return begun = pages.newPage(); }, first, last);
    return begun;
}

QImage ReportDocument::pageImage(int page, int dotsPerInch) const
{
    const QRectF full = m_pageLayout.fullRect(QPageLayout::Inch);
    const QRectF printable = m_pageLayout.paintRect(QPageLayout::Inch);
    QImage image((full.size() * dotsPerInch).toSize(), QImage::Format_RGB32);
    // Sets the resolution that paintPage() reads back as the logical DPI, so it must come before
    // painting. 96 dots per inch give 3780 per metre.
    const int dotsPerMeter = int(dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Items are placed from the corner of the printable area, so the origin moves in by the
    // margins, counted in pixels since paintPage() has not scaled yet.
    painter.translate(printable.topLeft() * dotsPerInch);
    paintPage(painter, page);
    return image;
}
