#include "daybookschema.h"

#include "connection.h"
#include "transactionguard.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// The scripts are compiled into this static library; its resource
// initialiser is not linked in unless something refers to it.
static void loadDayBookResource()
{
    Q_INIT_RESOURCE(daybook);
}

namespace {
QStringList statementsOf(Engine engine)
{
    loadDayBookResource();
    QFile file(engine == Engine::PostgreSQL ? QStringLiteral(":/kelmora/daybook/daybook-postgresql.sql")
                                            : QStringLiteral(":/kelmora/daybook/daybook-sqlite.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Schema::statementsOf(QString::fromUtf8(file.readAll()));
}
}  // namespace

QStringList DayBookSchema::tables()
{
    return {QLatin1String(StatusTable), QLatin1String(PaymentTable)};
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
    const QStringList statements = statementsOf(connection.engine());
    if (statements.isEmpty())
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The day book's schema script is missing.")};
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
