#pragma once

#include "amount.h"
#include "dataerror.h"
#include "shopsettings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Connection;

// The shop's prices: one per item an order counts, named by the order's
// column for it (a garment kind's column, or other1 to other3 for the
// default price of the three free-named items), and the surcharge of an
// express order in percent. An item without a price counts nothing.
struct PriceList {
    QHash<QString, Amount> prices;
    Amount expressSurchargePercent;

    bool isEmpty() const { return prices.isEmpty(); }
    friend bool operator==(const PriceList&, const PriceList&) = default;
};

// What the charge of one order is worked out from.
struct ChargeInputs {
    QList<std::pair<QString, qint64>> counts;  // by the order's column
    bool express = false;
    Amount discountPercent;
};

namespace Pricing {
// The counts times their prices, raised by the express surcharge and then
// lowered by the discount, each percentage rounded to the nearest
// ten-thousandth, a half to the even one. A negative count lowers the
// charge as it lowers the total of pieces. Fails on overflow, and on a
// discount outside 0 to 100 percent.
Result<Amount> workedOutCharge(const PriceList& list, const ChargeInputs& inputs);
// An amount times a percentage, rounded as above.
Result<Amount> percentOf(Amount amount, Amount percent);
// A worked-out charge as it is offered: to the paisa or to the rupee, a
// half away from zero.
Amount rounded(Amount charge, ChargeRounding rounding);
}  // namespace Pricing

// The price list as the database keeps it: a table of its own beside the
// shop's, which it never changes.
namespace PriceListStore {
constexpr const char* Table = "price_list";
// The row that holds the express surcharge instead of a price.
constexpr const char* ExpressItem = "express_surcharge_percent";

Result<bool> isInstalled(Connection& connection);
// Creates the table when it is missing.
Outcome install(Connection& connection);
// The stored list; an empty one when the table is missing.
Result<PriceList> read(Connection& connection);
// Replaces the stored list with this one, in one transaction.
Outcome store(Connection& connection, const PriceList& list);
// Sets the price of one item (or the surcharge, as ExpressItem), or takes
// it off the list when there is none, in one transaction; the other rows
// stay as they are, so a change made meanwhile at another counter is kept.
// Creates the table when it is missing.
Outcome storeItem(Connection& connection, const QString& item, std::optional<Amount> amount);
}  // namespace PriceListStore
