#pragma once

#include "amount.h"
#include "shopsettings.h"

#include <QList>
#include <QString>

#include <optional>

struct PriceList;

// The charge the shop's price list gives for an order as its boxes stand,
// offered in the Charges box while the order is typed.
namespace ChargeSuggestion {
// A count as typed, with the order's column it counts.
struct TypedCount {
    QString item;
    QString text;
};

// Each count read as it is stored (the locale reading, rounded down); a
// box that holds no number counts nothing. The discount box holds a
// percentage from 0 to 100, read as amounts are; empty, it gives none.
// Nothing when the discount does not read so, or when the charge leaves the
// range of amounts. The charge is rounded as the shop's setting says.
std::optional<Amount> forTypedCounts(const PriceList& list, const QList<TypedCount>& counts, bool express,
                                     const QString& typedDiscount, ChargeRounding rounding);
}  // namespace ChargeSuggestion
