/*
 * Builds an empty shop database on the PostgreSQL server, first through psql and then through the
 * program's own connection; each step needs the one before it, and a reported failure ends the
 * process.
 */
#include "benchservershop.h"

#include "connection.h"
#include "datasourceregistration.h"
#include "shopsetup.h"

ConnectionSettings Bench::freshServerShop(const PgServer& server, const QString& database, const QString& dataSource)
{
    const Client admin = server.psql(server.database);
    // Sent apart from the CREATE, as PostgreSQL refuses either inside a transaction block.
    admin.ms(1, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    admin.ms(1, QStringLiteral("CREATE DATABASE %1").arg(database));
    if (const Outcome registered = DataSourceRegistration::registerPostgreSQL(dataSource, server.host, server.port, database);
        !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    const ConnectionSettings settings{dataSource, server.user, server.password};
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    if (const Outcome installed = ShopSetup::installTables(connection.database()); !installed.ok())
        fail(QStringLiteral("schema"), installed.error());
    return settings;
}
