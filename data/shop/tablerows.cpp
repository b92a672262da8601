/*
 * Reads whole tables as typed rows, passes them one at a time to a callback, and offers a row
 * count and a checksum for comparing rows. forEach and forEachOnItself differ only in the
 * connection they read on; both end in readRows, which builds the select and lets OdbcBlockReader
 * fetch in blocks. An error from the callback stops the reading and is returned.
 */
#include "tablerows.h"

#include "connection.h"
#include "dialect.h"
#include "odbcblockreader.h"
#include "sqlfailure.h"
#include "streamingconnection.h"
#include "valueconversion.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {
// Read a block of rows per fetch into typed columns (OdbcBlockReader), each
// value as the row-by-row reading through the driver gives it, and handed on
// a row at a time.
Outcome readRows(QSqlDatabase& database, const Dialect& dialect, const QString& table,
                 const std::vector<TableRows::Column>& columns,
                 const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    QStringList names;
    QHash<QString, ColumnKind> kinds;
    for (const TableRows::Column& column : columns) {
        names << dialect.quoted(column.name);
        // Keyed in lower case, because the driver may report a column's name in another case than
        // the caller wrote it. A name not found keeps the driver's kind.
        kinds.insert(column.name.toLower(), column.kind);
    }
    const QString statement = QStringLiteral("select %1 from %2").arg(names.join(QLatin1String(", ")), dialect.quoted(table));
    OdbcBlockReader::Options options;
    options.kindOf = [&kinds](const QString& name, ColumnKind driverKind) {
        return kinds.value(name.toLower(), driverKind);
    };
    options.utf8 = dialect.readPlan().textsAsUtf8;
    // Unreadable values arrive marked instead of ending the read, so that takeBlock can name the
    // table, row and column in its error.
    options.keepUnreadable = true;
    options.numbersAndDatesAsText = dialect.readPlan().columnsHoldAnyValue;
    // One vector serves all rows: take gets a reference whose contents the next row replaces, so
    // it must copy what it wants to keep.
    std::vector<FieldValue> row;
    row.reserve(columns.size());
    qint64 number = 0;
    // A text wider than the block's buffer starts the read again from its
    // first row: the rows handed on before are not handed on twice.
    qint64 handedOn = 0;
    const OdbcBlockReader::BlockDone takeBlock = [&](OdbcBlockReader::Stores& stores) -> Outcome {
        const std::size_t rows = stores.empty() ? 0 : stores.front().size();
        for (std::size_t at = 0; at < rows; ++at) {
            // number counts rows within the current pass, handedOn those take has accepted. If the
            // read starts again after 100 accepted rows, number returns to 0, rows 1 to 100 are
            // skipped and row 101 is the next handed on.
            if (++number <= handedOn)
                continue;
            row.clear();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                FieldValue value = stores[i].value(at);
                if (value.isUnreadable()) {
                    // The driver's reading of the stored text says why.
                    const Result<FieldValue> read = ValueConversion::fromDriver(value.textValue(), columns[i].kind);
                    return DataError{ErrorNumber::TypeMismatch,
                                     QStringLiteral("The table %1, row %2, column %3 holds a value that does not read "
                                                    "as its kind: %4")
                                         .arg(table)
                                         .arg(number)
                                         .arg(columns[i].name,
                                              read.ok() ? value.textValue() : read.error().description)};
                }
                row.push_back(std::move(value));
            }
            if (const Outcome taken = take(row); !taken.ok())
                return taken;
            handedOn = number;
        }
        // Emptied for the next block, since the loop above starts at the stores' first row each
        // time.
        for (ColumnStore& store : stores)
            store.truncate(0);
        return {};
    };
    // The statement is run from a callback so that a restarted read can run it again; the last
    // callback sets the row number back for the new pass.
    return OdbcBlockReader::stream(
        database, [&](QSqlQuery& query) {
            return query.exec(statement) ? Outcome() : Outcome(sqlFailure(query.lastError()));
        },
        options, takeBlock, [&number] { number = 0; });
}
}  // namespace

Result<qint64> TableRows::count(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
}

Outcome TableRows::forEach(Connection& connection, const QString& table, const std::vector<Column>& columns,
                           const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    // A local object, so the streaming connection lasts for the whole read and no longer.
    StreamingConnection streaming(connection.database().connectionName(), connection.dialect().readPlan().streamingOptions);
    if (const Outcome opened = streaming.opened(); !opened.ok())
        return opened;
    return readRows(streaming.database(), connection.dialect(), table, columns, take);
}

// Reads on the caller's own connection, and so also sees rows which that connection has written
// but not yet committed.
Outcome TableRows::forEachOnItself(Connection& connection, const QString& table, const std::vector<Column>& columns,
                                   const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    return readRows(connection.database(), connection.dialect(), table, columns, take);
}

quint64 TableRows::checksum(const std::vector<FieldValue>& row)
{
    QString text;
    for (const FieldValue& value : row) {
        // Null and empty text must differ: null adds U+0001 before the separator, an empty text
        // only the separator.
        text += value.isNull() ? QStringLiteral("\x01") : value.toTextOrEmpty();
        // The separator keeps the column borders in the sum: "ab","c" and "a","bc" would otherwise
        // both be "abc".
        text += QChar(0x1f);
    }
    // The length is in bytes, two for each QChar. The fixed seed 0 gives equal rows equal sums,
    // whichever table they come from.
    return qHashBits(text.constData(), std::size_t(text.size()) * sizeof(QChar), 0);
}
