#pragma once

#include <QList>
#include <QString>

// One line of the price list as the shop sets it: its caption and box, and
// the item it prices, named as the price list names it (the order's column,
// or PriceListStore::ExpressItem for the express surcharge).
struct PricedItem {
    QString caption;
    QString labelName;
    QString boxName;
    QString item;
    bool percentage = false;  // the surcharge, a percentage of the charge
};

namespace PricedItems {
// The 27 garment kinds in catalogue order, the three other items and the
// express surcharge, captioned and named as on the order screen.
QList<PricedItem> all();
}  // namespace PricedItems
