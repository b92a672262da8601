#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// A Code 128 barcode of a short text (a receipt number), encoded by libzint:
// its bars as shares of the symbol's width, drawn into any rectangle at
// the module width that fits, with the quiet zone a scanner needs.
class Code128Symbol {
public:
    // The narrowest bar a common scanner reads on paper, and the widest
    // worth drawing.
    static constexpr double NarrowestModuleMillimetres = 0.25;
    static constexpr double WidestModuleMillimetres = 0.5;
    static constexpr int QuietModules = 10;  // on either side

    // None when libzint refuses the text.
    static std::optional<Code128Symbol> encode(const QString& text);

    int modules() const { return m_modules; }
    // Draws the bars centred in the place (in the painter's units, of which
    // unitsPerMillimetre make a millimetre), as wide as fits with the quiet
    // zones; false when even the narrowest modules do not fit.
    bool paint(QPainter& painter, const QRectF& place, double unitsPerMillimetre) const;
    // Whether the symbol fits that width at the narrowest module.
    bool fits(double width, double unitsPerMillimetre) const;

private:
    struct Bar {
        double left;  // in modules
        double width;
    };
    std::vector<Bar> m_bars;
    int m_modules = 0;
};
