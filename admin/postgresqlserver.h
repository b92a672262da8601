#pragma once

#include "dataerror.h"
#include "datasourceregistry.h"
#include "settings.h"

#include <QString>

class Connection;

// The database on a PostgreSQL server that setup-postgresql prepares before
// any data source names it, as the command's options give it.
struct PostgreSQLServer {
    QString host;
    int port = DataSourceRegistry::PostgreSQLDefaultPort;
    QString database;
    QString driver = QLatin1String(DataSourceRegistry::PostgreSQLDriverName);

    // Opens the database through the driver with the user and password of
    // the settings (their data source name is not used). The password goes
    // in as a value the driver cannot read as further attributes; a user name
    // that psqlODBC cannot take is refused.
    Outcome open(Connection& connection, const ConnectionSettings& credentials) const;
};
