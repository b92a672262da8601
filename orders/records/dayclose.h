#pragma once

#include "daybook.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

class Connection;

// What the cash drawer should hold at a day's end: the float it opened with
// (the cash counted at the close before), the cash taken less the cash
// refunded, and what every method took.
struct CloseFigures {
    QDate day;
    Amount openingFloat;
    Amount cash;      // cash advances and balances less cash refunds
    Amount expected;  // openingFloat + cash
    QList<MethodTotal> byMethod;
};

// A day's close as it was stored: its figures never change afterwards.
struct StoredClose {
    CloseFigures figures;
    Amount counted;
    QDateTime closedAt;  // UTC

    Result<Amount> difference() const { return counted.minus(figures.expected); }
};

// The close of the shop's day: the operator counts the cash, the close
// stores what was counted and expected and each method's total. A day is
// closed once; a payment taken after its close counts to the next day not
// closed (DayBook::takePayment), so that a closed day's figures stay as
// they were closed.
class DayClose {
public:
    explicit DayClose(Connection& connection) : m_connection(connection) {}

    // The figures a close of the day would store now.
    Result<CloseFigures> figures(const QDate& day) const;
    // The close stored for the day; none while the day is open.
    Result<std::optional<StoredClose>> closeOf(const QDate& day) const;
    // Stores the close in one transaction, refused when the day is closed
    // already (at another counter, maybe at the same moment).
    Result<StoredClose> close(const QDate& day, Amount counted, const QDateTime& at) const;

private:
    Connection& m_connection;
};
