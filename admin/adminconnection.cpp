/*
 * Turns the settings and an optional --dsn into an open connection whose schema this tool knows.
 * Each refusal is printed here, so a caller that gets false only has to return its failure status.
 */
#include "adminconnection.h"

#include "adminoutput.h"
#include "connection.h"
#include "datasourceregistry.h"
#include "schemaversion.h"

namespace Admin {
ConnectionSettings settingsFor(const QString& dataSourceOption)
{
    ConnectionSettings settings = AppSettings::connection();
    // Only the data source's name is replaced; every other setting stays as stored. An empty
    // option counts as not given.
    if (!dataSourceOption.isEmpty())
        settings.dataSourceName = dataSourceOption;
    return settings;
}

bool connectTo(Connection& connection, const ConnectionSettings& settings)
{
    const QString name = settings.dataSourceName;
    if (!DataSourceRegistry::exists(name)) {
        fail(QStringLiteral("there is no data source %1 on this computer; kelmora-admin setup registers it.").arg(name));
        return false;
    }
    if (const Outcome opened = connection.open(settings); !opened.ok()) {
        const DataError& error = opened.error();
        fail(QStringLiteral("the data source %1 does not connect: %2")
                 .arg(name, error.headline.isEmpty() ? error.description
                                                     : error.headline + QLatin1Char(' ') + error.description));
        return false;
    }
    // The version can only be read over an open connection, so it comes last. On false from here
    // the caller's connection has already been opened, and nothing in this function closes it.
    return knowsSchemaOf(connection, name);
}

bool knowsSchemaOf(Connection& connection, const QString& dataSourceName)
{
    if (const Outcome known = SchemaVersion::refuseNewer(connection); !known.ok()) {
        fail(QStringLiteral("the database of %1 is not for this kelmora-admin: %2")
                 .arg(dataSourceName, known.error().description));
        return false;
    }
    return true;
}
}  // namespace Admin
