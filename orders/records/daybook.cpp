/*
 * Keeps the payments and the status of orders: lists orders by day or state, sums a day's takings,
 * works out what an order owes, and stores payments and status changes. Reads take the shop's
 * settings where times must be shown in its zone, run one statement and let DayBookRows turn the
 * rows into orders or payments. markReady, takePayment and markCollected go through withHeldOrder,
 * which opens a transaction, holds the order's row, reads its account afresh and runs the checks
 * before the writes. If the commit's answer is lost, it reconnects, asks the database whether the
 * action is stored and puts what it finds into m_notice. storeAdvanceOfNewOrder begins no
 * transaction and relies on its caller for one.
 */
#include "daybook.h"

#include "daybookrows.h"
#include "daybookstatement.h"
#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "lostanswer.h"
#include "rackplaces.h"
#include "nothingstored.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {
DataError refused(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}

// A time as its own clock shows it (the shop's, for the times the day book reads).
QString timeShown(const QDateTime& at)
{
    return at.toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

FieldValue whole(qint64 value)
{
    return FieldValue::integer(value);
}

FieldValue text(const QString& value)
{
    return FieldValue::text(value);
}

// The stored times that bound the shop's day.
std::pair<QString, QString> dayBounds(const ShopSettings& shop, const QDate& day)
{
    // The columns paid_at and collected_at are compared with these as text, so both bounds take
    // the stored form first. The queries include the first bound and leave out the second, so a
    // time equal to the second is outside this day.
    const auto [from, to] = shop.dayBounds(day);
    return {DayBookText::timeText(from), DayBookText::timeText(to)};
}

// Starts from payment and joins the customer loosely, so the payments of a deleted order are still
// found. An unknown receipt gives an empty list, not an error; account() tells the two apart. The
// id settles the order of payments stored with the same time.
Result<QList<Payment>> paymentsFor(Connection& connection, qint64 receiptNo, const QTimeZone& zone)
{
    DayBookStatement statement(connection, QStringLiteral("select %1 from payment p left join customer c on c.receipt_no = p.receipt_no "
                                                   "where p.receipt_no = @ order by p.paid_at, p.payment_id")
                                        .arg(DayBookRows::PaymentColumns));
    statement.bind(whole(receiptNo));
    return DayBookRows::paymentsRead(statement, zone);
}

DataError noSuchOrder(qint64 receiptNo)
{
    return refused(QStringLiteral("There is no order with the receipt number %1.").arg(receiptNo));
}

// Whether the statement finds a row, holding what it finds.
Result<bool> holds(Connection& connection, const QString& select, qint64 receiptNo)
{
    // The dialect's locking words go at the very end, so a select given here must be one that can
    // be followed by them.
    DayBookStatement hold(connection, select + connection.dialect().lockForUpdate());
    hold.bind(whole(receiptNo));
    if (const Outcome ran = hold.run(); !ran.ok())
        return ran.error();
    const bool found = hold.query().next();
    // The result is closed before the next statement runs on this connection. A row lock, where
    // the engine takes one, belongs to the transaction and outlasts the query.
    hold.query().finish();
    return found;
}

// Inside a write transaction: the order's row held against other counters
// until the transaction ends, and what it owes as committed now. A deleted
// order's payments are held in its place.
Result<OrderAccount> heldAccount(Connection& connection, qint64 receiptNo)
{
    Result<bool> found = holds(connection, QStringLiteral("select receipt_no from customer where receipt_no = @"), receiptNo);
    if (found.ok() && !found.value())
        found = holds(connection, QStringLiteral("select payment_id from payment where receipt_no = @"), receiptNo);
    if (!found.ok())
        return found.error();
    if (!found.value())
        return noSuchOrder(receiptNo);
    // The account is read after the rows are held, so that the checks made on it and the writes
    // that follow see the same payments. The day book made here has no settings kept yet and reads
    // them again.
    return DayBook(connection).account(receiptNo);
}

// The deleted mark is set by account() when the customer row is gone but payments remain.
// takePayment skips this check for a refund, which is how money paid for a deleted order can still
// be given back.
Outcome refuseDeleted(const OrderAccount& account)
{
    if (!account.order.deleted)
        return {};
    return refused(QStringLiteral("Receipt %1 was deleted: only a refund of what was paid for it can be taken.")
                       .arg(account.order.receiptNo));
}

// paidSeen is the total the counter had before it when it decided. If it saw Rs.500 and another
// counter stored Rs.200 since, the held account says 700, which differs from 500, and nothing is
// written. Without this two counters could both take the same balance.
Outcome refuseChangedMeanwhile(const OrderAccount& account, Amount paidSeen)
{
    if (account.paid == paidSeen)
        return {};
    return DataError{ErrorNumber::RowChangedByOtherUser,
                     QStringLiteral("Another counter recorded a payment for receipt %1 meanwhile: Rs.%2 is paid now, "
                                    "not Rs.%3. Nothing was stored; look at the order again.")
                         .arg(account.order.receiptNo)
                         .arg(account.paid.toText(), paidSeen.toText())};
}

Outcome refuseCollected(const OrderAccount& account)
{
    if (!account.order.collectedAt)
        return {};
    return refused(QStringLiteral("Receipt %1 was collected already, on %2.")
                       .arg(account.order.receiptNo)
                       .arg(timeShown(*account.order.collectedAt)));
}

// The payment stored, and its id, by which it is told from any other of the
// same amount (payment_id is the day book's own numbered key; on SQLite the
// table's row number).
Result<qint64> insertPayment(Connection& connection, qint64 receiptNo, Amount amount, PaymentKind kind,
                             const QDateTime& at, const QDate& day, const QString& method)
{
    const FieldValue value = FieldValue::amount(amount);
    // Asked before the insert, so an amount the engine could not hold exactly is refused while
    // nothing has been written.
    if (const Outcome exact = connection.dialect().keepsExactly(value); !exact.ok())
        return exact.error();
    // The id is learned in one of two ways: from the row the insert returns, or by asking the
    // connection for its last inserted row. The second must come before any other insert on this
    // connection, or it would name the wrong row.
    const bool returnsId = connection.dialect().capabilities().returnsStoredRows;
    DayBookStatement insert(connection, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind, method, day) "
                                                     "values (@, @, @, @, @, @)")
                                          + (returnsId ? QStringLiteral(" returning payment_id") : QString()));
    // The six values are bound by position and must stay in the order of the column list above.
    insert.bind(whole(receiptNo))
        .bind(text(DayBookText::timeText(at)))
        .bind(value)
        .bind(text(DayBookText::kindName(kind)))
        .bind(text(method))
        .bind(FieldValue::date(day));
    if (const Outcome ran = insert.run(); !ran.ok())
        return ran.error();
    if (!returnsId) {
        insert.query().finish();
        return connection.dialect().lastInsertedRowId(connection.database());
    }
    if (!insert.query().next())
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The payment was not stored.")};
    const qint64 id = insert.query().value(0).toLongLong();
    insert.query().finish();
    return id;
}

// The days closed from this one on.
Result<QList<QDate>> closedFrom(Connection& connection, const QDate& day)
{
    // The closes come in no set order and may have gaps, so the caller looks days up in the list
    // rather than taking its last one.
    DayBookStatement statement(connection, QStringLiteral("select day from day_close where day >= @"));
    statement.bind(FieldValue::date(day));
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QList<QDate> days;
    while (statement.query().next()) {
        const Result<FieldValue> closed = ValueConversion::fromDriver(statement.query().value(0), ColumnKind::Date);
        if (closed.ok() && !closed.value().isNull())
            days << closed.value().dateValue();
    }
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    return days;
}

// The payment stored, and its id, by which it is told from any other of the
// same amount (payment_id is the day book's own numbered key; on SQLite the
// table's row number). The closes are read after the row is written: a
// close being stored at another counter holds the table against new rows
// until it is committed, so that what it counted cannot change and a
// payment after it counts to the next day not closed.
Result<qint64> storePayment(Connection& connection, const ShopSettings& shop, qint64 receiptNo, Amount amount,
                            PaymentKind kind, const QDateTime& at, const QString& method)
{
    // The day is the shop's own for that moment, which need not be the calendar date of the time
    // given.
    const QDate taken = shop.dayOf(at);
    const Result<qint64> id = insertPayment(connection, receiptNo, amount, kind, at, taken, method);
    if (!id.ok())
        return id;
    const Result<QList<QDate>> closed = closedFrom(connection, taken);
    if (!closed.ok())
        return closed.error();
    // Goes on to the first day that is not closed. Taken on the 10th with the 10th and 11th
    // closed, the payment counts to the 12th; with the 10th and 12th closed it counts to the 11th,
    // the first gap. paid_at keeps the real time in either case.
    QDate day = taken;
    while (closed.value().contains(day))
        day = day.addDays(1);
    if (day == taken)
        return id;
    // The row is already written with the day it was taken, so a payment that moves needs this
    // second statement. Both must be in one transaction, or a failure here would leave the payment
    // counted to a closed day.
    DayBookStatement moved(connection, QStringLiteral("update payment set day = @ where payment_id = @"));
    moved.bind(FieldValue::date(day)).bind(whole(id.value()));
    if (const Outcome ran = moved.run(); !ran.ok())
        return ran.error();
    return id;
}

// Whether the payment of this id is the one written.
Result<bool> holdsPayment(Connection& connection, qint64 id, qint64 receiptNo, Amount amount, PaymentKind kind,
                          const QDateTime& at)
{
    // Looking up the id alone is not enough: when the insert was rolled back, the engine may give
    // the same number to another counter's payment. The receipt, amount, kind and time must
    // therefore match too.
    DayBookStatement statement(connection, QStringLiteral("select %1 from payment p left join customer c on c.receipt_no = p.receipt_no "
                                                   "where p.payment_id = @")
                                        .arg(DayBookRows::PaymentColumns));
    statement.bind(whole(id));
    const Result<QList<Payment>> found = DayBookRows::paymentsRead(statement, QTimeZone::utc());
    if (!found.ok())
        return found.error();
    if (found.value().size() != 1)
        return false;
    const Payment& payment = found.value().front();
    // Both times are compared in their stored form, so a difference that storing removes does not
    // make the same payment look like another. The day is left out, as storePayment may have moved
    // it.
    return payment.receiptNo == receiptNo && payment.amount == amount && payment.kind == kind
           && DayBookText::timeText(payment.paidAt) == DayBookText::timeText(at);
}

// The order's status as stored, whether the order still exists or not;
// none when it has no status.
Result<std::optional<DayBookOrder>> statusOf(Connection& connection, qint64 receiptNo)
{
    // Starts from order_status, the other way round from account(), so that the status is found
    // even when the customer row is gone.
    DayBookStatement statement(connection, QStringLiteral("select %1 from order_status s left join customer c on c.receipt_no = s.receipt_no "
                                                   "where s.receipt_no = @")
                                        .arg(DayBookRows::OrderColumns));
    statement.bind(whole(receiptNo));
    const Result<QList<DayBookOrder>> found = DayBookRows::ordersOf(statement, QTimeZone::utc());
    if (!found.ok())
        return found.error();
    if (found.value().isEmpty())
        return std::optional<DayBookOrder>();
    return std::optional<DayBookOrder>(found.value().front());
}

// A piece of a sentence that the notices of takePayment build on, hence the small first letter. An
// advance and a balance are both called a payment; a refund is named apart because its warning is
// about paying out.
QString paymentText(qint64 receiptNo, Amount amount, PaymentKind kind)
{
    return QStringLiteral("the %1 of Rs.%2 on receipt %3")
        .arg(kind == PaymentKind::Refund ? QStringLiteral("refund") : QStringLiteral("payment"), amount.toText())
        .arg(receiptNo);
}

// Changes one status column and leaves the others of an existing row as they are. The column's
// name goes into the statement's text, not through a bound value, so it must be a fixed name from
// this code, as ready_on and collected_at are.
Outcome storeStatus(Connection& connection, const OrderAccount& account, const QString& column, const FieldValue& value)
{
    // An order has no status row until its first status is stored, so the count decides between
    // update and insert. The held order keeps two counters from both finding no row and both
    // inserting one.
    DayBookStatement find(connection, QStringLiteral("select count(*) from order_status where receipt_no = @"));
    find.bind(whole(account.order.receiptNo));
    if (const Outcome ran = find.run(); !ran.ok())
        return ran;
    const bool exists = find.query().next() && find.query().value(0).toLongLong() > 0;
    find.query().finish();
    DayBookStatement store(connection, exists ? QStringLiteral("update order_status set %1 = @ where receipt_no = @").arg(column)
                                       : QStringLiteral("insert into order_status (%1, receipt_no) values (@, @)").arg(column));
    // Both statements are worded with the value first and the receipt second, so one order of
    // binding serves either.
    store.bind(value).bind(whole(account.order.receiptNo));
    return store.run();
}
}  // namespace

// The settings are read at the first need and kept for the life of this object, so a later change
// to them is not seen here. A failed read is not kept, and the next call tries again.
Result<ShopSettings> DayBook::shop() const
{
    if (!m_shop) {
        Result<ShopSettings> read = ShopSettings::read(m_connection);
        if (!read.ok())
            return read.error();
        m_shop = std::move(read.value());
    }
    return *m_shop;
}

// The orders a list's statement finds, with their status, their times in
// the shop's day.
Result<QList<DayBookOrder>> DayBook::ordersWhere(const QString& fromAndWhere, const QList<FieldValue>& values) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    // The values fill the @ places in the order they stand in the clause. The clause must name the
    // customer as c and the status as s, since the column list is the same for each list of
    // orders.
    DayBookStatement statement(m_connection, QStringLiteral("select %1 ").arg(DayBookRows::OrderColumns) + fromAndWhere);
    for (const FieldValue& value : values)
        statement.bind(value);
    return DayBookRows::ordersOf(statement, shop.value().timeZone());
}

// An order without a status row is due as well: the loose join leaves its collected_at null, just
// as for one that has a status but was not collected.
Result<QList<DayBookOrder>> DayBook::dueOn(const QDate& day) const
{
    return ordersWhere(QStringLiteral("from customer c left join order_status s on s.receipt_no = c.receipt_no "
                                      "where c.deliv_date = @ and s.collected_at is null order by c.receipt_no"),
                       {FieldValue::date(day)});
}

// Reads from order_status, so an order whose customer row is gone still shows while its status
// says it is ready. The longest waiting come first.
Result<QList<DayBookOrder>> DayBook::readyNotCollected() const
{
    return ordersWhere(QStringLiteral("from order_status s left join customer c on c.receipt_no = s.receipt_no "
                                      "where s.ready_on is not null and s.collected_at is null "
                                      "order by s.ready_on, s.receipt_no"),
                       {});
}

Result<QList<DayBookOrder>> DayBook::takenOn(const QDate& day) const
{
    return ordersWhere(QStringLiteral("from customer c left join order_status s on s.receipt_no = c.receipt_no "
                                      "where c.order_date = @ order by c.receipt_no"),
                       {FieldValue::date(day)});
}

Result<QList<DayBookOrder>> DayBook::collectedOn(const QDate& day) const
{
    return collectedFrom(day, day);
}

// Both days are included: from the 3rd to the 5th runs from the start of the 3rd up to, but not
// including, the end of the 5th. A last day before the first gives an empty list, not an error.
Result<QList<DayBookOrder>> DayBook::collectedFrom(const QDate& first, const QDate& last) const
{
    if (last < first)
        return QList<DayBookOrder>();
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    const QString from = dayBounds(shop.value(), first).first;
    const QString to = dayBounds(shop.value(), last).second;
    return ordersWhere(QStringLiteral("from order_status s left join customer c on c.receipt_no = s.receipt_no "
                                      "where s.collected_at >= @ and s.collected_at < @ "
                                      "order by s.collected_at, s.receipt_no"),
                       {text(from), text(to)});
}

Result<Takings> DayBook::takingsOn(const QDate& day) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    const auto [from, to] = dayBounds(shop.value(), day);
    // A payment without a day was stored before days were kept: it counts
    // to the day of its time. The two halves are read apart, one through the
    // index on the day and the other through the index on the time; no
    // payment is in both, since the second asks for those without a day. That
    // question is put so that no index on the day can answer it, for most
    // payments may have none and the day's time finds few. The day is asked
    // for as a range of one day, which an engine that has counted the days
    // (and found most of them missing) still reads through the index, where
    // it would read every payment for one day asked for as equal. The whole
    // is ordered by the time and then the id, the columns' third and first.
    DayBookStatement statement(m_connection, QStringLiteral("select %1 from payment p left join customer c on c.receipt_no = p.receipt_no "
                                                     "where p.day between @ and @ "
                                                     "union all "
                                                     "select %1 from payment p left join customer c on c.receipt_no = p.receipt_no "
                                                     "where p.paid_at >= @ and p.paid_at < @ and coalesce(p.day, p.day) is null "
                                                     "order by 3, 1")
                                          .arg(DayBookRows::PaymentColumns));
    // The day is bound twice because the range of one day needs it at both ends; the two times
    // then serve the half that looks for payments without a day.
    statement.bind(FieldValue::date(day)).bind(FieldValue::date(day)).bind(text(from)).bind(text(to));
    const Result<QList<Payment>> payments = DayBookRows::paymentsRead(statement, shop.value().timeZone());
    if (!payments.ok())
        return payments.error();
    Takings takings;
    takings.payments = payments.value();
    for (const Payment& payment : takings.payments) {
        // The kind picks which of the three sums grows, through a reference. Whatever is neither
        // an advance nor a balance goes to the refunds, so a new kind of payment would be counted
        // there until it gets its own case.
        Amount& sum = payment.kind == PaymentKind::Advance ? takings.advance
                      : payment.kind == PaymentKind::Balance ? takings.balance
                                                              : takings.refund;
        // Adding can fail, and then the whole reading fails rather than show a day's takings with
        // a payment left out.
        const Result<Amount> added = sum.plus(payment.amount);
        if (!added.ok())
            return added.error();
        sum = added.value();
    }
    // The total comes from the payments through the same paidBy that paidFor uses, not from adding
    // up the three sums, where the refunds stand apart.
    const Result<Amount> total = PaidAndDue::paidBy(takings.payments);
    if (!total.ok())
        return total.error();
    takings.total = total.value();
    const Result<QList<MethodTotal>> byMethod = MethodTotal::of(takings.payments, shop.value().paymentMethods());
    if (!byMethod.ok())
        return byMethod.error();
    takings.byMethod = byMethod.value();
    return takings;
}

// Gives one of three results: an order with its customer row, a deleted order known by its
// remaining payments, or an error that there is no such order. The writes base their checks on
// this account, read while the order is held.
Result<OrderAccount> DayBook::account(qint64 receiptNo) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    DayBookStatement statement(m_connection, QStringLiteral("select %1 from customer c left join order_status s on s.receipt_no = c.receipt_no "
                                                     "where c.receipt_no = @")
                                          .arg(DayBookRows::OrderColumns));
    statement.bind(whole(receiptNo));
    const Result<QList<DayBookOrder>> orders = DayBookRows::ordersOf(statement, shop.value().timeZone());
    if (!orders.ok())
        return orders.error();
    const Result<QList<Payment>> payments = paymentsFor(m_connection, receiptNo, shop.value().timeZone());
    if (!payments.ok())
        return payments.error();
    DayBookOrder order;
    if (!orders.value().isEmpty()) {
        order = orders.value().first();
    } else {
        // A status row alone does not make an order: without a customer row, at least one payment
        // must remain for the receipt to have an account.
        if (payments.value().isEmpty())
            return noSuchOrder(receiptNo);
        const Result<std::optional<DayBookOrder>> status = statusOf(m_connection, receiptNo);
        if (!status.ok())
            return status.error();
        // A deleted order may have no status either, so a blank one stands in. The receipt number
        // is set by hand because the blank order does not know it, and the deleted mark is what
        // refuseDeleted looks at.
        order = status.value().value_or(DayBookOrder{});
        order.receiptNo = receiptNo;
        order.deleted = true;
    }
    const Result<PaidAndDue> owed = PaidAndDue::of(order.charges, payments.value());
    if (!owed.ok())
        return owed.error();
    return OrderAccount{order, owed.value().paid, owed.value().balanceDue, payments.value()};
}

// Does not tell an unknown receipt from an order without payments, as both give an empty list.
// Just the amounts matter here, so the times are read as UTC and the shop's settings are not
// needed.
Result<Amount> DayBook::paidFor(qint64 receiptNo) const
{
    const Result<QList<Payment>> payments = paymentsFor(m_connection, receiptNo, QTimeZone::utc());
    if (!payments.ok())
        return payments.error();
    return PaidAndDue::paidBy(payments.value());
}

namespace {
// An action whose commit went unanswered: the failure, and the order's
// account as the action found it.
struct Unanswered {
    DataError failure;
    // What the order looked like before the action. markReady needs it to tell "still as it was"
    // from "changed by someone else"; the other two actions decide without it.
    OrderAccount held;
};

// Runs an action on an order inside one write transaction that holds the
// order's row, committed only when the action succeeds.
Outcome actOnHeldOrder(Connection& connection, qint64 receiptNo, const std::function<Outcome(const OrderAccount&)>& action,
                       std::optional<Unanswered>& unanswered)
{
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    const Result<OrderAccount> account = heldAccount(connection, receiptNo);
    if (!account.ok())
        return account.error();
    // An action that refuses or fails returns here before the commit, so the writes it made up to
    // then are not kept.
    if (const Outcome done = action(account.value()); !done.ok())
        return done;
    const Outcome committed = transaction.commit();
    // A commit can fail with a clear answer or with none. Just the second fills unanswered, since
    // after a clear failure there is nothing to ask the database about.
    if (!committed.ok() && transaction.answerLost())
        unanswered = Unanswered{committed.error(), account.value()};
    return committed;
}

// Asked on the connection opened again after a lost answer: the notice when
// the action is found stored, else why not.
using AskAgain = std::function<Result<QString>(const LostAnswer& lost, const OrderAccount& held)>;

// actOnHeldOrder, and when its commit goes unanswered, the database asked
// whether the action is stored.
Outcome withHeldOrder(Connection& connection, qint64 receiptNo, const std::function<Outcome(const OrderAccount&)>& action,
                      const AskAgain& askAgain, QString& notice)
{
    // Cleared first, so that a notice from an earlier action cannot be taken for this one's.
    notice.clear();
    std::optional<Unanswered> unanswered;
    const Outcome done = actOnHeldOrder(connection, receiptNo, action, unanswered);
    // Here the result is certain, whether success or failure, and no second look at the database
    // is needed.
    if (!unanswered)
        return NothingStored::told(done);
    const LostAnswer lost(connection, unanswered->failure,
                          QStringLiteral("Look at the order once the database can be reached, before taking the "
                                         "payment or marking the order again."));
    // If the database cannot be reached again, the action may or may not be stored, and the user
    // is told just that.
    if (!lost.reconnect())
        return lost.notKnown();
    const Result<QString> found = askAgain(lost, unanswered->held);
    if (!found.ok())
        return found.error();
    // The action was found stored after all, so the outcome is a success; the notice carries the
    // news that its answer was lost.
    notice = found.value();
    return {};
}

// A status found neither as written nor as the action found it.
DataError changedMeanwhileAfterAll(const LostAnswer& lost, qint64 receiptNo)
{
    return lost.notStored(QStringLiteral("another counter changed the status of receipt %1 meanwhile; look at the "
                                         "order again.")
                              .arg(receiptNo));
}
}  // namespace

Outcome DayBook::markReady(qint64 receiptNo, const QDate& day, const QString& rack) const
{
    const auto askAgain = [&](const LostAnswer& lost, const OrderAccount& held) -> Result<QString> {
        const Result<std::optional<DayBookOrder>> status = statusOf(m_connection, receiptNo);
        if (!status.ok())
            return lost.notKnown();
        // Three findings are possible. Say the order had no ready day and is marked for the 5th:
        // finding the 5th means the mark is stored, finding none means it was not, and finding the
        // 6th means another counter has set it since.
        const std::optional<QDate> readyOn = status.value() ? status.value()->readyOn : std::nullopt;
        if (readyOn == day)
            return LostAnswer::stored(QStringLiteral("the status Ready"),
                                      QStringLiteral("receipt %1 is marked ready on %2").arg(receiptNo).arg(dayText(day)));
        if (readyOn != held.order.readyOn)
            return changedMeanwhileAfterAll(lost, receiptNo);
        return lost.notStored(QStringLiteral("receipt %1 was not marked ready; mark it again.").arg(receiptNo));
    };
    return withHeldOrder(
        m_connection, receiptNo,
        [&](const OrderAccount& account) -> Outcome {
            if (const Outcome deleted = refuseDeleted(account); !deleted.ok())
                return deleted;
            if (const Outcome collected = refuseCollected(account); !collected.ok())
                return collected;
            const Outcome stored = storeStatus(m_connection, account, QStringLiteral("ready_on"), FieldValue::date(day));
            // An empty rack means none was given, and the place stored before stays. Otherwise the
            // rack is stored in the same transaction, so if that fails the order is not marked
            // ready either.
            if (!stored.ok() || rack.isEmpty())
                return stored;
            return RackPlaces::store(m_connection, receiptNo, rack);
        },
        askAgain, m_notice);
}

Outcome DayBook::takePayment(qint64 receiptNo, Amount amount, PaymentKind kind, const QDateTime& at, Amount paidSeen,
                             const QString& method) const
{
    m_notice.clear();
    // A refund comes in as a positive amount too; its kind, not its sign, says which way the money
    // goes.
    if (amount <= Amount())
        return refused(QStringLiteral("A payment is an amount above 0; a refund is taken as a payment of the kind refund."));
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    // Set by the action and read by askAgain, both by reference. askAgain runs after an action
    // that succeeded, so the id is known by then.
    qint64 paymentId = 0;
    const auto askAgain = [&](const LostAnswer& lost, const OrderAccount&) -> Result<QString> {
        const Result<bool> stored = holdsPayment(m_connection, paymentId, receiptNo, amount, kind, at);
        if (!stored.ok())
            return lost.notKnown();
        const QString payment = paymentText(receiptNo, amount, kind);
        if (stored.value())
            return LostAnswer::stored(QStringLiteral("the payment"),
                                      payment + (kind == PaymentKind::Refund ? QStringLiteral(" is stored, so it must not be paid out again")
                                                                             : QStringLiteral(" is stored, so it must not be taken again")));
        return lost.notStored(payment + QStringLiteral(" was not stored; take it again."));
    };
    return withHeldOrder(
        m_connection, receiptNo,
        [&](const OrderAccount& account) -> Outcome {
            if (kind != PaymentKind::Refund) {
                if (const Outcome deleted = refuseDeleted(account); !deleted.ok())
                    return deleted;
            }
            // Comes before the limit on refunds, so that limit is measured against a total the
            // user has seen.
            if (const Outcome changed = refuseChangedMeanwhile(account, paidSeen); !changed.ok())
                return changed;
            // With Rs.700 paid, a refund of 700 passes and one of 701 is refused, so refunds
            // cannot bring what was paid below zero.
            if (kind == PaymentKind::Refund && amount > account.paid)
                return refused(QStringLiteral("A refund of Rs.%1 is more than the Rs.%2 paid for receipt %3.")
                                   .arg(amount.toText(), account.paid.toText())
                                   .arg(receiptNo));
            // The ways of paying are read again inside the transaction rather than taken from the
            // settings this object keeps, so a way added or dropped since then counts.
            const Result<QStringList> methods = PaymentMethods::read(m_connection);
            if (!methods.ok())
                return methods.error();
            if (!methods.value().contains(method))
                return refused(QStringLiteral("\"%1\" is not a way of paying this shop takes: %2.")
                                   .arg(method, methods.value().join(QStringLiteral(", "))));
            const Result<qint64> stored = storePayment(m_connection, shop.value(), receiptNo, amount, kind, at, method);
            if (!stored.ok())
                return stored.error();
            paymentId = stored.value();
            return {};
        },
        askAgain, m_notice);
}

// Opens no transaction, holds no row and does not check that the order exists. The caller must
// have its own transaction open, so that the order, its advance and a possible move to a later day
// are stored together or not at all.
Outcome DayBook::storeAdvanceOfNewOrder(qint64 receiptNo, const OrderAdvance& advance) const
{
    m_notice.clear();
    if (advance.amount <= Amount())
        return refused(QStringLiteral("An advance is an amount above 0."));
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    const Result<qint64> stored = storePayment(m_connection, shop.value(), receiptNo, advance.amount, PaymentKind::Advance,
                                               advance.takenAt, advance.method);
    return stored.ok() ? Outcome() : Outcome(stored.error());
}

Outcome DayBook::markCollected(qint64 receiptNo, const QDateTime& at, bool takeBalance, Amount paidSeen) const
{
    const Result<ShopSettings> shop = this->shop();
    if (!shop.ok())
        return shop.error();
    // Set when the action stores a balance payment, and read by askAgain so that its message says
    // what became of the money as well as of the status.
    std::optional<Amount> balanceTaken;
    // The balance is taken in the same transaction: stored with the status or not at all.
    const auto askAgain = [&](const LostAnswer& lost, const OrderAccount&) -> Result<QString> {
        const Result<std::optional<DayBookOrder>> status = statusOf(m_connection, receiptNo);
        if (!status.ok())
            return lost.notKnown();
        const std::optional<QDateTime> collectedAt = status.value() ? status.value()->collectedAt : std::nullopt;
        // Finding this very time, in its stored form, shows that the whole transaction was
        // committed, so the balance needs no search of its own. Another time means that a
        // different counter marked the order collected.
        if (collectedAt && DayBookText::timeText(*collectedAt) == DayBookText::timeText(at)) {
            QString found = QStringLiteral("receipt %1 is marked collected at %2").arg(receiptNo).arg(timeShown(shop.value().shopTime(at)));
            if (balanceTaken)
                found += QStringLiteral(", with the balance of Rs.%1 taken, so it must not be taken again")
                             .arg(balanceTaken->toText());
            return LostAnswer::stored(QStringLiteral("the status Collected"), found);
        }
        if (collectedAt)
            return changedMeanwhileAfterAll(lost, receiptNo);
        QString found = QStringLiteral("receipt %1 was not marked collected").arg(receiptNo);
        if (balanceTaken)
            found += QStringLiteral(" and the balance of Rs.%1 was not taken").arg(balanceTaken->toText());
        return lost.notStored(found + QStringLiteral("; mark it again."));
    };
    return withHeldOrder(
        m_connection, receiptNo,
        [&](const OrderAccount& account) -> Outcome {
            if (const Outcome deleted = refuseDeleted(account); !deleted.ok())
                return deleted;
            if (const Outcome collected = refuseCollected(account); !collected.ok())
                return collected;
            if (const Outcome changed = refuseChangedMeanwhile(account, paidSeen); !changed.ok())
                return changed;
            // With charges of Rs.1000 and 700 paid, 300 is due and is stored as a cash payment of
            // the kind balance. When the balance is not to be taken, is not known, or is zero or
            // less, no payment is stored and the order is still marked collected.
            const std::optional<Amount> due = account.balanceDue;
            if (takeBalance && due && *due > Amount()) {
                if (const Result<qint64> paid = storePayment(m_connection, shop.value(), receiptNo, *due, PaymentKind::Balance, at,
                                                                   QLatin1String(PaymentMethods::Cash));
                    !paid.ok())
                    return paid.error();
                balanceTaken = *due;
            }
            // The last write of the action: if it fails, the balance payment stored just before is
            // not committed either.
            return storeStatus(m_connection, account, QStringLiteral("collected_at"), FieldValue::text(DayBookText::timeText(at)));
        },
        askAgain, m_notice);
}
