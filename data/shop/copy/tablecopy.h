#pragma once

#include "dataerror.h"
#include "tablesummary.h"

#include <QString>

class Connection;
class CopyTransaction;

// Moves one table of the program's own beside the shop's four (the day
// book's, the price list) along with a shop: every row as stored, each
// column read and written as the target declares it, and the number
// sequences behind whole-number columns set past their highest value. The
// shop's own four tables are ShopCopy's.
namespace TableCopy {
// Refuses a target table that holds rows, and a source column that the
// target's table lacks; all rows are written in the target's transaction
// (ShopCopy::copy). Answers the rows copied.
Result<qint64> copy(Connection& from, CopyTransaction& to, const QString& table);

// The target's table holds no row, or the refusal that copy gives.
Outcome refuseFilledTarget(Connection& to, const QString& table);

// Both sides summarised with the target's kinds of value and compared, the
// target read as ShopCopy::verify reads it.
Result<TableSummary> verify(Connection& from, Connection& to, const QString& table);
}  // namespace TableCopy
