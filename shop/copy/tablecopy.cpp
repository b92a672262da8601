/*
 * Copies one table, named by the caller, between two databases and checks the copy. It uses no
 * catalogue: columnsOf() takes the names from the source and the kinds from the target, and such a
 * list serves both the insert in copy() and the checksums in verify(). copy() refuses a target
 * table that has rows and writes inside one transaction; verify() is a separate call for after it.
 */
#include "tablecopy.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "tablerows.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>
#include <vector>

namespace {
using Column = TableRows::Column;

DataError refused(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

// The source's columns, each with the kind the target keeps it as.
Result<std::vector<Column>> columnsOf(Connection& from, Connection& to, const QString& table)
{
    const Result<QSqlRecord> source = TableRows::describe(from, table);
    if (!source.ok())
        return source.error();
    const Result<QSqlRecord> target = TableRows::describe(to, table);
    if (!target.ok())
        return target.error();
    std::vector<Column> columns;
    for (int i = 0; i < source.value().count(); ++i) {
        const QString name = source.value().fieldName(i);
        // The two sides may hold their columns in different orders, so the place is looked up by
        // name rather than taken from i; -1 means the target has no such column.
        const int place = target.value().indexOf(name);
        if (place < 0)
            return refused(QStringLiteral("The table %1 of the target has no column %2; its values would be lost. "
                                          "Add the column there first.")
                               .arg(table, name));
        columns.push_back({name, ValueConversion::kindOfDriverType(target.value().field(place).metaType())});
    }
    return columns;
}

// verify() must pass the same columns for both sides, or equal rows could give different
// checksums.
Result<TableCopy::Summary> summaryOf(Connection& connection, const QString& table, const std::vector<Column>& columns)
{
    TableCopy::Summary summary;
    const Outcome read = TableRows::forEach(connection, table, columns, [&](const std::vector<FieldValue>& row) -> Outcome {
        ++summary.rows;
        summary.checksum += TableRows::checksum(row);
        return {};
    });
    if (!read.ok())
        return read.error();
    return summary;
}
}  // namespace

// Returns the number of rows written; a table that is empty in the source gives 0 and still
// commits.
Result<qint64> TableCopy::copy(Connection& from, Connection& to, const QString& table)
{
    const Result<std::vector<Column>> columns = columnsOf(from, to, table);
    if (!columns.ok())
        return columns.error();
    // Old rows would mix with the copied ones and upset verify(): 5 old and 100 copied rows make
    // 105 against the source's 100.
    const Result<qint64> rows = TableRows::count(to, table);
    if (!rows.ok())
        return rows.error();
    if (rows.value() > 0)
        return refused(QStringLiteral("The target holds %1 rows in its table %2 already.").arg(rows.value()).arg(table));

    QStringList names;
    QStringList markers;
    for (const Column& column : columns.value()) {
        names << to.dialect().quoted(column.name);
        markers << to.dialect().parameter(column.kind);
    }
    // Begun after the checks, so a refusal opens no transaction. The guard has to stay in scope
    // until commit(), and the error returns in between leave without committing.
    TransactionGuard transaction(to);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery insert(to.database());
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(to.dialect().quoted(table), names.join(QLatin1String(", ")),
                                 markers.join(QLatin1String(", ")))))
        return sqlFailure(insert.lastError());
    qint64 copied = 0;
    const Outcome read = TableRows::forEach(from, table, columns.value(), [&](const std::vector<FieldValue>& row) -> Outcome {
        // The position i is shared by the value, its column and its marker, because all three
        // follow the list from columnsOf().
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (const Outcome exact = to.dialect().keepsExactly(row[i]); !exact.ok())
                return exact;
            insert.bindValue(int(i), ValueConversion::toParameter(row[i]));
        }
        if (!insert.exec())
            return sqlFailure(insert.lastError());
        ++copied;
        return {};
    });
    if (!read.ok())
        return read.error();
    // The keys were inserted as given. If rows 1 to 40 arrive while the target's sequence still
    // stands at its start, the next new row could be given a key that exists.
    for (const Column& column : columns.value()) {
        if (column.kind != ColumnKind::Integer)
            continue;
        const QString advance = to.dialect().advanceSequenceStatement(table, column.name);
        QSqlQuery query(to.database());
        // An empty statement means there is nothing to advance, and the left side of the test then
        // keeps it from being executed.
        if (!advance.isEmpty() && !query.exec(advance))
            return sqlFailure(query.lastError());
    }
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    return copied;
}

Result<TableCopy::Summary> TableCopy::verify(Connection& from, Connection& to, const QString& table)
{
    // Worked out afresh, so verify() can be called without a copy() before it; a column the target
    // lacks ends as a refusal here, not as a mismatch.
    const Result<std::vector<Column>> columns = columnsOf(from, to, table);
    if (!columns.ok())
        return columns.error();
    const Result<Summary> source = summaryOf(from, table, columns.value());
    if (!source.ok())
        return source.error();
    const Result<Summary> target = summaryOf(to, table, columns.value());
    if (!target.ok())
        return target.error();
    if (source.value().rows != target.value().rows)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The copy of the table %1 holds %2 rows, the shop %3.")
                                                           .arg(table)
                                                           .arg(target.value().rows)
                                                           .arg(source.value().rows)};
    // One changed value leaves the count as it was, so the checksum is what can show it.
    if (source.value().checksum != target.value().checksum)
        return DataError{ErrorNumber::DatabaseFailure,
                         QStringLiteral("The copy of the table %1 holds other values than the shop.").arg(table)};
    return source.value();
}
