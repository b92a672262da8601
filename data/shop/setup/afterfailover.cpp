/*
 * Moves the sequences behind a PostgreSQL schema's numbered columns past the numbers already in
 * use, plus a margin the caller chooses. advance() first turns away other engines and a server
 * still in recovery, then lists the columns that own a sequence and sets each sequence in turn. It
 * returns the next number for each column. PostgreSQL does not roll setval back, so sequences set
 * before a failure stay advanced.
 */
#include "afterfailover.h"

#include "connection.h"
#include "dialect.h"
#include "quotedtext.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// The table and column are bare catalog names and need quoting in a statement; the sequence comes
// from pg_get_serial_sequence already quoted and with its schema.
struct Numbered {
    QString table;
    QString column;
    QString sequence;
};

// Takes ordinary and partitioned tables of the current schema, without system or dropped columns.
// quote_ident is needed because pg_get_serial_sequence parses its first argument as an identifier,
// but takes the column name literally.
Result<std::vector<Numbered>> numberedColumns(Connection& connection)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT c.relname, a.attname, pg_get_serial_sequence(quote_ident(c.relname), a.attname) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.relkind IN ('r', 'p') AND c.relnamespace = current_schema()::regnamespace "
            "AND a.attnum > 0 AND NOT a.attisdropped "
            "AND pg_get_serial_sequence(quote_ident(c.relname), a.attname) IS NOT NULL ORDER BY 1, 2")))
        return sqlFailure(query.lastError());
    std::vector<Numbered> columns;
    while (query.next())
        columns.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return columns;
}

// The receipt numbers the day book and the numbers' own table still know,
// where the shop has them.
QStringList receiptNumbersKnown(Connection& connection)
{
    QStringList known;
    const std::pair<const char*, const char*> tables[] = {
        {"receipt_issued", "highest"}, {"payment", "receipt_no"}, {"order_status", "receipt_no"}};
    // to_regclass gives NULL for a missing table instead of an error. Such a table must be left
    // out, since naming it would make the whole setval statement fail.
    for (const auto& [table, column] : tables) {
        QSqlQuery exists(connection.database());
        exists.prepare(QStringLiteral("SELECT to_regclass(quote_ident(?)) IS NOT NULL"));
        exists.addBindValue(QLatin1String(table));
        if (exists.exec() && exists.next() && exists.value(0).toBool())
            known << QStringLiteral("(SELECT max(%1) FROM %2)").arg(QLatin1String(column), QLatin1String(table));
    }
    return known;
}
}  // namespace

Result<std::vector<AfterFailover::Advanced>> AfterFailover::advance(Connection& connection, qint64 skip)
{
    if (connection.engine() != Engine::PostgreSQL)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("Only a PostgreSQL server has a standby to fail over to.")};
    QSqlQuery recovery(connection.database());
    if (!recovery.exec(QStringLiteral("SELECT pg_is_in_recovery()")) || !recovery.next())
        return sqlFailure(recovery.lastError());
    if (recovery.value(0).toBool())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("This server is a standby (read-only): promote it first "
                                        "(pg_ctl promote, or SELECT pg_promote()).")};
    const Result<std::vector<Numbered>> columns = numberedColumns(connection);
    if (!columns.ok())
        return columns.error();
    const Dialect& dialect = connection.dialect();
    std::vector<Advanced> advanced;
    for (const Numbered& numbered : columns.value()) {
        // The sequence may lag behind the rows, or be ahead of them when rows were deleted, so
        // both count. In an empty table max() is NULL, which GREATEST ignores.
        QStringList used{QStringLiteral("(SELECT last_value FROM %1)").arg(numbered.sequence),
                         QStringLiteral("(SELECT max(%1) FROM %2)")
                             .arg(dialect.quoted(numbered.column), dialect.quoted(numbered.table))};
        // Receipt numbers also stand in other tables, where the highest may be above the one in
        // customer.
        if (numbered.table == QLatin1String("customer") && numbered.column == QLatin1String("receipt_no"))
            used += receiptNumbersKnown(connection);
        // With last_value 120, a highest row of 118 and a skip of 100, the sequence is set to 220
        // and 221 is returned. A second run starts from 220 and skips again, to 320. A negative
        // skip counts as 0, so a sequence is not moved back.
        QSqlQuery set(connection.database());
        // setval(…, n, true): the next row gets n + 1.
        if (!set.exec(QStringLiteral("SELECT setval(%1, GREATEST(%2) + %3, true) + 1")
                          .arg(QuotedText::textLiteral(numbered.sequence), used.join(QLatin1String(", ")))
                          .arg(std::max<qint64>(skip, 0)))
            || !set.next())
            return sqlFailure(set.lastError());
        advanced.push_back({numbered.table, numbered.column, set.value(0).toLongLong()});
    }
    return advanced;
}
