/*
 * Turns order balances into a typed table, one row for each order in the order given, and shows it
 * through the report engine. rows only builds the data; show runs the engine on it and passes its
 * outcome back to the caller.
 */
#include "owedreport.h"

#include "owedorders.h"
#include "reportengine.h"

namespace {
// A missing amount becomes a null that still has the Amount kind, so the column stays of one type.
FieldValue amountOrNull(const std::optional<Amount>& amount)
{
    return amount ? FieldValue::amount(*amount) : FieldValue::null(ColumnKind::Amount);
}
}  // namespace

ReportRows OwedReport::rows(const QList<OrderBalance>& owed, const QDate& today)
{
    ReportRows rows;
    // Names, kinds and the values appended below go by position, so a new column needs all three
    // changed alike.
    rows.columns = {QStringLiteral("receipt_no"), QStringLiteral("cust_name"), QStringLiteral("phone"),
                    QStringLiteral("order_date"), QStringLiteral("collected_on"), QStringLiteral("days_since"),
                    QStringLiteral("charges"), QStringLiteral("paid"), QStringLiteral("balance_due")};
    rows.kinds = {ColumnKind::Integer, ColumnKind::Text,    ColumnKind::Text,   ColumnKind::Date,  ColumnKind::Date,
                  ColumnKind::Integer, ColumnKind::Amount,  ColumnKind::Amount, ColumnKind::Amount};
    for (const OrderBalance& balance : owed) {
        const DayBookOrder& order = balance.order;
        const std::optional<int> days = OwedOrders::daysSinceCollection(order, today);
        // The collection time is turned to local time before its date is taken: 20:00 UTC is
        // already the next day five hours ahead.
        rows.appendRow({FieldValue::integer(order.receiptNo), FieldValue::text(order.name), FieldValue::text(order.phone),
                        order.orderDate.isValid() ? FieldValue::date(order.orderDate) : FieldValue::null(ColumnKind::Date),
                        order.collectedAt ? FieldValue::date(order.collectedAt->toLocalTime().date())
                                          : FieldValue::null(ColumnKind::Date),
                        days ? FieldValue::integer(*days) : FieldValue::null(ColumnKind::Integer),
                        amountOrNull(order.charges), FieldValue::amount(balance.paid), amountOrNull(balance.balanceDue)});
    }
    return rows;
}

Outcome OwedReport::show(const QList<OrderBalance>& owed, const QDate& today, QWidget* parent)
{
    ReportEngine engine(QLatin1String(FileName), QLatin1String(WindowTitle), parent);
    return engine.showRows(rows(owed, today));
}
