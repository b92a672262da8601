#pragma once

#include "dataerror.h"
#include "schema.h"

#include <QString>

#include <optional>

// The ODBC data sources that unixODBC knows. unixODBC reads the user's data sources from the file
// named by ODBCINI, else from .odbc.ini in the home directory of the user's
// passwd entry (not $HOME), and the system's from odbc.ini in the folder
// named by ODBCSYSINI, else /etc/odbc.ini. A user's section shadows a
// system section of the same name, and names are compared without regard to
// letter case or surrounding blanks. Registering a new one is the set-up's
// (DataSourceRegistration).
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
// Where the data source keeps the shop: in a file on this computer (its
// "Database" is the file's path), on a server (its "Servername", "Port" and
// "Database"), or none the program knows.
enum class Keeping { File, Server, Unknown };
Keeping keeping(const QString& name);
}  // namespace DataSourceRegistry
