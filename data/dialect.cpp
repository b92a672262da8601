#include "dialect.h"

#include "sqlfailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <limits>

namespace {
// Amounts go in as text in C form, which each engine turns into its number.
class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }

    QString parameter(ColumnKind) const override { return QStringLiteral("?"); }

    QString equalsOrBothNull(const QString& quotedColumn, ColumnKind kind) const override
    {
        // SQLite keeps amounts as REAL: compare them at their four decimals.
        if (kind == ColumnKind::Amount)
            return QStringLiteral("round(%1, 4) IS round(?, 4)").arg(quotedColumn);
        return QStringLiteral("%1 IS ?").arg(quotedColumn);
    }

    QString insertReturning(const QString&) const override { return {}; }

    Result<qint64> lastInsertedKey(QSqlDatabase& database) const override
    {
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("select last_insert_rowid()")) || !query.next())
            return sqlFailure(query.lastError());
        return query.value(0).toLongLong();
    }

    // With the step interface the driver reads one row at a time; every
    // column is then bound with its own C type, so computed columns that
    // come back as text do no harm.
    QString streamingOptions() const override { return QStringLiteral("StepAPI=1"); }
    bool textsAsUtf8() const override { return true; }

    // A rowid table is stored, and scanned, in rowid order.
    QString rowRangeStatement(const QString& table) const override
    {
        return QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(quoted(table));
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

    // Measured: parallel ranges on several connections read slower than one
    // stream, the driver's and the library's allocations contending across
    // threads; so a table is split only when asked for.
    qint64 rowPositionsPerStream() const override { return std::numeric_limits<qint64>::max(); }
};

class PostgresDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }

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

    QString insertReturning(const QString& keyColumn) const override
    {
        return QStringLiteral(" RETURNING ") + quoted(keyColumn);
    }

    Result<qint64> lastInsertedKey(QSqlDatabase&) const override
    {
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The new row's key was not returned.")};
    }

    // A cursor on the server, fetched a block at a time.
    QString streamingOptions() const override { return QStringLiteral("UseDeclareFetch=1;Fetch=2048"); }
    bool textsAsUtf8() const override { return false; }

    // A sequential scan returns the rows in the order of their pages, and a
    // scan of a range of pages (by ctid) returns that range in the same order.
    QString rowRangeStatement(const QString& table) const override
    {
        QString literal = quoted(table);
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral("SELECT 0, pg_relation_size('%1') / current_setting('block_size')::bigint").arg(literal);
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

    // A page holds some tens of rows.
    qint64 rowPositionsPerStream() const override { return 512; }
};
}  // namespace

std::unique_ptr<Dialect> Dialect::forEngine(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

QString Dialect::quoted(const QString& identifier) const
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Dialect::dateLiteral(const QDate& date) const
{
    return QStringLiteral("{d '%1'}").arg(date.toString(Qt::ISODate));
}
