/*
 * Has zint encode a text, keeps the resulting bars measured in modules, and draws them at whatever
 * size a place allows. Because encode drops zint's own scale, fits and paint need only the number
 * of modules and the painter's units per millimetre. Both count the quiet zones as part of the
 * width.
 */
#include "code128symbol.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {
struct SymbolDeleter {
    // Frees the symbol on each way out of encode, so the bars have to be copied before it returns.
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
}  // namespace

std::optional<Code128Symbol> Code128Symbol::encode(const QString& text)
{
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol || text.isEmpty())
        return std::nullopt;
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    const QByteArray data = text.toUtf8();
    const int encoded = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are only warnings and still leave a usable symbol. The width checks
    // keep the division below from having a zero on either side.
    if (encoded >= ZINT_ERROR || !symbol->vector || symbol->width <= 0 || symbol->vector->width <= 0)
        return std::nullopt;
    Code128Symbol made;
    made.m_modules = symbol->width;
    // The vector's units per module follow zint's own scale; only the
    // proportions are kept.
    const double perModule = double(symbol->vector->width) / symbol->width;
    // With 123 modules drawn 246 units wide, perModule is 2, and a bar at 22 of width 4 is kept as
    // left 11, width 2.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        made.m_bars.push_back(Bar{rect->x / perModule, rect->width / perModule});
    return made;
}

bool Code128Symbol::fits(double width, double unitsPerMillimetre) const
{
    // For 123 modules this asks for (123 + 20) * 0.25 = 35.75 millimetres.
    return (m_modules + 2 * QuietModules) * NarrowestModuleMillimetres * unitsPerMillimetre <= width;
}

bool Code128Symbol::paint(QPainter& painter, const QRectF& place, double unitsPerMillimetre) const
{
    if (!fits(place.width(), unitsPerMillimetre))
        return false;
    // For 123 modules, a place 50 millimetres wide gives modules of about 0.35; one of 100 would
    // give 0.7 and is held to 0.5. The check above has already ruled out less than 0.25.
    const double module = std::min(place.width() / (m_modules + 2 * QuietModules),
                                   WidestModuleMillimetres * unitsPerMillimetre);
    // Centring leaves at least the quiet zone on both sides, as the module was worked out with it
    // included.
    const double left = place.left() + (place.width() - m_modules * module) / 2;
    painter.save();
    // An outline would widen the bars and narrow the gaps between them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const Bar& bar : m_bars)
        painter.drawRect(QRectF(left + bar.left * module, place.top(), bar.width * module, place.height()));
    painter.restore();
    return true;
}
