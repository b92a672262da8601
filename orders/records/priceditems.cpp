/*
 * Lists the lines of the price list from the garment catalogue, so a kind added there appears here
 * too, followed by the one line the catalogue does not supply.
 */
#include "priceditems.h"

#include "garmentcatalogue.h"
#include "pricelist.h"

QList<PricedItem> PricedItems::all()
{
    QList<PricedItem> items;
    for (const GarmentKind& kind : GarmentCatalogue::kinds()) {
        items << PricedItem{QString::fromUtf8(kind.caption), QLatin1String(kind.labelName),
                            QLatin1String(kind.boxName), QLatin1String(kind.column)};
    }
    for (const OtherItemLine& line : GarmentCatalogue::otherItems()) {
        items << PricedItem{QString::fromUtf8(line.caption), QLatin1String(line.labelName),
                            QLatin1String(line.quantityBoxName), QLatin1String(line.column)};
    }
    // The last value marks the line as a percentage; the garment lines leave it at false.
    items << PricedItem{QStringLiteral("Express Surcharge %:"), QStringLiteral("lblExpress"),
                        QStringLiteral("txtExpress"), QLatin1String(PriceListStore::ExpressItem), true};
    return items;
}
