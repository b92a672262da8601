/*
 * Settles the verdict in steps: an empty box or 0 leaves the default NoAdvance, text that is no
 * amount or is negative gives NotAnAmount, and the rest is compared with the charges. The amount
 * is set before that comparison, so AboveCharges carries it too.
 */
#include "typedadvance.h"

#include "fieldvalue.h"
#include "valueconversion.h"

#include <optional>

namespace {
std::optional<Amount> typedAmount(const QString& text)
{
    const Result<FieldValue> value = ValueConversion::fromWritten(text, ColumnKind::Amount);
    if (!value.ok() || value.value().isNull())
        return std::nullopt;
    return value.value().amountValue();
}
}  // namespace

TypedAdvance TypedAdvance::read(const QString& typedAdvance, const QString& typedCharges)
{
    TypedAdvance read;
    if (typedAdvance.trimmed().isEmpty())
        return read;
    const std::optional<Amount> advance = typedAmount(typedAdvance);
    if (!advance || *advance < Amount()) {
        read.verdict = Verdict::NotAnAmount;
        return read;
    }
    if (*advance == Amount())
        return read;
    read.amount = *advance;
    // Charges that do not read as an amount are refused where they are
    // stored, and the advance with them.
    const std::optional<Amount> charges = typedAmount(typedCharges);
    // An advance equal to the charges is taken: 500 against 500 passes, 501 does not.
    if (charges && *advance > *charges) {
        read.verdict = Verdict::AboveCharges;
        return read;
    }
    read.verdict = Verdict::Taken;
    return read;
}
