#pragma once

#include "daybookvalues.h"
#include "fieldvalue.h"
#include "shopsettings.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Connection;

// The day book's records on an open connection: the lists of a day, the
// takings, and the actions on one order. A day is the shop's day, in the
// time zone of its settings (shopsettings.h) whichever counter reads it;
// times are stored in UTC and read as the shop's clock shows them. Every action is one write transaction that holds
// the order's row, and refuses when what the operator saw (the amount paid)
// has changed meanwhile at another counter, so that no payment is doubled
// and no status lost. An action whose commit goes unanswered asks the
// database again whether it is stored (LostAnswer), and succeeds with a
// notice when it is.
class DayBook {
public:
    explicit DayBook(Connection& connection) : m_connection(connection) {}

    // The shop's settings its days are counted by, read once.
    Result<ShopSettings> shop() const;


    // Orders to be delivered on the day that are not collected.
    Result<QList<DayBookOrder>> dueOn(const QDate& day) const;
    // Every ready order not collected, the longest waiting first.
    Result<QList<DayBookOrder>> readyNotCollected() const;
    // The same orders with what was paid for each and what it owes, the
    // engine summing each order's payments, exactly, in one statement.
    Result<QList<OrderBalance>> readyWaiting() const;
    // Orders taken on the day, in receipt order.
    Result<QList<DayBookOrder>> takenOn(const QDate& day) const;
    // Orders collected on the day, in the order they were collected.
    Result<QList<DayBookOrder>> collectedOn(const QDate& day) const;
    // Orders collected from the first day to the last, both whole, in the
    // order they were collected: none when the last is before the first.
    Result<QList<DayBookOrder>> collectedFrom(const QDate& first, const QDate& last) const;
    Result<Takings> takingsOn(const QDate& day) const;
    // The order's account; that of an order deleted since its payments
    // were taken (marked deleted, without charges) while any is stored, so
    // that what was paid for it can still be given back.
    Result<OrderAccount> account(qint64 receiptNo) const;
    // What was paid for the order: advances and balances less refunds.
    Result<Amount> paidFor(qint64 receiptNo) const;
    // The orders of these receipt numbers that exist, in the order given.
    Result<QList<DayBookOrder>> ordersByReceipt(const QList<qint64>& receiptNos) const;
    // The payments of each of these orders that has any, read for many
    // orders at once.
    Result<QHash<qint64, QList<Payment>>> paymentsOf(const QList<qint64>& receiptNos) const;
    // What was paid for each order and what it still owes, read for many
    // orders at once.
    Result<QList<OrderBalance>> balancesOf(const QList<DayBookOrder>& orders) const;
    // Every order whose charges are more than was paid for it, with what was
    // paid, in no particular order: of the orders the day book has a record
    // of (a status or a payment), and of those taken on takenFrom or later.
    // The engine sums each order's payments, exactly, in one statement.
    Result<QList<OrderBalance>> owing(const std::optional<QDate>& takenFrom) const;
    // rack: where the order waits (RackPlaces), stored with the status when given.
    Outcome markReady(qint64 receiptNo, const QDate& day, const QString& rack = QString()) const;
    // paidSeen: what the operator was shown as paid when deciding; method:
    // one of PaymentMethods. A deleted order takes refunds only, and is
    // never marked. A payment taken on a day already closed counts to the
    // next day not closed.
    Outcome takePayment(qint64 receiptNo, Amount amount, PaymentKind kind, const QDateTime& at, Amount paidSeen,
                        const QString& method = QLatin1String(PaymentMethods::Cash)) const;
    // The advance of a new order, written inside the transaction that stores
    // the order, on the same connection, once its receipt number is known:
    // the order and its advance are stored together or not at all, and the
    // caller's transaction answers for the commit.
    Outcome storeAdvanceOfNewOrder(qint64 receiptNo, const OrderAdvance& advance) const;
    // Marks the order collected; with takeBalance, the balance due is taken
    // as a payment first, in the same transaction.
    Outcome markCollected(qint64 receiptNo, const QDateTime& at, bool takeBalance, Amount paidSeen) const;
    // What the last action has to say beside its success; empty but after a
    // commit whose answer was lost and that was found stored.
    const QString& notice() const { return m_notice; }

private:
    // fromAndWhere: the statement after its select list, with an @ for each value.
    Result<QList<DayBookOrder>> ordersWhere(const QString& fromAndWhere, const QList<FieldValue>& values) const;

    Connection& m_connection;
    mutable QString m_notice;
    mutable std::optional<ShopSettings> m_shop;
};
