#pragma once

#include "dataerror.h"
#include "tablesummary.h"

#include <QList>
#include <QString>

#include <functional>

class Connection;
class CopyTransaction;

// Moves a shop from one database to another (the embedded file to a
// PostgreSQL server, say): the four tables' rows exactly as stored, with
// their receipt numbers and ids, and each table's number sequence set past
// its highest key, so that the next order gets the next receipt number.
namespace ShopCopy {
using Progress = std::function<void(const QString& table, qint64 done)>;

// Refuses a target whose customer, emp or monthly_expend table holds any row
// (a fresh shop's security row is replaced by the source's, so that the shop
// keeps its password), and a source column that the target's table lacks.
// Every row is written in the target's transaction, which the caller
// commits once the copy is verified: a failure leaves the target as it was.
Result<QList<TableSummary>> copy(Connection& from, CopyTransaction& to, const Progress& progress = {});

// The refusal that copy gives a target holding rows, before anything is
// written.
Outcome refuseFilledTarget(Connection& to);

// Sets the target, inside its transaction, to go on after every receipt
// number the source gave out: past the source's counter or sequence, the
// highest it records as given out and the day book's rows of orders
// deleted since, whichever is highest; none of them is given again after
// the move. The copied rows alone would let the target number after its
// highest stored order.
Outcome carryReceiptNumbers(Connection& from, CopyTransaction& to);

// The summaries of the four tables as one database holds them.
Result<QList<TableSummary>> summarise(Connection& connection,
                                      TableSummary::Reading reading = TableSummary::Reading::Committed);

// Both sides summarised and compared; the first table that differs is the
// error. The target is read on its own connection, inside its transaction
// if it is in one (CopyTransaction's), so that a copy is verified before it
// is committed.
Outcome verify(Connection& from, Connection& to);
}  // namespace ShopCopy
