#pragma once

#include "dataerror.h"
#include "tablerows.h"

#include <QString>

#include <functional>
#include <vector>

class Connection;

// Every row of a table of the source written into the same table of the
// target, in the caller's transaction, many rows to a statement, each value only as the target keeps
// it exactly; then the number sequences behind the table's whole-number
// columns are set past their highest value, so that the next new row gets
// the next number.
namespace RowCopy {
constexpr qint64 RowsPerProgress = 1000;

// Told the rows copied so far, after every RowsPerProgress rows and once
// at the end; they reach the target many to a statement, so the last few
// told may be written only with the next ones.
using Progress = std::function<void(qint64 written)>;

// How a value that the target cannot keep exactly is reported: as the
// target's engine says it, or after the table and the column it was read
// from.
enum class InexactValue { AsTheEngineSaysIt, AfterTableAndColumn };

// Answers the rows written.
Result<qint64> copy(Connection& from, Connection& to, const QString& table,
                    const std::vector<TableRows::Column>& columns, InexactValue inexact,
                    const Progress& progress = {});
}  // namespace RowCopy
