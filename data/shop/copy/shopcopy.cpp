/*
 * Copies a shop table by table as Schema::tables() lists them, and leaves the steps for the caller
 * to join. The copy settles everything that can refuse it (the transaction, rows in the target,
 * columns) before it changes a row, then hands each table to RowCopy. Carrying the receipt numbers
 * on and verifying are calls of their own, made on the same transaction before it is committed.
 * Each step stops at its first error and passes it up.
 */
#include "shopcopy.h"

#include "columnpairing.h"
#include "connection.h"
#include "copytransaction.h"
#include "dialect.h"
#include "receiptissued.h"
#include "rowcopy.h"
#include "schema.h"
#include "sqlfailure.h"
#include "tablerows.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <vector>

namespace {
// Tables a fresh shop has a row in already: the first password.
constexpr const char* ReplacedTable = "security";

using Column = TableRows::Column;

// The catalogue's kind goes before the driver's: only a column the catalogue does not know, such
// as one added to this shop's table, takes its kind from the source's driver type.
ColumnKind kindOf(const TableSpec& spec, const QSqlField& field)
{
    const ColumnSpec* known = spec.column(field.name());
    return known ? known->kind : ValueConversion::kindOfDriverType(field.metaType());
}

// The catalogue's columns of the table, which every shop database has and
// both sides of a copy hold alike.
std::vector<Column> catalogueColumns(const TableSpec& spec)
{
    std::vector<Column> columns;
    for (const ColumnSpec& column : spec.columns)
        columns.push_back({QLatin1String(column.name), column.kind});
    return columns;
}
}  // namespace

Outcome ShopCopy::refuseFilledTarget(Connection& to)
{
    for (const TableSpec& spec : Schema::tables()) {
        const QString table = QLatin1String(spec.name);
        if (table == QLatin1String(ReplacedTable))
            continue;
        // A count that fails is returned as an error, never taken for an empty table.
        const Result<qint64> rows = TableRows::count(to, table);
        if (!rows.ok())
            return rows.error();
        if (rows.value() > 0)
            return DataError{ErrorNumber::InvalidArgument,
                             QStringLiteral("The target holds %1 rows in its table %2 already; a shop is copied only "
                                            "into a database whose customer, emp and monthly_expend tables are empty.")
                                 .arg(rows.value())
                                 .arg(table)};
    }
    return {};
}

Result<QList<TableSummary>> ShopCopy::copy(Connection& from, CopyTransaction& target, const Progress& progress)
{
    if (const Outcome begun = target.begun(); !begun.ok())
        return begun.error();
    Connection& to = target.connection();
    if (const Outcome empty = refuseFilledTarget(to); !empty.ok())
        return empty.error();
    // Every table is paired before the first is written, so a column missing in the last one is
    // found before any row moves. The plans point at the specs, so the list behind
    // Schema::tables() must outlive the loop below.
    QList<std::pair<const TableSpec*, std::vector<Column>>> plans;
    for (const TableSpec& spec : Schema::tables()) {
        const Result<std::vector<Column>> columns =
            ColumnPairing::pair(from, to, QLatin1String(spec.name),
                                [&spec](const QSqlField& source, const QSqlField&) { return kindOf(spec, source); });
        if (!columns.ok())
            return columns.error();
        plans.append({&spec, columns.value()});
    }
    QList<TableSummary> copiedTables;
    for (const auto& [spec, columns] : plans) {
        const QString table = QLatin1String(spec->name);
        if (table == QLatin1String(ReplacedTable)) {
            // Runs in the target's transaction, so a rollback brings the old row back. Left in
            // place, that row would stay beside the source's or collide with it.
            QSqlQuery clear(to.database());
            if (!clear.exec(QStringLiteral("delete from ") + to.dialect().quoted(table)))
                return sqlFailure(clear.lastError());
        }
        const Result<qint64> copied =
            RowCopy::copy(from, to, table, columns, RowCopy::InexactValue::AfterTableAndColumn, [&](qint64 written) {
                // RowCopy sees a callback that is always set, so the caller's, which may be empty,
                // is tested here. A table of 2500 rows is told as 1000, 2000 and 2500; an empty
                // one as a single 0.
                if (progress)
                    progress(table, written);
            });
        if (!copied.ok())
            return copied.error();
        copiedTables.append({table, copied.value(), 0});
    }
    return copiedTables;
}

// Belongs after copy, since RowCopy sets the sequences from the copied rows alone. With 40 as the
// highest stored order and 45 given out, the target goes on at 46 instead of 41.
Outcome ShopCopy::carryReceiptNumbers(Connection& from, CopyTransaction& target)
{
    if (const Outcome begun = target.begun(); !begun.ok())
        return begun;
    const Result<qint64> givenOut = ReceiptIssued::givenOut(from);
    if (!givenOut.ok())
        return givenOut.error();
    return ReceiptIssued::carryOn(target.connection(), givenOut.value());
}

Result<QList<TableSummary>> ShopCopy::summarise(Connection& connection, TableSummary::Reading reading)
{
    QList<TableSummary> summaries;
    for (const TableSpec& spec : Schema::tables()) {
        const Result<TableSummary> summary =
            TableSummary::read(connection, QLatin1String(spec.name), catalogueColumns(spec), reading);
        if (!summary.ok())
            return summary.error();
        summaries.append(summary.value());
    }
    return summaries;
}

Outcome ShopCopy::verify(Connection& from, Connection& to)
{
    const Result<QList<TableSummary>> source = summarise(from);
    if (!source.ok())
        return source.error();
    // Before the commit, only the transaction's own connection sees the copied rows, so that is
    // the one to pass as the target.
    const Result<QList<TableSummary>> target = summarise(to, TableSummary::Reading::InItsTransaction);
    if (!target.ok())
        return target.error();
    // Both lists were built by walking the same schema, so equal positions mean the same table.
    for (qsizetype i = 0; i < source.value().size(); ++i) {
        if (const Outcome same = TableSummary::compare(source.value().at(i), target.value().at(i)); !same.ok())
            return same;
    }
    return {};
}
