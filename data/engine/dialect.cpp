#include "dialect.h"

#include "embeddeddatabase.h"
#include "quotedtext.h"
#include "sqlfailure.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <limits>

namespace {
Result<QStringList> firstColumnOf(QSqlDatabase& database, const QString& statement, const QString& bound)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return sqlFailure(query.lastError());
    query.addBindValue(bound);
    if (!query.exec())
        return sqlFailure(query.lastError());
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Whether any row of a statement's result holds a text in the given column
// that the test accepts.
Result<bool> anyRowOf(QSqlDatabase& database, const QString& statement, const QVariantList& binds, int column,
                      const std::function<bool(const QString&)>& accepted)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return sqlFailure(query.lastError());
    for (const QVariant& bound : binds)
        query.addBindValue(bound);
    if (!query.exec())
        return sqlFailure(query.lastError());
    bool found = false;
    while (query.next())
        found = found || accepted(query.value(column).toString());
    return found;
}

// A column of the kind as both engines declare it, but for the two types
// they name differently.
QString commonType(ColumnKind kind, const char* real, const char* text)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Amount:
        return QStringLiteral("NUMERIC(19,4)");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Real:
        return QLatin1String(real);
    case ColumnKind::Text:
        break;
    }
    return QLatin1String(text);
}

// SQLite keeps a number with decimals as a double, read back as its quoted
// text (exactNumberColumn), which gives the same double again. The double
// nearest to an amount of four decimals below 2^39 is less than 2^-15 from
// it, so it rounds back to that amount: every such amount is kept exactly.
// A larger one is kept exactly when it has at most 15 digits in all (a double
// holds any 15 significant digits). Whole amounts are kept as 64-bit
// integers, and every whole part an Amount can hold has at most 15 digits.
// Amounts go in as text in C form, which the engine turns into its number.
constexpr int SqliteExactDigits = 15;
constexpr qint64 SqliteExactBelow = qint64(1) << 39;  // 549755813888

// SQLite's result code for a lock it could not get, which its ODBC driver
// gives as the native error number.
constexpr qint64 SqliteBusy = 5;

class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }

    const Capabilities& capabilities() const override
    {
        static const Capabilities capabilities{
            .returnsStoredRows = false,
            // SQLCancel also closes the statement, on the calling thread,
            // while the other one may still step through it.
            .cancelsRunningStatements = false,
            // A declared width is a hint only.
            .enforcesDeclaredWidths = false,
            .keepsAFileHere = true,
        };
        return capabilities;
    }

    const ReadPlan& readPlan() const override
    {
        static const ReadPlan plan{
            // With the step interface the driver reads one row at a time;
            // every column is then bound with its own C type, so computed
            // columns that come back as text do no harm.
            .streamingOptions = QStringLiteral("StepAPI=1"),
            .textsAsUtf8 = true,
            // A value of another type keeps its own (type affinity), and the
            // driver turns one it cannot convert into a Null or the number
            // it begins with.
            .columnsHoldAnyValue = true,
            // A connection of its own costs about a millisecond; a range of
            // this many rowids takes some ten.
            .rowPositionsPerStream = 16384,
            // The file is the computer's own: a range for each of its cores,
            // up to sixteen. Its driver spends four times the CPU on a row
            // that SQLite itself does (every value turned into a text and
            // copied), so that cores, not the disk, bound the read.
            .mostRangesAtOnce = 16,
            // Each range is a read transaction of its own, begun when its
            // statement starts; data_version tells whether anyone committed
            // between them.
            .changeCounterStatement = QStringLiteral("PRAGMA data_version"),
            .sharedSnapshot = std::nullopt,
        };
        return plan;
    }

    QString parameter(ColumnKind) const override { return QStringLiteral("?"); }

    // Amounts are NUMERIC(19,4); SQLite keeps one with decimals as a double
    // (keepsExactly).
    QString declaredType(ColumnKind kind) const override { return commonType(kind, "REAL", "VARCHAR(255)"); }
    // AUTOINCREMENT: a number once handed out, its row deleted, is not
    // handed out again.
    QString numberedKey() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString beginningsIndexed(const QString& quotedColumn) const override { return quotedColumn; }

    QString equalsOrBothNull(const QString& quotedColumn, ColumnKind kind) const override
    {
        // An amount written elsewhere may be any double: compare at four decimals.
        if (kind == ColumnKind::Amount)
            return QStringLiteral("round(%1, 4) IS round(?, 4)").arg(quotedColumn);
        return QStringLiteral("%1 IS ?").arg(quotedColumn);
    }

    // The write transaction holds the whole database against other writers
    // from its begin (beginWrite).
    QString lockForUpdate() const override { return {}; }
    QString holdAgainstNewRows(const QString&) const override { return {}; }

    // The driver's own transactions begin deferred: their first read takes a
    // snapshot, and when another connection commits before their first write
    // the write fails at once with "database is locked", no wait helping.
    // BEGIN IMMEDIATE takes the write lock first, waiting for it within the
    // busy timeout; a row read after it cannot change until COMMIT. The
    // driver stays in autocommit mode and passes the statements through.
    Outcome beginWrite(QSqlDatabase& database) const override
    {
        QSqlQuery query(database);
        if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return {};
        DataError error = sqlFailure(query.lastError());
        if (error.number == SqliteBusy)
            error.description += QStringLiteral(
                                     " Another counter kept the database busy for longer than %1 seconds. "
                                     "Nothing was stored; try again.")
                                     .arg(EmbeddedDatabase::BusyTimeoutMilliseconds / 1000);
        return error;
    }

    Outcome commitWrite(QSqlDatabase& database) const override
    {
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("COMMIT")))
            return sqlFailure(query.lastError());
        return {};
    }

    // After some failures (a full disk) SQLite has rolled back already.
    void rollbackWrite(QSqlDatabase& database) const override
    {
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("ROLLBACK")))
            return;
    }

    Result<qint64> lastInsertedRowId(QSqlDatabase& database) const override
    {
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("select last_insert_rowid()")) || !query.next())
            return sqlFailure(query.lastError());
        return query.value(0).toLongLong();
    }

    Outcome keepsExactly(const FieldValue& value) const override
    {
        if (value.kind() != ColumnKind::Amount || value.isNull())
            return {};
        const Amount amount = value.amountValue();
        const qint64 below = SqliteExactBelow * Amount::UnitsPerWhole;
        if (amount.significantDigits() <= SqliteExactDigits || (amount.units() > -below && amount.units() < below))
            return {};
        return DataError{ErrorNumber::Overflow,
                         QStringLiteral("The amount %1 has %2 digits; this database keeps an amount exactly below "
                                        "%3 with four decimals, and a larger one only up to %4 digits in all (for "
                                        "example 549755813887.9999 or 9999999999999.99). Nothing was stored.")
                             .arg(amount.toText())
                             .arg(amount.significantDigits())
                             .arg(SqliteExactBelow)
                             .arg(SqliteExactDigits)};
    }

    Result<QStringList> keyColumns(QSqlDatabase& database, const QString& table) const override
    {
        return firstColumnOf(database,
                             QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), table);
    }

    // rowid and its two other names, unless a column of the table takes the
    // name; a table made WITHOUT ROWID has none of them.
    QString engineRowIdColumn(QSqlDatabase& database, const QString& table,
                              const QStringList& columns) const override
    {
        for (const QString& alias : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
            if (columns.contains(alias, Qt::CaseInsensitive))
                continue;
            QSqlQuery probe(database);
            if (probe.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(alias, quoted(table))))
                return alias;
        }
        return {};
    }

    QString rowVersionColumn(QSqlDatabase&, const QString&) const override { return {}; }
    QString rowVersionEquals(const QString& column) const override { return column + QStringLiteral(" = ?"); }

    // Changes when another connection commits, never for this connection's
    // own commits.
    QString changeMarkStatement() const override { return QStringLiteral("PRAGMA data_version"); }

    // A rowid table is stored, and scanned, in rowid order. Each end is a
    // statement of its own: SQLite finds min or max at the end of the rowid
    // tree only when it is the query's one aggregate, and scans the whole
    // table for the two together.
    QString rowRangeStatement(const QString& table) const override
    {
        return QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(quoted(table));
    }

    QString rowRangeCondition(std::optional<qint64> first, std::optional<qint64> last) const override
    {
        QStringList parts;
        if (first)
            parts << QStringLiteral("rowid >= %1").arg(*first);
        if (last)
            parts << QStringLiteral("rowid <= %1").arg(*last);
        return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QLatin1String(" AND "));
    }

    QString lastRowInRange() const override { return QStringLiteral(" ORDER BY rowid DESC LIMIT 1"); }

    // A whole number is kept as an integer, and times 10000 it stays exact
    // (or turns into a double past the 64-bit range). A number with decimals
    // is a double: exact when it is the double nearest to its rounding at
    // four decimals and below 1e11, where the driver's 15 digits show it as
    // the program reads it. Every other value adds a half, which turns the
    // total into a double; sum() fails on a total past the 64-bit range.
    QString exactUnits(const QString& value) const override
    {
        return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN CASE WHEN abs(%1) < 100000000000 THEN %1 * 10000 END "
                              "WHEN 'real' THEN CASE WHEN abs(%1) < 1e11 AND %1 = round(%1 * 10000) / 10000.0 "
                              "THEN CAST(round(%1 * 10000) AS INTEGER) END END")
            .arg(value);
    }

    QString exactNumberColumn(const QString& quotedColumn) const override
    {
        return QStringLiteral("CASE WHEN typeof(%1) = 'real' THEN quote(%1) ELSE %1 END AS %1").arg(quotedColumn);
    }

    QString exactSumStatement(const QString& table, const std::vector<SummedAmount>& amounts,
                              const QString& condition) const override
    {
        QStringList sums;
        QStringList totals;
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const QString column = quoted(amounts[i].column);
            const QString name = QStringLiteral("s%1").arg(i);
            sums << QStringLiteral("sum(CASE typeof(%1) WHEN 'integer' THEN %1 * 10000 WHEN 'real' THEN "
                                   "CASE WHEN abs(%1) < 1e11 AND %1 = round(%1 * 10000) / 10000.0 "
                                   "THEN CAST(round(%1 * 10000) AS INTEGER) ELSE 0.5 END "
                                   "WHEN 'null' THEN %2 ELSE 0.5 END) AS %3")
                        .arg(column, amounts[i].nullCountsZero ? QLatin1String("0") : QLatin1String("0.5"), name);
            totals << QStringLiteral("typeof(%1) <> 'real', CAST(%1 AS TEXT)").arg(name);
        }
        return QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3 WHERE %4)")
            .arg(totals.join(QLatin1String(", ")), sums.join(QLatin1String(", ")), quoted(table), condition);
    }

    // A search of a range in an index; a scan of a whole index is no better
    // than one of the table.
    Result<bool> findsThroughIndex(QSqlDatabase& database, const QString& select,
                                   const QVariantList& binds) const override
    {
        return anyRowOf(database, QStringLiteral("EXPLAIN QUERY PLAN ") + select, binds, 3, [](const QString& step) {
            return step.startsWith(QLatin1String("SEARCH ")) && step.contains(QLatin1String(" INDEX "));
        });
    }

    // An INTEGER PRIMARY KEY takes the highest stored value plus one, and an
    // AUTOINCREMENT one keeps its counter up with every key stored.
    QString advanceSequenceStatement(const QString&, const QString&) const override { return {}; }

    QString insertFromColumnsStatement(const QString&, const std::vector<std::pair<QString, ColumnKind>>&) const override
    {
        return {};
    }
    QString columnValues(const std::vector<FieldValue>&) const override { return {}; }

    QString encryptionStatement() const override { return {}; }

    // A virtual table is a table without pages of its own (rootpage 0).
    QString actingObjectsStatement() const override
    {
        return QStringLiteral("SELECT CASE type WHEN 'table' THEN 'virtual table' ELSE type END, name, tbl_name "
                              "FROM sqlite_master WHERE type IN ('trigger', 'view') OR (type = 'table' AND rootpage = 0) "
                              "ORDER BY 1, 2");
    }

    // LIKE folds ASCII letters alone; instr() finds a character a third
    // faster than GLOB's class.
    QString holdsAsciiFoldedOrAnyOf(const QString& quotedColumn, const std::optional<QString>& characters) const override
    {
        QStringList any{QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(quotedColumn)};
        if (!characters)
            any << QStringLiteral("%1 GLOB '*[^ -~]*'").arg(quotedColumn);
        else
            for (const QChar character : *characters)
                any << QStringLiteral("instr(%1, '%2') > 0").arg(quotedColumn, character);
        return QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR ")));
    }

    // LIKE folds ASCII letters and so leaves the index unused; GLOB compares
    // as the index sorts, and a literal beginning serves as its range.
    QString beginsWith(const QString& quotedColumn) const override { return quotedColumn + QStringLiteral(" GLOB ?"); }
    QString beginsWithParameter(const QString& beginning) const override
    {
        QString pattern;
        for (const QChar c : beginning) {
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
                pattern += QLatin1Char('[') + c + QLatin1Char(']');
            else
                pattern += c;
        }
        return pattern + QLatin1Char('*');
    }

    // GLOB's range runs through an index of the column's own binary order.
    QString leadingIndexStatement(IndexUse use) const override
    {
        return QStringLiteral("SELECT 1 FROM pragma_index_list(?) l, pragma_index_xinfo(l.name) c "
                              "WHERE l.partial = 0 AND c.seqno = 0 AND lower(c.name) = lower(?)%1")
            .arg(use == IndexUse::Beginnings ? QStringLiteral(" AND c.coll = 'BINARY'") : QString());
    }
};

class PostgresDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    const Capabilities& capabilities() const override
    {
        static const Capabilities capabilities{
            .returnsStoredRows = true,
            // The driver sends the server a request to cancel, over a
            // connection of its own.
            .cancelsRunningStatements = true,
            .enforcesDeclaredWidths = true,
            .keepsAFileHere = false,
        };
        return capabilities;
    }

    const ReadPlan& readPlan() const override
    {
        static const ReadPlan plan{
            // A cursor on the server, fetched a block at a time.
            .streamingOptions = QStringLiteral("UseDeclareFetch=1;Fetch=2048"),
            .textsAsUtf8 = false,
            .columnsHoldAnyValue = false,
            // Pages of 8 KiB: a range of a megabyte or more is worth a
            // connection.
            .rowPositionsPerStream = 128,
            // Each range is a server process of its own, and the server
            // serves every counter: twelve read a million orders a fifth
            // faster than eight did, and sixteen hardly faster than twelve.
            .mostRangesAtOnce = 12,
            .changeCounterStatement = {},
            // Ranges read by statements of their own would each see the
            // table as of their own start, and a row that another counter
            // changes meanwhile moves to another page, where a later range
            // would read it a second time. Each range's transaction takes
            // the first one's snapshot, so all see the table as of that one
            // moment; a row version the snapshot sees stays on its page
            // while a transaction holds the snapshot.
            .sharedSnapshot =
                SharedSnapshot{QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL "
                                              "REPEATABLE READ, READ ONLY"),
                               QStringLiteral("SELECT pg_export_snapshot()"),
                               QStringLiteral("SET TRANSACTION SNAPSHOT '%1'")},
        };
        return plan;
    }

    QString declaredType(ColumnKind kind) const override { return commonType(kind, "DOUBLE PRECISION", "TEXT"); }
    QString numberedKey() const override { return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"); }
    QString beginningsIndexed(const QString& quotedColumn) const override
    {
        return quotedColumn + QStringLiteral(" text_pattern_ops");
    }

    QString parameter(ColumnKind kind) const override
    {
        switch (kind) {
        case ColumnKind::Amount:
            return QStringLiteral("CAST(? AS NUMERIC(19,4))");
        case ColumnKind::Date:
            return QStringLiteral("CAST(? AS DATE)");
        case ColumnKind::Integer:
            return QStringLiteral("CAST(? AS BIGINT)");
        case ColumnKind::Real:
            return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
        case ColumnKind::Text:
            break;
        }
        return QStringLiteral("CAST(? AS TEXT)");
    }

    QString equalsOrBothNull(const QString& quotedColumn, ColumnKind kind) const override
    {
        return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(quotedColumn, parameter(kind));
    }

    QString lockForUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    // SHARE ROW EXCLUSIVE conflicts with the inserts' ROW EXCLUSIVE and with
    // itself, and lets readers read.
    QString holdAgainstNewRows(const QString& quotedTable) const override
    {
        return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quotedTable);
    }

    // Each statement of a transaction at READ COMMITTED sees what is
    // committed when it starts; FOR UPDATE then holds the row. A row another
    // connection holds is waited for as long as SQLite waits for its lock,
    // not for ever: a counter that stopped halfway through its transaction
    // keeps no other counter's screen frozen.
    Outcome beginWrite(QSqlDatabase& database) const override
    {
        if (!database.transaction())
            return sqlFailure(database.lastError());
        QSqlQuery query(database);
        if (query.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(EmbeddedDatabase::BusyTimeoutMilliseconds)))
            return {};
        const DataError error = sqlFailure(query.lastError());
        database.rollback();
        return error;
    }

    Outcome commitWrite(QSqlDatabase& database) const override
    {
        if (database.commit())
            return {};
        return sqlFailure(database.lastError());
    }

    void rollbackWrite(QSqlDatabase& database) const override { database.rollback(); }

    Result<qint64> lastInsertedRowId(QSqlDatabase&) const override
    {
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("PostgreSQL keeps no row numbers.")};
    }

    // NUMERIC(19,4) holds every Amount exactly.
    Outcome keepsExactly(const FieldValue&) const override { return {}; }

    // The primary key first, else the unique index with the fewest columns
    // that never hold Null (no expressions, no partial indexes), its key
    // columns in their order.
    Result<QStringList> keyColumns(QSqlDatabase& database, const QString& table) const override
    {
        return firstColumnOf(
            database,
            QStringLiteral(
                "WITH candidate AS ("
                "  SELECT i.indrelid, i.indnkeyatts, CAST(i.indkey AS int2[]) AS keys FROM pg_index i"
                "  WHERE i.indrelid = to_regclass(CAST(? AS TEXT)) AND i.indisunique"
                "    AND i.indpred IS NULL AND i.indexprs IS NULL"
                "    AND (i.indisprimary OR NOT EXISTS ("
                "      SELECT 1 FROM unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord)"
                "      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                "      WHERE k.ord <= i.indnkeyatts AND NOT a.attnotnull))"
                "  ORDER BY i.indisprimary DESC, i.indnkeyatts, i.indexrelid LIMIT 1) "
                "SELECT a.attname FROM candidate c"
                "  CROSS JOIN LATERAL unnest(c.keys) WITH ORDINALITY AS k(attnum, ord)"
                "  JOIN pg_attribute a ON a.attrelid = c.indrelid AND a.attnum = k.attnum"
                "  WHERE k.ord <= c.indnkeyatts ORDER BY k.ord"),
            table);
    }

    // A row's ctid changes with every update: it identifies nothing for long.
    QString engineRowIdColumn(QSqlDatabase&, const QString&, const QStringList&) const override { return {}; }

    // Every table has one, and no column may take its name; a view or a
    // foreign table posing as the table may have none.
    QString rowVersionColumn(QSqlDatabase& database, const QString& table) const override
    {
        QSqlQuery probe(database);
        if (probe.exec(QStringLiteral("SELECT ctid FROM %1 LIMIT 0").arg(quoted(table))))
            return QStringLiteral("ctid");
        return {};
    }
    QString rowVersionEquals(const QString& column) const override
    {
        return column + QStringLiteral(" = CAST(? AS tid)");
    }

    // The snapshot of transactions as text: it changes when any transaction
    // that wrote ends, committed or not, the ones that end out of order
    // included (they leave the list of those in progress).
    QString changeMarkStatement() const override
    {
        return QStringLiteral("SELECT CAST(txid_current_snapshot() AS TEXT)");
    }

    // A sequential scan returns the rows in the order of their pages, and a
    // scan of a range of pages (by ctid) returns that range in the same order.
    QString rowRangeStatement(const QString& table) const override
    {
        return QStringLiteral("SELECT 0, pg_relation_size(%1) / current_setting('block_size')::bigint")
            .arg(QuotedText::textLiteral(quoted(table)));
    }

    QString rowRangeCondition(std::optional<qint64> first, std::optional<qint64> last) const override
    {
        QStringList parts;
        if (first)
            parts << QStringLiteral("ctid >= '(%1,0)'::tid").arg(*first);
        if (last)
            parts << QStringLiteral("ctid < '(%1,0)'::tid").arg(*last + 1);
        return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QLatin1String(" AND "));
    }

    QString lastRowInRange() const override { return QStringLiteral(" ORDER BY ctid DESC LIMIT 1"); }

    // NUMERIC adds exactly. scale() takes only numbers of exact types and
    // fails the statement on a double or a text, which the program then
    // adds itself, as it does a column of more than four decimals.
    QString exactUnits(const QString& value) const override
    {
        return QStringLiteral("CASE WHEN scale(%1) <= 4 AND abs(%1) < 100000000000 THEN CAST(%1 * 10000 AS BIGINT) END")
            .arg(value);
    }

    // psqlODBC hands a double over as the server prints it: the shortest
    // text that reads back as the same double.
    QString exactNumberColumn(const QString& quotedColumn) const override { return quotedColumn; }

    QString exactSumStatement(const QString& table, const std::vector<SummedAmount>& amounts,
                              const QString& condition) const override
    {
        QStringList totals;
        for (const SummedAmount& amount : amounts) {
            const QString column = quoted(amount.column);
            const QString fitting = QStringLiteral("coalesce(max(scale(%1)), 0) <= 4").arg(column);
            const QString exact =
                amount.nullCountsZero ? fitting : QStringLiteral("count(*) = count(%1) AND %2").arg(column, fitting);
            totals << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END, CAST(CAST(sum(%2) * 10000 AS BIGINT) AS TEXT)")
                          .arg(exact, column);
        }
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(totals.join(QLatin1String(", ")), quoted(table), condition);
    }

    Result<bool> findsThroughIndex(QSqlDatabase& database, const QString& select,
                                   const QVariantList& binds) const override
    {
        return anyRowOf(database, QStringLiteral("EXPLAIN ") + select, binds, 0,
                        [](const QString& step) { return step.contains(QLatin1String("Index")); });
    }

    // ILIKE and lower() follow the database's locale (a Turkish one folds
    // "I" to a dotless i); under the C collation lower() folds the ASCII
    // letters alone, and costs a tenth of translate().
    QString holdsAsciiFoldedOrAnyOf(const QString& quotedColumn, const std::optional<QString>& characters) const override
    {
        const QString folded = QStringLiteral("lower(CAST(%1 AS TEXT) COLLATE \"C\") LIKE ? ESCAPE '\\'").arg(quotedColumn);
        if (characters && characters->isEmpty())
            return QStringLiteral("(%1)").arg(folded);
        return QStringLiteral("(%1 OR CAST(%2 AS TEXT) ~ '[%3]')")
            .arg(folded, quotedColumn, characters.value_or(QStringLiteral("^ -~")));
    }

    // An index with text_pattern_ops serves LIKE with a literal beginning
    // whatever the database's collation.
    QString beginsWith(const QString& quotedColumn) const override
    {
        return quotedColumn + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    QString beginsWithParameter(const QString& beginning) const override
    {
        return likeLiteral(beginning) + QLatin1Char('%');
    }

    QString encryptionStatement() const override
    {
        return QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    }

    // Only a pattern operator class serves LIKE's beginnings whatever the
    // database's collation (beginningsIndexed).
    QString leadingIndexStatement(IndexUse use) const override
    {
        return QStringLiteral(
                   "SELECT 1 FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid"
                   "  JOIN pg_namespace n ON n.oid = t.relnamespace"
                   "  JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0]"
                   "  WHERE n.nspname = ANY (current_schemas(false)) AND lower(t.relname) = lower(?)"
                   "  AND lower(a.attname) = lower(?) AND i.indpred IS NULL AND i.indisvalid%1")
            .arg(use == IndexUse::Beginnings
                     ? QStringLiteral(" AND EXISTS (SELECT 1 FROM pg_opclass o WHERE o.oid = i.indclass[0]"
                                      " AND o.opcname IN ('text_pattern_ops', 'varchar_pattern_ops', 'bpchar_pattern_ops'))")
                     : QString());
    }

    // In the schemas of the search path, where the shop's tables are found;
    // pg_rules leaves out the rule that makes each view.
    QString actingObjectsStatement() const override
    {
        return QStringLiteral(
            "SELECT 'trigger', t.tgname, c.relname FROM pg_trigger t"
            "  JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
            "  WHERE NOT t.tgisinternal AND n.nspname = ANY (current_schemas(false)) "
            "UNION ALL SELECT 'rule', r.rulename, r.tablename FROM pg_rules r"
            "  WHERE r.schemaname = ANY (current_schemas(false)) "
            "UNION ALL SELECT CASE c.relkind WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view'"
            "  ELSE 'foreign table' END, c.relname, c.relname FROM pg_class c"
            "  WHERE c.relkind IN ('v', 'm', 'f') AND c.oid = to_regclass(quote_ident(c.relname)) "
            "ORDER BY 1, 2");
    }

    // pg_get_serial_sequence reads its first argument as a (quoted) table
    // name and its second literally; setval of no sequence is Null.
    QString advanceSequenceStatement(const QString& table, const QString& column) const override
    {
        return QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), coalesce(max(%3), 0) + 1, false) FROM %4")
            .arg(QuotedText::textLiteral(quoted(table)), QuotedText::textLiteral(column), quoted(column), quoted(table));
    }

    // Each array is cast to the type of the values' kind, and each value is
    // then assigned to its column as a single row's parameter would be.
    QString insertFromColumnsStatement(const QString& table,
                                       const std::vector<std::pair<QString, ColumnKind>>& columns) const override
    {
        QStringList names;
        QStringList arrays;
        for (const auto& [name, kind] : columns) {
            names << quoted(name);
            arrays << QStringLiteral("CAST(? AS %1[])").arg(QLatin1String(arrayElementType(kind)));
        }
        return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
            .arg(quoted(table), names.join(QLatin1String(", ")), arrays.join(QLatin1String(", ")));
    }

    // The server's array literal: {1,NULL,"a \"b\""}. Every text is quoted
    // (a text "NULL" stays a text), with its quotes and backslashes escaped.
    QString columnValues(const std::vector<FieldValue>& values) const override
    {
        QString array;
        array.reserve(qsizetype(values.size()) * 12 + 2);
        array += QLatin1Char('{');
        bool first = true;
        for (const FieldValue& value : values) {
            if (!first)
                array += QLatin1Char(',');
            first = false;
            if (value.isNull() && !value.isUnreadable()) {
                array += QLatin1String("NULL");
                continue;
            }
            switch (value.isUnreadable() ? ColumnKind::Text : value.kind()) {
            case ColumnKind::Integer:
                array += QString::number(value.integerValue());
                break;
            case ColumnKind::Amount:
                array += value.amountValue().toText();
                break;
            case ColumnKind::Date:
                array += value.dateValue().toString(Qt::ISODate);
                break;
            case ColumnKind::Real:
                // 17 digits read back as the same double.
                array += QString::number(value.realValue(), 'g', 17);
                break;
            case ColumnKind::Text:
                array += QLatin1Char('"');
                for (const QChar c : value.textValue()) {
                    if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                        array += QLatin1Char('\\');
                    array += c;
                }
                array += QLatin1Char('"');
                break;
            }
        }
        array += QLatin1Char('}');
        return array;
    }

    static const char* arrayElementType(ColumnKind kind)
    {
        switch (kind) {
        case ColumnKind::Integer:
            return "bigint";
        case ColumnKind::Amount:
            return "numeric";
        case ColumnKind::Date:
            return "date";
        case ColumnKind::Real:
            return "double precision";
        case ColumnKind::Text:
            break;
        }
        return "text";
    }
};
}  // namespace

std::unique_ptr<Dialect> Dialect::forEngine(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<Dialect> Dialect::forDatabase(const QSqlDatabase& database)
{
    const bool postgres = database.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    return forEngine(postgres ? Engine::PostgreSQL : Engine::SQLite);
}

QString Dialect::quoted(const QString& identifier) const
{
    return QuotedText::sqlName(identifier);
}

QString Dialect::likeLiteral(const QString& text)
{
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

QString Dialect::holdsParameter(const QString& part) const
{
    return QLatin1Char('%') + likeLiteral(part) + QLatin1Char('%');
}

QString Dialect::equals(const QString& quotedColumn, ColumnKind kind) const
{
    return quotedColumn + QStringLiteral(" = ") + parameter(kind);
}

QString Dialect::dateLiteral(const QDate& date) const
{
    return QStringLiteral("{d '%1'}").arg(date.toString(Qt::ISODate));
}
