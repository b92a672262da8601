#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// What storing one new order (with a payment, where the day book is there),
// one employee entry and one expenditure entry did, as the program leaves
// their numbers to the database: the proof that a shop database can take new
// rows, which reading its catalogue alone cannot give (an index, a check or
// a counter at its end refuses them). Each store runs in a transaction that
// is always rolled back, and leaves the numbering as it found it.
struct StoreTrialReport {
    QStringList stored;  // what was stored and taken back ("order", "payment", …)
    // The receipt number the trial order got: the next one the database gives.
    std::optional<qint64> receiptNumber;
    // One line each: the table, what could not be stored and the engine's
    // reason, or that its numbers are used up.
    QStringList problems;

    // The line check prints when nothing failed.
    QString summary() const;
};

namespace StoreTrial {
// Tables and columns that are missing are left out (ShopCheck names them).
Result<StoreTrialReport> run(Connection& connection);
}  // namespace StoreTrial
