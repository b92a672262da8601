#pragma once

#include "daybook.h"

#include <QDate>
#include <QList>

#include <optional>

class Connection;

// What customers owe: every order whose charges are more than was paid for
// it, collected or not, the oldest first. The day book's accounts begin
// with its first record, so an order it never saw (no status, no payment)
// that was taken before that day is not counted: what was paid for it was
// never written down. The engine sums each order's payments and finds the
// orders that owe in one statement, whose cost holds on a database without
// indexes on them; only the orders that owe are read.
namespace OwedOrders {
Result<QList<OrderBalance>> read(Connection& connection);

// The days from the order's collection, in the counter's local time, to the
// day given; none for an order not collected.
std::optional<int> daysSinceCollection(const DayBookOrder& order, const QDate& today);
}  // namespace OwedOrders
