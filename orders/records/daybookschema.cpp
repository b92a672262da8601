#include "daybookschema.h"

#include "connection.h"
#include "schemasteps.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList DayBookSchema::tables()
{
    return SchemaSteps::tablesOf(SchemaSteps::DayBook);
}

Result<QStringList> DayBookSchema::missingTables(Connection& connection)
{
    // Read afresh: another counter may have added them since this connection opened.
    const QStringList present = connection.database().tables();
    if (connection.database().lastError().isValid())
        return DataError{ErrorNumber::DatabaseFailure, connection.database().lastError().text()};
    QStringList missing;
    for (const QString& table : tables()) {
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
    const QStringList statements = SchemaSteps::statements(SchemaSteps::DayBook, connection.dialect());
    TransactionGuard transaction(connection.database());
    if (!transaction.begun())
        return transaction.error();
    for (const QString& statement : statements) {
        QSqlQuery query(connection.database());
        if (!query.exec(statement))
            return DataError{ErrorNumber::DatabaseFailure, query.lastError().text()};
    }
    return transaction.commit();
}

QString DayBookSchema::howToAdd()
{
    return QStringLiteral("This shop's database has no day book yet. To add it (the orders, employees and "
                          "expenditures stay as they are), run: kelmora-admin add-day-book");
}
