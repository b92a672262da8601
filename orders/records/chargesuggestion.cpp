#include "chargesuggestion.h"

#include "orderrecord.h"
#include "pricelist.h"
#include "valueconversion.h"

#include <cmath>

namespace {
// Far beyond any count a four-character box can hold as digits, and still
// exact as a double and as a 64-bit number; a count past it (9E99 fits the
// box) leaves every amount's range anyway.
constexpr double LargestCount = 1e15;

std::optional<Amount> discountOf(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return Amount();
    const Result<FieldValue> value = ValueConversion::fromWritten(typed, ColumnKind::Amount);
    if (!value.ok() || value.value().isNull())
        return std::nullopt;
    return value.value().amountValue();
}
}  // namespace

std::optional<Amount> ChargeSuggestion::forTypedCounts(const PriceList& list, const QList<TypedCount>& counts,
                                                       bool express, const QString& typedDiscount,
                                                       ChargeRounding rounding)
{
    const std::optional<Amount> discount = discountOf(typedDiscount);
    if (!discount)
        return std::nullopt;
    ChargeInputs inputs;
    inputs.express = express;
    inputs.discountPercent = *discount;
    for (const TypedCount& count : counts) {
        const std::optional<double> pieces = OrderRecord::flooredCount(count.text);
        if (!pieces || *pieces == 0)
            continue;
        if (!std::isfinite(*pieces) || std::abs(*pieces) > LargestCount)
            return std::nullopt;
        inputs.counts.append({count.item, qint64(*pieces)});
    }
    const Result<Amount> charge = Pricing::workedOutCharge(list, inputs);
    if (!charge.ok())
        return std::nullopt;
    return Pricing::rounded(charge.value(), rounding);
}
