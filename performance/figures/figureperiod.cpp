/*
 * Orders the two typed dates and judges their distance: 26 days apart is TooShort, 27 is Valid,
 * and a text that is no date leaves NotDates with both dates unset.
 */
#include "figureperiod.h"

#include "valuerules.h"

#include <algorithm>

FigurePeriod FigurePeriod::test(const QString& firstText, const QString& secondText)
{
    FigurePeriod period;
    const std::optional<QDate> first = DateFromText(firstText);
    const std::optional<QDate> second = DateFromText(secondText);
    if (!first || !second)
        return period;
    period.lower = std::min(*first, *second);
    period.upper = std::max(*first, *second);
    period.verdict = period.lower.daysTo(period.upper) < ShortestDistanceDays ? Verdict::TooShort : Verdict::Valid;
    return period;
}
