/*
 * Tells whether the day book's tables are present and creates them by running schema steps. The
 * table names come from those same steps, and the check for an installed day book is simply that
 * none of them is missing.
 */
#include "daybookschema.h"

#include "connection.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList DayBookSchema::tables()
{
    return SchemaSteps::tablesOf(SchemaSteps::DayBook) + SchemaSteps::tablesOf(SchemaSteps::DayClose);
}

Result<QStringList> DayBookSchema::missingTables(Connection& connection)
{
    // Read afresh: another counter may have added them since this connection opened.
    const QStringList present = connection.database().tables();
    // A failed read of the catalogue must not pass for a database without tables, which would
    // report each one as missing.
    if (connection.database().lastError().isValid())
        return DataError{ErrorNumber::DatabaseFailure, connection.database().lastError().text()};
    QStringList missing;
    for (const QString& table : tables()) {
        // Case is ignored because engines differ in how they report the case of table names.
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    return missing;
}

Result<bool> DayBookSchema::isInstalled(Connection& connection)
{
    const Result<QStringList> missing = missingTables(connection);
    if (!missing.ok())
        return missing.error();
    return missing.value().isEmpty();
}

Outcome DayBookSchema::install(Connection& connection)
{
    TransactionGuard transaction(connection.database());
    if (!transaction.begun())
        return transaction.error();
    // The steps run in this order inside one transaction; a failing step returns before the
    // commit.
    for (int step : {SchemaSteps::DayBook, SchemaSteps::DayClose, SchemaSteps::PiecesAndMessages}) {
        if (const Outcome done = SchemaVersion::runStep(connection, step); !done.ok())
            return done;
    }
    return transaction.commit();
}

QString DayBookSchema::howToAdd()
{
    return QStringLiteral("This shop's database has no day book yet. To add it (the orders, employees and "
                          "expenditures stay as they are), run: kelmora-admin add-day-book");
}
