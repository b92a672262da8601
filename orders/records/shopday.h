#pragma once

#include <QDate>
#include <QDateTime>

#include <utility>

// The shop's day of a moment, and the moments that bound a day: the day
// book counts payments, collections and closes by it. The day is the
// computer's own for now, kept behind these two so that the shop's time
// zone can take its place.
namespace ShopDay {
QDate of(const QDateTime& at);
// The first moment of the day and the first of the next, in UTC.
std::pair<QDateTime, QDateTime> bounds(const QDate& day);
}  // namespace ShopDay
