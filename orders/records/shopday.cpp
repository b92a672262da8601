/*
 * Works in local time, so a day across a clock change is bounded at 23 or 25 hours.
 */
#include "shopday.h"

QDate ShopDay::of(const QDateTime& at)
{
    return at.toLocalTime().date();
}

std::pair<QDateTime, QDateTime> ShopDay::bounds(const QDate& day)
{
    return {day.startOfDay().toUTC(), day.addDays(1).startOfDay().toUTC()};
}
