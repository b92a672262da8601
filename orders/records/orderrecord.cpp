/*
 * Adds up quantity texts with a range check, and packs an other item's name and count into one
 * text and splits it again, so "Bed: sheet" with 2 is stored as "Bed: sheet:2".
 */
#include "orderrecord.h"

#include "valuerules.h"

#include <cmath>
#include <limits>

Result<qint32> OrderRecord::CalculateTotQty(const QStringList& quantityTexts)
{
    const double rounded = std::nearbyint(LeadingNumberSum(quantityTexts));  // the default rounding: half to even
    // Checked before the cast, which is undefined outside the range: 2147483647.4 rounds down and
    // passes, 2147483647.5 rounds up and is refused.
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<qint32>::min())
        || rounded > double(std::numeric_limits<qint32>::max()))
        return DataError{ErrorNumber::Overflow, QStringLiteral("Overflow")};
    return qint32(rounded);
}

std::optional<double> OrderRecord::flooredCount(const QString& quantityText)
{
    return FlooredNumber(quantityText);
}

QString OrderRecord::joinOtherItem(const QString& name, double count)
{
    return name + QLatin1Char(':') + PlainNumberText(count);
}

QString OrderRecord::GetOtherQty(const QString& stored)
{
    // Without a colon lastIndexOf gives -1, so mid(0) returns the whole text.
    return stored.mid(stored.lastIndexOf(QLatin1Char(':')) + 1);
}

QString OrderRecord::GetOtherName(const QString& stored)
{
    const qsizetype colon = stored.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : stored.left(colon);
}
