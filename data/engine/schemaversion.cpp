/*
 * Reads and writes the schema version a database records, and runs the schema steps that bring an
 * older one up to date. The reading calls go through hasVersionTable() first, so a database
 * without the table gives an empty answer rather than an error. upgrade() runs runStep() for each
 * step still due and then writeVersion(), all in one transaction, so steps and version become
 * permanent together. Failures come back as values, and the first one ends the work.
 */
#include "schemaversion.h"

#include "connection.h"
#include "dialect.h"
#include "schemasteps.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {
Result<bool> hasVersionTable(Connection& connection)
{
    // Read afresh: another counter may have made it since this connection opened.
    // The database's last error may be an earlier statement's (a listing
    // that succeeds does not clear it), so it says nothing here.
    const QStringList present = connection.database().tables();
    // Case is ignored, so a table listed in another case than Table's still counts as present.
    return present.contains(QLatin1String(SchemaVersion::Table), Qt::CaseInsensitive);
}

Outcome run(Connection& connection, const QString& statement)
{
    QSqlQuery query(connection.database());
    if (!query.exec(statement))
        return sqlFailure(query.lastError());
    return {};
}

// The table with its one row, inside the caller's transaction.
Outcome writeVersion(Connection& connection, int version)
{
    // The CREATE below has no IF NOT EXISTS, so it may run only when the table is absent.
    const Result<bool> present = hasVersionTable(connection);
    if (!present.ok())
        return present.error();
    const QString table = connection.dialect().quoted(QLatin1String(SchemaVersion::Table));
    if (!present.value()) {
        if (const Outcome made = run(connection, QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(table));
            !made.ok())
            return made;
    }
    // Emptying the table before the insert leaves one row whatever it held. The caller's
    // transaction keeps other connections from seeing the table between the two.
    if (const Outcome cleared = run(connection, QStringLiteral("DELETE FROM %1").arg(table)); !cleared.ok())
        return cleared;
    return run(connection, QStringLiteral("INSERT INTO %1 (version) VALUES (%2)").arg(table).arg(version));
}
}  // namespace

Result<std::optional<int>> SchemaVersion::recorded(Connection& connection)
{
    const Result<bool> present = hasVersionTable(connection);
    if (!present.ok())
        return present.error();
    if (!present.value())
        return std::optional<int>();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // max() gives one row even over an empty table, so a missing row is a failure, while a null
    // value means that no version is recorded.
    if (!query.exec(QStringLiteral("SELECT max(version) FROM %1").arg(connection.dialect().quoted(QLatin1String(Table))))
        || !query.next())
        return sqlFailure(query.lastError());
    if (query.value(0).isNull())
        return std::optional<int>();
    return std::optional<int>(query.value(0).toInt());
}

DataError SchemaVersion::newerThanProgram(int version)
{
    return DataError{ErrorNumber::DatabaseFailure,
                     QStringLiteral("This shop's database has schema version %1, which a newer Kelmora DB made; this "
                                    "one knows the versions up to %2. Use the newer Kelmora DB; nothing was changed.")
                         .arg(version)
                         .arg(SchemaSteps::Latest)};
}

Outcome SchemaVersion::refuseNewer(Connection& connection)
{
    const Result<std::optional<int>> version = recorded(connection);
    if (!version.ok())
        return version.error();
    // An empty optional is tested before it is read, so a database without a version passes. With
    // Latest at 7, a recorded 7 passes and 8 is refused.
    if (version.value() && *version.value() > SchemaSteps::Latest)
        return newerThanProgram(*version.value());
    return {};
}

// With `after` at 5, the five tables of steps 6 and 7 are looked for; with 0, every table is. Only
// tables are compared: a missing column or index does not show here.
Result<QStringList> SchemaVersion::missingTables(Connection& connection, int after)
{
    // Read afresh: another counter may have added some since this connection opened.
    // The database's last error may be an earlier statement's (a listing
    // that succeeds does not clear it), so it says nothing here.
    const QStringList present = connection.database().tables();
    QStringList missing;
    for (const QString& table : SchemaSteps::tablesAfter(after)) {
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    return missing;
}

// Columns come before statements because a statement may use them: step 6 adds payment.day, and
// its first statement makes an index on it.
Outcome SchemaVersion::runStep(Connection& connection, int step)
{
    for (const SchemaSteps::AddedColumn& added : SchemaSteps::addedColumns(step)) {
        // Read afresh: the table's columns as the database has them now.
        const QSqlRecord columns = connection.database().record(added.table);
        if (connection.database().lastError().isValid())
            return sqlFailure(connection.database().lastError());
        // Adding a column that exists would fail, so skipping it lets a step complete a table that
        // has some of its columns.
        if (columns.contains(added.column))
            continue;
        const Dialect& dialect = connection.dialect();
        // The names are quoted, but the declaration goes in as it stands, being SQL itself, such
        // as VARCHAR(20) for the rack column.
        if (const Outcome done = run(connection, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                                     .arg(dialect.quoted(added.table), dialect.quoted(added.column),
                                                          added.declaration));
            !done.ok())
            return done;
    }
    for (const QString& statement : SchemaSteps::statements(step, connection.dialect())) {
        if (const Outcome done = run(connection, statement); !done.ok())
            return done;
    }
    return {};
}

Outcome SchemaVersion::upgrade(Connection& connection, int from)
{
    // Without this test a database at 8 would run no step and have its record lowered to 7.
    if (from > SchemaSteps::Latest)
        return newerThanProgram(from);
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    // From 5, steps 6 and 7 run; from 7, none does and the version is just written again. From 0,
    // step 1 makes the shop's tables without IF NOT EXISTS, so they must not exist yet.
    for (int step = from + 1; step <= SchemaSteps::Latest; ++step) {
        if (const Outcome done = runStep(connection, step); !done.ok())
            return done;
    }
    if (const Outcome written = writeVersion(connection, SchemaSteps::Latest); !written.ok())
        return written;
    return transaction.commit();
}

// Neither runs nor checks a step: the caller answers for the database holding them. The
// transaction keeps writeVersion()'s delete and insert together.
Outcome SchemaVersion::record(Connection& connection, int version)
{
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    if (const Outcome written = writeVersion(connection, version); !written.ok())
        return written;
    return transaction.commit();
}
