#include "dialect.h"

#include "dialectparts.h"
#include "embeddeddatabase.h"
#include "sqlfailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using DialectParts::anyRowOf;
using DialectParts::commonType;
using DialectParts::firstColumnOf;

namespace {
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
}  // namespace

std::unique_ptr<Dialect> DialectParts::sqlite()
{
    return std::make_unique<SqliteDialect>();
}
