/*
 * Copies and checks a single table named by the caller, without the shop's catalogue: the kinds
 * come from the target's driver types. Both copy and verify get their columns from the same
 * helper, so the rows are checked with the kinds they were written with. The commit is left to the
 * caller, who can verify on the transaction's connection first.
 */
#include "tablecopy.h"

#include "columnpairing.h"
#include "copytransaction.h"
#include "rowcopy.h"
#include "tablerows.h"
#include "valueconversion.h"

#include <QSqlField>

#include <vector>

namespace {
using Column = TableRows::Column;

// The source's columns, each with the kind the target keeps it as.
Result<std::vector<Column>> columnsOf(Connection& from, Connection& to, const QString& table)
{
    return ColumnPairing::pair(from, to, table, [](const QSqlField&, const QSqlField& target) {
        return ValueConversion::kindOfDriverType(target.metaType());
    });
}
}  // namespace

Outcome TableCopy::refuseFilledTarget(Connection& to, const QString& table)
{
    const Result<qint64> rows = TableRows::count(to, table);
    if (!rows.ok())
        return rows.error();
    if (rows.value() > 0)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The target holds %1 rows in its table %2 already.").arg(rows.value()).arg(table)};
    return {};
}

Result<qint64> TableCopy::copy(Connection& from, CopyTransaction& target, const QString& table)
{
    if (const Outcome begun = target.begun(); !begun.ok())
        return begun.error();
    Connection& to = target.connection();
    const Result<std::vector<Column>> columns = columnsOf(from, to, table);
    if (!columns.ok())
        return columns.error();
    // Counted inside the transaction and before the first insert; afterwards the copy's own rows
    // would be refused.
    if (const Outcome empty = refuseFilledTarget(to, table); !empty.ok())
        return empty.error();
    return RowCopy::copy(from, to, table, columns.value(), RowCopy::InexactValue::AsTheEngineSaysIt);
}

// One column list, paired once, serves both reads, so the two summaries cover the same columns in
// the same order and kinds. The source's summary is returned only after the comparison has passed.
Result<TableSummary> TableCopy::verify(Connection& from, Connection& to, const QString& table)
{
    const Result<std::vector<Column>> columns = columnsOf(from, to, table);
    if (!columns.ok())
        return columns.error();
    const Result<TableSummary> source = TableSummary::read(from, table, columns.value());
    if (!source.ok())
        return source.error();
    const Result<TableSummary> target =
        TableSummary::read(to, table, columns.value(), TableSummary::Reading::InItsTransaction);
    if (!target.ok())
        return target.error();
    if (const Outcome same = TableSummary::compare(source.value(), target.value()); !same.ok())
        return same.error();
    return source.value();
}
