#pragma once

#include "dataerror.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"

#include <QString>
#include <QStringList>

// A new data source for the user, appended to the user's file as a section of
// its own: nothing already in the file is rewritten, and a name that is
// registered anywhere is never registered again.
namespace DataSourceRegistration {
// Registers the embedded database file through the SQLite3 ODBC driver (its
// name in the driver list, or the driver library's path).
Outcome registerSqlite(const QString& name, const QString& databaseFile,
                       const QString& driver = QLatin1String(EmbeddedDatabase::DriverName));
// Refuses, as registerSqlite would, a database file or driver that the
// user's file cannot hold as a value (a line break, a blank at either end),
// so that the set-up refuses it before it makes anything.
Outcome checkSqliteValues(const QString& databaseFile, const QString& driver);

// Registers a database on a PostgreSQL server through psqlODBC. The user and
// password are not part of the data source: the program passes them from its
// settings on every connection. The connection is encrypted as sslMode says
// (libpq's modes); by default "prefer" for this computer and "require" for
// any other host.
Outcome registerPostgreSQL(const QString& name, const QString& host, int port, const QString& database,
                           const QString& driver = QLatin1String(DataSourceRegistry::PostgreSQLDriverName),
                           const QString& sslMode = {});
// The encryption a server on that host gets when none is chosen.
QString defaultSslMode(const QString& host);
// The modes registerPostgreSQL takes, libpq's: disable, allow, prefer,
// require, verify-ca and verify-full.
QStringList sslModes();
}  // namespace DataSourceRegistration
