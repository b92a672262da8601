#include "trialnumbering.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {
constexpr qint64 LargestNumber = std::numeric_limits<qint64>::max();

Result<QVariant> valueOf(QSqlQuery& query)
{
    if (!query.exec())
        return sqlFailure(query.lastError());
    if (!query.next())
        return query.lastError().isValid() ? Result<QVariant>(sqlFailure(query.lastError())) : QVariant();
    return query.value(0);
}

// The rollback puts sqlite_sequence back, and BEGIN IMMEDIATE already holds
// every other connection's store off.
class SqliteTrialNumbering final : public TrialNumbering {
public:
    Result<std::optional<QList<Kept>>> hold(Connection&, const QString&, const QList<ColumnFacts>&) const override
    {
        return std::optional<QList<Kept>>(QList<Kept>());
    }

    Outcome setBack(Connection&, const QList<Kept>&) const override { return {}; }

    // A row number goes up to the largest 64-bit number; an AUTOINCREMENT
    // table never goes below its counter, which may stand above every row.
    // The numbers left are worked out by SQLite and read as text, which the
    // driver hands over exactly.
    Result<std::optional<qint64>> numbersLeft(Connection& connection, const QString& table,
                                              const ColumnFacts& column) const override
    {
        if (column.numbering.isEmpty())
            return std::optional<qint64>();
        QSqlQuery byRows(connection.database());
        byRows.prepare(QStringLiteral("SELECT CAST(9223372036854775807 - max(%1) AS TEXT) FROM %2")
                           .arg(connection.dialect().quoted(column.name), connection.dialect().quoted(table)));
        const Result<QVariant> rowsLeave = valueOf(byRows);
        if (!rowsLeave.ok())
            return rowsLeave.error();
        qint64 left = rowsLeave.value().isNull() ? LargestNumber : rowsLeave.value().toString().toLongLong();
        QSqlQuery kept(connection.database());
        kept.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
        const Result<QVariant> keepsCounters = valueOf(kept);
        if (!keepsCounters.ok())
            return keepsCounters.error();
        if (keepsCounters.value().toLongLong() > 0) {
            QSqlQuery counter(connection.database());
            counter.prepare(QStringLiteral("SELECT CAST(9223372036854775807 - max(seq) AS TEXT) FROM sqlite_sequence "
                                           "WHERE name = ?"));
            counter.addBindValue(table);
            const Result<QVariant> counterLeaves = valueOf(counter);
            if (!counterLeaves.ok())
                return counterLeaves.error();
            if (!counterLeaves.value().isNull())
                left = std::min(left, counterLeaves.value().toString().toLongLong());
        }
        return std::optional<qint64>(std::max<qint64>(left, 0));
    }
};

class PostgresTrialNumbering final : public TrialNumbering {
public:
    // SHARE ROW EXCLUSIVE lets the screens read but no other connection
    // insert, so that nobody draws from the table's sequences until the
    // trial has set them back; a wait for it ends at the write transaction's
    // lock timeout. A sequence that some other table's default also draws
    // from is not held by this.
    Result<std::optional<QList<Kept>>> hold(Connection& connection, const QString& table,
                                            const QList<ColumnFacts>& columns) const override
    {
        QSqlQuery lock(connection.database());
        if (!lock.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(connection.dialect().quoted(table))))
            return sqlFailure(lock.lastError());
        const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(connection.dialect());
        QList<Kept> kept;
        for (const ColumnFacts& column : columns) {
            if (column.sequence.isEmpty())
                continue;
            QSqlQuery mayUpdate(connection.database());
            mayUpdate.prepare(QStringLiteral("SELECT has_sequence_privilege(CAST(? AS TEXT), 'UPDATE')"));
            mayUpdate.addBindValue(column.sequence);
            const Result<QVariant> may = valueOf(mayUpdate);
            if (!may.ok())
                return may.error();
            if (!may.value().toBool())
                return std::optional<QList<Kept>>();
            const Result<qint64> next = catalogue->nextNumber(connection, column.sequence);
            if (!next.ok())
                return next.error();
            kept.append({column.sequence, next.value()});
        }
        return std::optional<QList<Kept>>(kept);
    }

    Outcome setBack(Connection& connection, const QList<Kept>& kept) const override
    {
        const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(connection.dialect());
        for (const Kept& sequence : kept) {
            const Result<qint64> next = catalogue->nextNumber(connection, sequence.sequence);
            if (!next.ok())
                return next.error();
            if (next.value() == sequence.next)
                continue;
            QSqlQuery set(connection.database());
            set.prepare(QStringLiteral("SELECT setval(CAST(CAST(? AS TEXT) AS regclass), ?, false)"));
            set.addBindValue(sequence.sequence);
            set.addBindValue(sequence.next);
            if (const Result<QVariant> done = valueOf(set); !done.ok())
                return done.error();
        }
        return {};
    }

    Result<std::optional<qint64>> numbersLeft(Connection& connection, const QString&,
                                              const ColumnFacts& column) const override
    {
        if (column.sequence.isEmpty())
            return std::optional<qint64>();
        // Worked out by the server, where the sequence's last value may be
        // its largest.
        QSqlQuery left(connection.database());
        left.prepare(QStringLiteral("SELECT (p.seqmax - s.last_value) / p.seqincrement + 1 - CAST(s.is_called AS INT) "
                                    "FROM %1 s, pg_sequence p WHERE p.seqrelid = to_regclass(CAST(? AS TEXT))")
                         .arg(column.sequence));
        left.addBindValue(column.sequence);
        const Result<QVariant> numbers = valueOf(left);
        if (!numbers.ok())
            return numbers.error();
        return std::optional<qint64>(std::max<qint64>(numbers.value().toLongLong(), 0));
    }
};
}  // namespace

std::unique_ptr<TrialNumbering> TrialNumbering::of(const Dialect& dialect)
{
    if (dialect.engine() == Engine::PostgreSQL)
        return std::make_unique<PostgresTrialNumbering>();
    return std::make_unique<SqliteTrialNumbering>();
}
