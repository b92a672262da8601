#include "daybook.h"

#include "connection.h"
#include "daybookrows.h"
#include "daybookstatement.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "sqlfailure.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <limits>

// The day book's readers of many orders at once: the orders and payments of
// a list of receipt numbers, and what was paid for each order and what it
// owes, summed by the engine.

namespace {
// Receipt numbers go into "in (...)" lists this many at a time.
constexpr qsizetype ReceiptsPerStatement = 200;

QString markers(qsizetype count)
{
    QStringList marks(count, QStringLiteral("@"));
    return marks.join(QStringLiteral(", "));
}

// The statement that begins with selectUpToIn, for each part of the receipt
// numbers in turn: its "in (...)" list closes it, the part bound to it;
// readPart takes in what it gives.
Outcome forEachReceiptPart(Connection& connection, const QList<qint64>& receiptNos, const QString& selectUpToIn,
                           const std::function<Outcome(DayBookStatement&)>& readPart)
{
    for (qsizetype from = 0; from < receiptNos.size(); from += ReceiptsPerStatement) {
        const QList<qint64> part = receiptNos.mid(from, ReceiptsPerStatement);
        DayBookStatement statement(connection, selectUpToIn + markers(part.size()) + QLatin1Char(')'));
        for (qint64 receiptNo : part)
            statement.bind(FieldValue::integer(receiptNo));
        if (const Outcome read = readPart(statement); !read.ok())
            return read;
    }
    return {};
}
}  // namespace

Result<QList<DayBookOrder>> DayBook::ordersByReceipt(const QList<qint64>& receiptNos) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    QHash<qint64, DayBookOrder> found;
    const Outcome read = forEachReceiptPart(
        m_connection, receiptNos,
        QStringLiteral("select %1 from customer c left join order_status s on s.receipt_no = c.receipt_no "
                       "where c.receipt_no in (")
            .arg(DayBookRows::OrderColumns),
        [&](DayBookStatement& statement) -> Outcome {
            const Result<QList<DayBookOrder>> orders = DayBookRows::ordersOf(statement, shop.value().timeZone());
            if (!orders.ok())
                return orders.error();
            for (const DayBookOrder& order : orders.value())
                found.insert(order.receiptNo, order);
            return {};
        });
    if (!read.ok())
        return read.error();
    QList<DayBookOrder> ordered;
    for (qint64 receiptNo : receiptNos) {
        if (found.contains(receiptNo))
            ordered << found.value(receiptNo);
    }
    return ordered;
}

Result<QHash<qint64, QList<Payment>>> DayBook::paymentsOf(const QList<qint64>& receiptNos) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    QHash<qint64, QList<Payment>> paymentsByReceipt;
    const Outcome read = forEachReceiptPart(
        m_connection, receiptNos,
        QStringLiteral("select %1 from payment p left join customer c on c.receipt_no = p.receipt_no "
                       "where p.receipt_no in (")
            .arg(DayBookRows::PaymentColumns),
        [&](DayBookStatement& statement) -> Outcome {
            const Result<QList<Payment>> payments = DayBookRows::paymentsRead(statement, shop.value().timeZone());
            if (!payments.ok())
                return payments.error();
            for (const Payment& payment : payments.value())
                paymentsByReceipt[payment.receiptNo] << payment;
            return {};
        });
    if (!read.ok())
        return read.error();
    return paymentsByReceipt;
}

Result<QList<OrderBalance>> DayBook::balancesOf(const QList<DayBookOrder>& orders) const
{
    // The payments of all the orders, summed exactly here rather than by
    // the engine, whose sums of amounts need not be exact.
    QList<qint64> receiptNos;
    receiptNos.reserve(orders.size());
    for (const DayBookOrder& order : orders)
        receiptNos << order.receiptNo;
    const Result<QHash<qint64, QList<Payment>>> paymentsByReceipt = paymentsOf(receiptNos);
    if (!paymentsByReceipt.ok())
        return paymentsByReceipt.error();
    QList<OrderBalance> balances;
    for (const DayBookOrder& order : orders) {
        const QList<Payment> payments = paymentsByReceipt.value().value(order.receiptNo);
        const Result<PaidAndDue> owed = PaidAndDue::of(order.charges, payments);
        if (!owed.ok())
            return owed.error();
        balances << OrderBalance{order, owed.value().paid, !payments.isEmpty(), owed.value().balanceDue};
    }
    return balances;
}

namespace {
// What was paid for each order, summed in whole ten-thousandths, which the
// engine adds and compares exactly; a payment whose amount or kind cannot be
// read keeps its order in the rows, to fail it there. Two columns, since
// every column costs the driver on every row.
struct PaidSums {
    // The columns read after the order's: paid.unreadable and what was paid,
    // as text (Null when the order has no payments).
    QString columns;
    // The payments' select, to be given its condition and "group by p.receipt_no".
    QString grouped;
    // What was paid, 0 without payments.
    QString paid;
};

PaidSums paidSums(const Dialect& dialect)
{
    const QString units = dialect.exactUnits(QStringLiteral("p.amount"));
    QStringList kindNames;
    for (PaymentKind kind : PaymentKinds)
        kindNames << QStringLiteral("'%1'").arg(DayBookText::kindName(kind));
    const QString unreadable = QStringLiteral("min(case when trim(p.kind) in (%1) and %2 is not null then null else p.payment_id end)")
                                   .arg(kindNames.join(QStringLiteral(", ")), units);
    // Each payment as it adds to what was paid, or takes from it.
    const QString signedUnits = PaidAndDue::paidSql([&](PaymentKind kind) {
        return QStringLiteral("case when trim(p.kind) = '%1' then %2 else 0 end").arg(DayBookText::kindName(kind), units);
    });
    PaidSums paid;
    paid.columns = QStringLiteral("paid.unreadable, cast(paid.paid as text)");
    paid.grouped = QStringLiteral("select p.receipt_no, %1 as unreadable, sum(%2) as paid from payment p").arg(unreadable, signedUnits);
    paid.paid = QStringLiteral("coalesce(paid.paid, 0)");
    return paid;
}

// The orders a statement reads, their columns followed by those of
// PaidSums, with what was paid and what is due; only those that owe when
// owingOnly.
Result<QList<OrderBalance>> balancesRead(DayBookStatement& statement, const QTimeZone& zone, bool owingOnly)
{
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QSqlQuery& query = statement.query();
    QList<OrderBalance> balances;
    while (query.next()) {
        if (!query.value(9).isNull())
            return DataError{ErrorNumber::TypeMismatch,
                             QStringLiteral("The payment %1 holds an amount or kind the day book cannot read.")
                                 .arg(query.value(9).toLongLong())};
        const Result<DayBookOrder> order = DayBookRows::orderFrom(query, zone);
        if (!order.ok())
            return order.error();
        // What was paid as one payment (a refund when less than nothing), so
        // that what is due is worked out as for any order.
        const QVariant sum = query.value(10);
        QList<Payment> paid;
        if (!sum.isNull()) {
            bool whole = false;
            const qint64 sumUnits = sum.toString().toLongLong(&whole);
            if (!whole || sumUnits == std::numeric_limits<qint64>::min())
                return DataError{ErrorNumber::TypeMismatch,
                                 QStringLiteral("Receipt %1: its payments do not add up to an amount.").arg(order.value().receiptNo)};
            Payment payment;
            payment.receiptNo = order.value().receiptNo;
            payment.amount = Amount::fromUnits(sumUnits < 0 ? -sumUnits : sumUnits);
            payment.kind = sumUnits < 0 ? PaymentKind::Refund : PaymentKind::Advance;
            paid << payment;
        }
        const Result<PaidAndDue> account = PaidAndDue::of(order.value().charges, paid);
        if (!account.ok())
            return DataError{account.error().number,
                             QStringLiteral("Receipt %1: %2").arg(order.value().receiptNo).arg(account.error().description)};
        if (!owingOnly || (account.value().balanceDue && *account.value().balanceDue > Amount()))
            balances << OrderBalance{order.value(), account.value().paid, !paid.isEmpty(), account.value().balanceDue};
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return balances;
}
}  // namespace

Result<QList<OrderBalance>> DayBook::readyWaiting() const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    const PaidSums paid = paidSums(m_connection.dialect());
    // Only the payments of the orders waiting are summed.
    const QString waiting = QStringLiteral("s.ready_on is not null and s.collected_at is null");
    DayBookStatement statement(
        m_connection,
        QStringLiteral("select %1, %2 from order_status s left join customer c on c.receipt_no = s.receipt_no "
                       "left join (%3 where p.receipt_no in (select s.receipt_no from order_status s where %4) "
                       "group by p.receipt_no) paid on paid.receipt_no = s.receipt_no "
                       "where %4 order by s.ready_on, s.receipt_no")
            .arg(DayBookRows::OrderColumns, paid.columns, paid.grouped, waiting));
    return balancesRead(statement, shop.value().timeZone(), false);
}

Result<QList<OrderBalance>> DayBook::owing(const std::optional<QDate>& takenFrom) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    const PaidSums paid = paidSums(m_connection.dialect());
    const QString price = m_connection.dialect().exactUnits(QStringLiteral("c.price"));
    DayBookStatement statement(
        m_connection,
        QStringLiteral("select %1, %2 from customer c "
                       "left join order_status s on s.receipt_no = c.receipt_no "
                       "left join (%3 group by p.receipt_no) paid "
                       "on paid.receipt_no = c.receipt_no "
                       "where (paid.receipt_no is not null or s.receipt_no is not null%4) "
                       "and (%5 > %6 or paid.unreadable is not null or (c.price is not null and %5 is null))")
            .arg(DayBookRows::OrderColumns, paid.columns, paid.grouped, takenFrom ? QStringLiteral(" or c.order_date >= @") : QString(),
                 price, paid.paid));
    if (takenFrom)
        statement.bind(FieldValue::date(*takenFrom));
    return balancesRead(statement, shop.value().timeZone(), true);
}
