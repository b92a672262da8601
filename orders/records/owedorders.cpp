#include "owedorders.h"

#include "connection.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
class WholeTableReader {
public:
    explicit WholeTableReader(Connection& connection) : m_query(connection.database())
    {
        m_query.setForwardOnly(true);
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }

    Outcome run(const QString& sql)
    {
        if (!m_query.exec(sql))
            return sqlFailure(m_query.lastError());
        return {};
    }
    bool next() { return m_query.next(); }
    Outcome finish()
    {
        if (m_query.lastError().isValid())
            return sqlFailure(m_query.lastError());
        m_query.finish();
        return {};
    }
    QVariant value(int column) const { return m_query.value(column); }

private:
    QSqlQuery m_query;
};

DataError unreadable(qint64 receiptNo, const DataError& error)
{
    return DataError{error.number, QStringLiteral("Receipt %1: %2").arg(receiptNo).arg(error.description)};
}

// The earlier of a day kept and one more, an invalid day standing for none.
void keepEarliest(QDate& earliest, const QDate& day)
{
    if (day.isValid() && (!earliest.isValid() || day < earliest))
        earliest = day;
}

struct DayBookRecords {
    QHash<qint64, QList<Payment>> payments;
    QSet<qint64> withStatus;
    QDate firstDay;  // of the first record, in the counter's local time
};

Outcome readPayments(Connection& connection, DayBookRecords& records)
{
    WholeTableReader reader(connection);
    if (const Outcome ran = reader.run(QStringLiteral("select payment_id, receipt_no, paid_at, amount, kind from payment")); !ran.ok())
        return ran;
    while (reader.next()) {
        Payment payment;
        payment.id = reader.value(0).toLongLong();
        payment.receiptNo = reader.value(1).toLongLong();
        payment.paidAt = DayBook::timeFromText(reader.value(2).toString()).value_or(QDateTime());
        const Result<FieldValue> amount = ValueConversion::fromDriver(reader.value(3), ColumnKind::Amount);
        const std::optional<PaymentKind> kind = DayBook::kindFromName(reader.value(4).toString());
        if (!amount.ok() || amount.value().isNull() || !kind)
            return DataError{ErrorNumber::TypeMismatch,
                             QStringLiteral("The payment %1 holds an amount or kind the day book cannot read.").arg(payment.id)};
        payment.amount = amount.value().amountValue();
        payment.kind = *kind;
        if (payment.paidAt.isValid())
            keepEarliest(records.firstDay, payment.paidAt.toLocalTime().date());
        records.payments[payment.receiptNo] << payment;
    }
    return reader.finish();
}

Outcome readStatuses(Connection& connection, DayBookRecords& records)
{
    WholeTableReader reader(connection);
    if (const Outcome ran = reader.run(QStringLiteral("select receipt_no, ready_on, collected_at from order_status")); !ran.ok())
        return ran;
    while (reader.next()) {
        const qint64 receiptNo = reader.value(0).toLongLong();
        records.withStatus.insert(receiptNo);
        const Result<FieldValue> readyOn = ValueConversion::fromDriver(reader.value(1), ColumnKind::Date);
        if (!readyOn.ok())
            return unreadable(receiptNo, readyOn.error());
        if (!readyOn.value().isNull())
            keepEarliest(records.firstDay, readyOn.value().dateValue());
        if (const auto collected = DayBook::timeFromText(reader.value(2).toString()))
            keepEarliest(records.firstDay, collected->toLocalTime().date());
    }
    return reader.finish();
}

// The receipt numbers of the orders that owe, in the order they were read.
Result<QList<qint64>> owingReceipts(Connection& connection, const DayBookRecords& records)
{
    WholeTableReader reader(connection);
    if (const Outcome ran = reader.run(QStringLiteral("select receipt_no, price, order_date from customer")); !ran.ok())
        return ran.error();
    QList<qint64> owing;
    while (reader.next()) {
        const qint64 receiptNo = reader.value(0).toLongLong();
        const auto payments = records.payments.constFind(receiptNo);
        const bool paid = payments != records.payments.constEnd();
        const bool seen = paid || records.withStatus.contains(receiptNo);
        if (!seen) {
            if (!records.firstDay.isValid())
                continue;
            const Result<FieldValue> ordered = ValueConversion::fromDriver(reader.value(2), ColumnKind::Date);
            if (!ordered.ok())
                return unreadable(receiptNo, ordered.error());
            if (ordered.value().isNull() || ordered.value().dateValue() < records.firstDay)
                continue;
        }
        const Result<FieldValue> price = ValueConversion::fromDriver(reader.value(1), ColumnKind::Amount);
        if (!price.ok())
            return unreadable(receiptNo, price.error());
        if (price.value().isNull())
            continue;
        const Result<PaidAndDue> owed =
            PaidAndDue::of(price.value().amountValue(), paid ? payments.value() : QList<Payment>());
        if (!owed.ok())
            return unreadable(receiptNo, owed.error());
        if (owed.value().balanceDue && *owed.value().balanceDue > Amount())
            owing << receiptNo;
    }
    if (const Outcome finished = reader.finish(); !finished.ok())
        return finished.error();
    return owing;
}
}  // namespace

Result<QList<OrderBalance>> OwedOrders::read(Connection& connection)
{
    DayBookRecords records;
    if (const Outcome read = readPayments(connection, records); !read.ok())
        return read.error();
    if (const Outcome read = readStatuses(connection, records); !read.ok())
        return read.error();
    const Result<QList<qint64>> owing = owingReceipts(connection, records);
    if (!owing.ok())
        return owing.error();
    const Result<QList<DayBookOrder>> orders = DayBook(connection).ordersByReceipt(owing.value());
    if (!orders.ok())
        return orders.error();
    QList<OrderBalance> owed;
    for (const DayBookOrder& order : orders.value()) {
        const QList<Payment> payments = records.payments.value(order.receiptNo);
        // Read again, the order may have changed since its price was read.
        const Result<PaidAndDue> account = PaidAndDue::of(order.charges, payments);
        if (!account.ok())
            return unreadable(order.receiptNo, account.error());
        if (account.value().balanceDue && *account.value().balanceDue > Amount())
            owed << OrderBalance{order, account.value().paid, !payments.isEmpty(), account.value().balanceDue};
    }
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
    return int(std::max<qint64>(0, order.collectedAt->toLocalTime().date().daysTo(today)));
}
