/*
 * Turns the rows of the day book's selects into orders and payments. The list readers run the
 * statement they are given, build one value per row and stop at the first row that cannot be read,
 * so a caller gets a whole list or an error. Columns are fetched by position, which ties the two
 * column lists to the readers below them. Stored times are moved to the zone passed in.
 */
#include "daybookrows.h"

#include "daybookstatement.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Converts one column and keeps three results apart: a failed conversion is an error, a database
// null is an empty optional, and anything else goes through the getter, which is therefore not
// called on a null value.
template <typename T>
Result<std::optional<T>> optionalOf(const QVariant& driverValue, ColumnKind kind, T (FieldValue::*get)() const)
{
    const Result<FieldValue> value = ValueConversion::fromDriver(driverValue, kind);
    if (!value.ok())
        return value.error();
    if (value.value().isNull())
        return std::optional<T>();
    return std::optional<T>((value.value().*get)());
}
}  // namespace

// The order here is what orderFrom counts by, 0 to 8. The balance statements append two columns of
// their own and read them as 9 and 10, so a column added here shifts those too.
const QString DayBookRows::OrderColumns = QStringLiteral(
    "c.receipt_no, c.cust_name, c.phone, c.order_date, c.deliv_date, c.price, s.receipt_no, s.ready_on, "
    "s.collected_at");
const QString DayBookRows::PaymentColumns =
    QStringLiteral("p.payment_id, p.receipt_no, p.paid_at, p.amount, p.kind, c.receipt_no, c.cust_name, p.method");

Result<DayBookOrder> DayBookRows::orderFrom(const QSqlQuery& query, const QTimeZone& zone)
{
    DayBookOrder order;
    // The customer side is null when a left join from order_status found no order; the receipt
    // number then comes from the status, column 6.
    order.deleted = query.value(0).isNull();
    order.receiptNo = (order.deleted ? query.value(6) : query.value(0)).toLongLong();
    order.name = query.value(1).toString();
    order.phone = query.value(2).toString();
    const auto orderDate = optionalOf(query.value(3), ColumnKind::Date, &FieldValue::dateValue);
    const auto delivDate = optionalOf(query.value(4), ColumnKind::Date, &FieldValue::dateValue);
    const auto charges = optionalOf(query.value(5), ColumnKind::Amount, &FieldValue::amountValue);
    const auto readyOn = optionalOf(query.value(7), ColumnKind::Date, &FieldValue::dateValue);
    // All four conversions are checked before their values are used, and the receipt number is
    // added so that the failing row can be found.
    for (const Outcome& read : {orderDate.outcome(), delivDate.outcome(), charges.outcome(), readyOn.outcome()}) {
        if (!read.ok())
            return DataError{read.error().number, QStringLiteral("Receipt %1: %2").arg(order.receiptNo).arg(read.error().description)};
    }
    // A missing date becomes an invalid QDate, while charges stay optional, so an order without a
    // price differs from one priced at 0.
    order.orderDate = orderDate.value().value_or(QDate());
    order.delivDate = delivDate.value().value_or(QDate());
    order.charges = charges.value();
    order.readyOn = readyOn.value();
    if (!query.value(8).isNull())
        if (const std::optional<QDateTime> at = DayBookText::timeFromText(query.value(8).toString()))
            order.collectedAt = at->toTimeZone(zone);
    return order;
}

Result<QList<DayBookOrder>> DayBookRows::ordersOf(DayBookStatement& statement, const QTimeZone& zone)
{
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QList<DayBookOrder> orders;
    while (statement.query().next()) {
        const Result<DayBookOrder> order = orderFrom(statement.query(), zone);
        if (!order.ok())
            return order.error();
        orders << order.value();
    }
    // next() returns false at the end and on failure alike; without this check a list cut short
    // would pass as complete.
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    return orders;
}

Result<QList<Payment>> DayBookRows::paymentsRead(DayBookStatement& statement, const QTimeZone& zone)
{
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QList<Payment> payments;
    QSqlQuery& query = statement.query();
    while (query.next()) {
        Payment payment;
        payment.id = query.value(0).toLongLong();
        payment.receiptNo = query.value(1).toLongLong();
        payment.paidAt = DayBookText::timeFromText(query.value(2).toString()).value_or(QDateTime()).toTimeZone(zone);
        const Result<FieldValue> amount = ValueConversion::fromDriver(query.value(3), ColumnKind::Amount);
        const std::optional<PaymentKind> kind = DayBookText::kindFromName(query.value(4).toString());
        // One unreadable payment fails the whole read, since leaving it out would falsify the sums
        // made from the list.
        if (!amount.ok() || amount.value().isNull() || !kind)
            return DataError{ErrorNumber::TypeMismatch,
                             QStringLiteral("The payment %1 holds an amount or kind the day book cannot read.").arg(payment.id)};
        payment.amount = amount.value().amountValue();
        payment.kind = *kind;
        payment.orderDeleted = query.value(5).isNull();
        payment.customerName = query.value(6).toString();
        // A payment stored without a method counts as cash.
        payment.method = query.value(7).isNull() ? QLatin1String(PaymentMethods::Cash) : query.value(7).toString().trimmed();
        payments << payment;
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return payments;
}
