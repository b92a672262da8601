/*
 * Moves a whole shop from one database to another, table by table as Schema::tables() lists them,
 * and compares the two afterwards. copy() checks first and writes later: the target must be empty
 * and have the source's columns before one transaction takes the rows. Rows stream from
 * TableRows::forEach into one prepared insert per table, and an error travels back as an Outcome.
 * verify() reads both sides through summarise(); copy() does not call it, so the caller runs it
 * after the commit.
 */
#include "shopcopy.h"

#include "connection.h"
#include "dialect.h"
#include "schema.h"
#include "sqlfailure.h"
#include "tablerows.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <vector>

namespace {
// With 2500 rows the progress is told at 1000 and 2000, then once more at 2500 when the table is
// done.
constexpr qint64 RowsPerProgress = 1000;
// Tables a fresh shop has a row in already: the first password.
constexpr const char* ReplacedTable = "security";

using Column = TableRows::Column;

DataError refused(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

// The catalogue's kind goes before the driver's, since two drivers can report different types for
// the same column. The driver decides only for a column the catalogue does not know.
ColumnKind kindOf(const TableSpec& spec, const QSqlField& field)
{
    const ColumnSpec* known = spec.column(field.name());
    return known ? known->kind : ValueConversion::kindOfDriverType(field.metaType());
}

// The columns both sides have, in the source's order; a source column the
// target lacks would be lost, and is refused.
Result<std::vector<Column>> sharedColumns(Connection& from, Connection& to, const TableSpec& spec)
{
    const QString table = QLatin1String(spec.name);
    const Result<QSqlRecord> source = TableRows::describe(from, table);
    if (!source.ok())
        return source.error();
    const Result<QSqlRecord> target = TableRows::describe(to, table);
    if (!target.ok())
        return target.error();
    std::vector<Column> columns;
    // A column only the target has stays out of the list and so out of the insert, where it takes
    // its default.
    for (int i = 0; i < source.value().count(); ++i) {
        const QSqlField field = source.value().field(i);
        if (!target.value().contains(field.name()))
            return refused(QStringLiteral("The table %1 of the target has no column %2; its values would be lost. "
                                          "Add the column there first.")
                               .arg(table, field.name()));
        columns.push_back({field.name(), kindOf(spec, field)});
    }
    return columns;
}

// The password table is passed over because a fresh target has a row in it; copy() empties it
// itself. The first filled table ends the check, so the message names one table even if several
// hold rows.
Outcome refuseFilledTarget(Connection& to)
{
    for (const TableSpec& spec : Schema::tables()) {
        const QString table = QLatin1String(spec.name);
        if (table == QLatin1String(ReplacedTable))
            continue;
        const Result<qint64> rows = TableRows::count(to, table);
        if (!rows.ok())
            return rows.error();
        if (rows.value() > 0)
            return refused(QStringLiteral("The target holds %1 rows in its table %2 already; a shop is copied only "
                                          "into a database whose customer, emp and monthly_expend tables are empty.")
                               .arg(rows.value())
                               .arg(table));
    }
    return {};
}

Outcome copyTable(Connection& from, Connection& to, const TableSpec& spec, const std::vector<Column>& columns,
                  qint64& copied, const ShopCopy::Progress& progress)
{
    const QString table = QLatin1String(spec.name);
    QStringList names;
    QStringList markers;
    // Names and markers grow in step, so marker i belongs to columns[i] and to row[i] when the
    // values are bound.
    for (const Column& column : columns) {
        names << to.dialect().quoted(column.name);
        markers << to.dialect().parameter(column.kind);
    }
    QSqlQuery insert(to.database());
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(to.dialect().quoted(table), names.join(QLatin1String(", ")),
                                 markers.join(QLatin1String(", ")))))
        return sqlFailure(insert.lastError());
    copied = 0;
    const Outcome read = TableRows::forEach(from, table, columns, [&](const std::vector<FieldValue>& row) -> Outcome {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // A value the target cannot keep exactly ends the copy before its row is inserted. The
            // dialect is given only the value, so table and column are added here.
            if (const Outcome exact = to.dialect().keepsExactly(row[i]); !exact.ok())
                return DataError{exact.error().number, QStringLiteral("The table %1, column %2: %3")
                                                           .arg(table, columns[i].name, exact.error().description)};
            insert.bindValue(int(i), ValueConversion::toParameter(row[i]));
        }
        if (!insert.exec())
            return sqlFailure(insert.lastError());
        if (++copied % RowsPerProgress == 0 && progress)
            progress(table, copied);
        return {};
    });
    if (!read.ok())
        return read;
    // Told even for an empty table, with 0; a table of exactly 2000 rows reports 2000 twice.
    if (progress)
        progress(table, copied);
    // The rows bring their own numbers, which do not move a sequence on the target. Left where it
    // was, it could hand the next new row a number already taken.
    for (const Column& column : columns) {
        if (column.kind != ColumnKind::Integer)
            continue;  // only whole numbers are numbered by a sequence
        const QString advance = to.dialect().advanceSequenceStatement(table, column.name);
        if (advance.isEmpty())
            continue;
        QSqlQuery query(to.database());
        if (!query.exec(advance))
            return sqlFailure(query.lastError());
    }
    return {};
}

// The catalogue's columns of the table, which every shop database has and
// both sides of a copy hold alike.
std::vector<Column> catalogueColumns(const TableSpec& spec)
{
    // With the kinds taken from the catalogue, both sides are read as the same kinds and their
    // checksums can be compared.
    std::vector<Column> columns;
    for (const ColumnSpec& column : spec.columns)
        columns.push_back({QLatin1String(column.name), column.kind});
    return columns;
}
}  // namespace

Result<QList<ShopCopy::TableSummary>> ShopCopy::copy(Connection& from, Connection& to, const Progress& progress)
{
    if (const Outcome empty = refuseFilledTarget(to); !empty.ok())
        return empty.error();
    // All tables are planned before the first write, so a column missing in the last one is
    // refused before the first is copied. A plan points into Schema::tables(), whose specs must
    // outlive this loop.
    QList<std::pair<const TableSpec*, std::vector<Column>>> plans;
    for (const TableSpec& spec : Schema::tables()) {
        const Result<std::vector<Column>> columns = sharedColumns(from, to, spec);
        if (!columns.ok())
            return columns.error();
        plans.append({&spec, columns.value()});
    }
    TransactionGuard transaction(to);
    if (!transaction.begun())
        return transaction.error();
    QList<TableSummary> copiedTables;
    for (const auto& [spec, columns] : plans) {
        const QString table = QLatin1String(spec->name);
        // Cleared inside the transaction, so that the target's first password and the source's
        // rows change places in one commit.
        if (table == QLatin1String(ReplacedTable)) {
            QSqlQuery clear(to.database());
            if (!clear.exec(QStringLiteral("delete from ") + to.dialect().quoted(table)))
                return sqlFailure(clear.lastError());
        }
        qint64 copied = 0;
        if (const Outcome done = copyTable(from, to, *spec, columns, copied, progress); !done.ok())
            return done.error();
        // The checksum stays 0 here; summarise() is what works it out.
        copiedTables.append({table, copied, 0});
    }
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    return copiedTables;
}

Result<QList<ShopCopy::TableSummary>> ShopCopy::summarise(Connection& connection)
{
    QList<TableSummary> summaries;
    for (const TableSpec& spec : Schema::tables()) {
        TableSummary summary{QLatin1String(spec.name), 0, 0};
        const Outcome read = TableRows::forEach(connection, summary.table, catalogueColumns(spec),
                                        [&](const std::vector<FieldValue>& row) -> Outcome {
                                            ++summary.rows;
                                            // Adding up the rows' checksums makes the total
                                            // independent of the row order, which two databases
                                            // need not share.
                                            summary.checksum += TableRows::checksum(row);
                                            return {};
                                        });
        if (!read.ok())
            return read.error();
        summaries.append(summary);
    }
    return summaries;
}

Outcome ShopCopy::verify(Connection& from, Connection& to)
{
    const Result<QList<TableSummary>> source = summarise(from);
    if (!source.ok())
        return source.error();
    const Result<QList<TableSummary>> target = summarise(to);
    if (!target.ok())
        return target.error();
    // Both lists follow Schema::tables(), so the same index means the same table.
    for (qsizetype i = 0; i < source.value().size(); ++i) {
        const TableSummary& a = source.value().at(i);
        const TableSummary& b = target.value().at(i);
        // The counts come first for the clearer message: 120 rows in the shop and 119 in the copy
        // give "holds 119 rows, the shop 120".
        if (a.rows != b.rows)
            return DataError{ErrorNumber::DatabaseFailure,
                             QStringLiteral("The copy of the table %1 holds %2 rows, the shop %3.")
                                 .arg(a.table)
                                 .arg(b.rows)
                                 .arg(a.rows)};
        if (a.checksum != b.checksum)
            return DataError{ErrorNumber::DatabaseFailure,
                             QStringLiteral("The copy of the table %1 holds other values than the shop.").arg(a.table)};
    }
    return {};
}
