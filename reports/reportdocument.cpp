#include "reportdocument.h"

#include "errornumbers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <map>

namespace {
constexpr double PointsToUnits = 10.0;

struct StyleFace {
    double points;
    bool bold;
};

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

QFont ReportDocument::font(Style style)
{
    const StyleFace face = faceOf(style);
    QFont font;
    // DejaVu Sans, which the set-up installs, has Arabic and Hebrew letters too.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(face.points * PointsToUnits));
    font.setBold(face.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int ReportDocument::wrappingFor(const QString& text, Style style, double width)
{
    const QFontMetricsF metrics(font(style));
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width)
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

double ReportDocument::heightOf(const QString& text, Style style, double width)
{
    const QFontMetricsF metrics(font(style));
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, 1e6), wrappingFor(text, style, width), text.isEmpty() ? QStringLiteral(" ") : text);
    return std::max(bounds.height(), metrics.height());
}

QSizeF ReportDocument::printableSize() const
{
    const QRectF inches = m_pageLayout.paintRect(QPageLayout::Inch);
    return inches.size() * UnitsPerInch;
}

QString ReportDocument::pageText(int page) const
{
    std::map<long long, std::vector<const Item*>> lines;
    for (const Item& item : m_pages.at(std::size_t(page)).items) {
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
    painter.save();
    const double scale = painter.device()->logicalDpiX() / UnitsPerInch;
    painter.scale(scale, painter.device()->logicalDpiY() / UnitsPerInch);
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (const Item& item : m_pages.at(std::size_t(page)).items) {
        if (item.kind == Item::Kind::Rule) {
            painter.setPen(QPen(Qt::black, 6));
            painter.drawLine(item.place.topLeft(), item.place.topRight());
            continue;
        }
        painter.setPen(Qt::black);
        painter.setFont(font(item.style));
        painter.drawText(item.place, int(item.alignment) | item.wrapping, item.text);
    }
    painter.restore();
}

void ReportDocument::paintAll(QPainter& painter, const std::function<bool()>& newPage) const
{
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !newPage())
            return;
        paintPage(painter, page);
    }
}

Outcome ReportDocument::writePdf(const QString& path) const
{
    QPdfWriter writer(path);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Kelmora DB"));
    writer.setPageLayout(m_pageLayout);
    QPainter painter;
    if (!painter.begin(&writer))
        return DataError{ReportError::PrintFailed, QStringLiteral("The file \"%1\" cannot be written.").arg(path)};
    paintAll(painter, [&writer] { return writer.newPage(); });
    if (!painter.end())
        return DataError{ReportError::PrintFailed, QStringLiteral("The file \"%1\" cannot be written.").arg(path)};
    return {};
}

QImage ReportDocument::pageImage(int page, int dotsPerInch) const
{
    const QRectF full = m_pageLayout.fullRect(QPageLayout::Inch);
    const QRectF printable = m_pageLayout.paintRect(QPageLayout::Inch);
    QImage image((full.size() * dotsPerInch).toSize(), QImage::Format_RGB32);
    const int dotsPerMeter = int(dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(printable.topLeft() * dotsPerInch);
    paintPage(painter, page);
    return image;
}
