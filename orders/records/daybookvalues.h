#pragma once

#include "amount.h"
#include "dataerror.h"
#include "paymentmethods.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The day book's values: orders with their status, payments, what was paid
// and what is owed, and a day's takings, as DayBook reads and writes them.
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

    // The payments' totals, one for each method paid by, in the order of
    // PaymentMethods with the shop's methods first.
    static Result<QList<MethodTotal>> of(const QList<Payment>& payments, const QStringList& shopMethods);
};

// The advance taken as a new order is stored.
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

    // What the payments paid, advances and balances less refunds; these and
    // of() fail when a sum leaves the range of amounts.
    static Result<Amount> paidBy(const QList<Payment>& payments);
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

// The texts the day book stores: a payment's kind by its name, and times in
// UTC as "2027-01-07T19:30:09Z", whose order as texts is their order in time.
namespace DayBookText {
QString kindName(PaymentKind kind);
std::optional<PaymentKind> kindFromName(const QString& name);
QString timeText(const QDateTime& time);
std::optional<QDateTime> timeFromText(const QString& text);
}  // namespace DayBookText
