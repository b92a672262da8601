#pragma once

#include "dataerror.h"
#include "embeddeddatabase.h"
#include "schema.h"

#include <QString>

#include <optional>

// The ODBC data sources that unixODBC knows, and the registration of a new
// one for the user. unixODBC reads the user's data sources from the file
// named by ODBCINI, else from .odbc.ini in the home directory of the user's
// passwd entry (not $HOME), and the system's from odbc.ini in the folder
// named by ODBCSYSINI, else /etc/odbc.ini. A user's section shadows a
// system section of the same name, and names are compared without regard to
// letter case or surrounding blanks.
//
// A new data source is appended to the user's file as a section of its own:
// nothing already in the file is rewritten, and a name that is registered
// anywhere is never registered again.
namespace DataSourceRegistry {
constexpr const char* PostgreSQLDriverName = "PostgreSQL Unicode";
constexpr int PostgreSQLDefaultPort = 5432;

QString userFilePath();
QString systemFilePath();

// The file that registers a data source of this name, the user's file first;
// empty when neither does.
QString definingFile(const QString& name);
bool exists(const QString& name);
// A failure to connect to the data source, with a line saying how to set it
// up when it is not registered; the failure as it is otherwise.
DataError withSetupAdvice(const DataError& failure, const QString& name);
// A value of that data source as unixODBC reads it: from the first section of
// the name in the defining file, the key in any letter case, without the
// blanks around it; empty when there is none.
QString value(const QString& name, const QString& key);
// The engine behind the data source, told by the name of its driver (the
// SQLite3 driver or psqlODBC); none for another driver or no data source.
std::optional<Engine> driverEngine(const QString& name);

// Registers the embedded database file through the SQLite3 ODBC driver (its
// name in the driver list, or the driver library's path).
Outcome registerSqlite(const QString& name, const QString& databaseFile,
                       const QString& driver = QLatin1String(EmbeddedDatabase::DriverName));

// Registers a database on a PostgreSQL server through psqlODBC. The user and
// password are not part of the data source: the program passes them from its
// settings on every connection.
Outcome registerPostgreSQL(const QString& name, const QString& host, int port, const QString& database,
                           const QString& driver = QLatin1String(PostgreSQLDriverName));
}  // namespace DataSourceRegistry
