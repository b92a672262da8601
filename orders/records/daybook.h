#pragma once

#include "amount.h"
#include "dataerror.h"
#include "fieldvalue.h"
#include "paymentmethods.h"
#include "shopsettings.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Connection;

enum class PaymentKind { Advance, Balance, Refund };
inline constexpr std::array<PaymentKind, 3> PaymentKinds{PaymentKind::Advance, PaymentKind::Balance, PaymentKind::Refund};

// An order as the day book lists it: the order's own columns and its status.
struct DayBookOrder {
    qint64 receiptNo = 0;
    QString name;
    QString phone;
    QDate orderDate;
    QDate delivDate;
    std::optional<Amount> charges;        // none when the order's price is Null
    std::optional<QDate> readyOn;
    std::optional<QDateTime> collectedAt;  // as the shop's clock shows it
    bool deleted = false;                  // the status outlived its order
    QString rack;                          // where it waits, where it was read (RackPlaces)
};

struct Payment {
    qint64 id = 0;
    qint64 receiptNo = 0;
    QDateTime paidAt;  // as the shop's clock shows it
    Amount amount;     // never negative: a refund says so by its kind
    PaymentKind kind = PaymentKind::Advance;
    bool orderDeleted = false;
    QString customerName;
    QString method;    // how it was paid: cash, card, ...
};

// What the payments of a day made by one method add up to: what came in
// less what was refunded.
struct MethodTotal {
    QString method;
    Amount total;
};

// The advance taken as a new order is stored. Every advance is taken in
// cash for now; the way it is paid, once the new order offers a choice,
// comes here.
struct OrderAdvance {
    Amount amount;      // above 0
    QDateTime takenAt;  // UTC
    QString method = QLatin1String(PaymentMethods::Cash);
};

// What was paid for an order and what it still owes: its charges less what
// was paid. Every balance the day book reports is worked out here.
struct PaidAndDue {
    Amount paid;                       // advances and balances less refunds
    std::optional<Amount> balanceDue;  // none when the charges are Null

    // Fails when a sum leaves the range of amounts.
    static Result<PaidAndDue> of(const std::optional<Amount>& charges, const QList<Payment>& payments);
    // Whether a payment of the kind adds to what was paid; a refund takes
    // from it.
    static bool adds(PaymentKind kind);
    // What was paid, in SQL, from the sum of each kind's amounts, for a
    // statement that leaves the engine to find the orders that owe.
    static QString paidSql(const std::function<QString(PaymentKind)>& sumOfKind);
};

// An order with what was paid for it and what it still owes.
struct OrderBalance {
    DayBookOrder order;
    Amount paid;                       // advances and balances less refunds
    bool hasPayments = false;
    std::optional<Amount> balanceDue;  // none when the charges are Null
};

// The payments of one day by kind: what the cash drawer must hold.
struct Takings {
    Amount advance;
    Amount balance;
    Amount refund;
    Amount total;  // advances and balances less refunds
    QList<Payment> payments;
    QList<MethodTotal> byMethod;  // each method paid by, in the order of PaymentMethods
};

// What an order owes: its charges less what was paid for it.
struct OrderAccount {
    DayBookOrder order;
    Amount paid;                        // advances and balances less refunds
    std::optional<Amount> balanceDue;   // none when the charges are Null
    QList<Payment> payments;
};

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

    static QString kindName(PaymentKind kind);
    static std::optional<PaymentKind> kindFromName(const QString& name);
    static QString timeText(const QDateTime& time);
    static std::optional<QDateTime> timeFromText(const QString& text);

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
    Result<Takings> takingsOn(const QDate& day) const;
    // The order's account; that of an order deleted since its payments
    // were taken (marked deleted, without charges) while any is stored, so
    // that what was paid for it can still be given back.
    Result<OrderAccount> account(qint64 receiptNo) const;
    // What was paid for the order: advances and balances less refunds.
    Result<Amount> paidFor(qint64 receiptNo) const;
    // The orders of these receipt numbers that exist, in the order given.
    Result<QList<DayBookOrder>> ordersByReceipt(const QList<qint64>& receiptNos) const;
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
