#include "owedorders.h"

#include "connection.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The earlier of a day kept and one more, an invalid day standing for none.
void keepEarliest(QDate& earliest, const QDate& day)
{
    if (day.isValid() && (!earliest.isValid() || day < earliest))
        earliest = day;
}

// The shop's day of the day book's first record; none without records.
// Times are kept as DayBookText::timeText writes them, in UTC, so that the
// least of their texts is the earliest of them.
Result<std::optional<QDate>> firstRecordDay(Connection& connection)
{
    const Result<ShopSettings> shop = DayBook(connection).shop();
    if (!shop.ok())
        return shop.error();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select (select min(paid_at) from payment), (select min(ready_on) from order_status), "
                                   "(select min(collected_at) from order_status)")))
        return sqlFailure(query.lastError());
    QDate first;
    if (query.next()) {
        for (const int column : {0, 2}) {
            if (const auto at = DayBookText::timeFromText(query.value(column).toString()))
                keepEarliest(first, shop.value().dayOf(*at));
        }
        const Result<FieldValue> readyOn = ValueConversion::fromDriver(query.value(1), ColumnKind::Date);
        if (!readyOn.ok())
            return readyOn.error();
        if (!readyOn.value().isNull())
            keepEarliest(first, readyOn.value().dateValue());
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    if (!first.isValid())
        return std::optional<QDate>();
    return std::optional<QDate>(first);
}
}  // namespace

Result<QList<OrderBalance>> OwedOrders::read(Connection& connection)
{
    const Result<std::optional<QDate>> first = firstRecordDay(connection);
    if (!first.ok())
        return first.error();
    Result<QList<OrderBalance>> owing = DayBook(connection).owing(first.value());
    if (!owing.ok())
        return owing.error();
    QList<OrderBalance> owed = std::move(owing.value());
    std::stable_sort(owed.begin(), owed.end(), [](const OrderBalance& a, const OrderBalance& b) {
        if (a.order.orderDate != b.order.orderDate)
            return a.order.orderDate < b.order.orderDate;
        return a.order.receiptNo < b.order.receiptNo;
    });
    return owed;
}

std::optional<int> OwedOrders::daysSinceCollection(const DayBookOrder& order, const QDate& today)
{
    if (!order.collectedAt)
        return std::nullopt;
    // The time is read as the shop's clock shows it (DayBook), whatever the
    // computer's zone.
    return int(std::max<qint64>(0, order.collectedAt->date().daysTo(today)));
}
