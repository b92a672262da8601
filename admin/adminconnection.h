#pragma once

#include "settings.h"

#include <QString>

class Connection;

namespace Admin {
// The connection settings, with another data source when --dsn names one.
ConnectionSettings settingsFor(const QString& dataSourceOption);

// Opens the data source, or says why not and what to do.
bool connectTo(Connection& connection, const ConnectionSettings& settings);
// Whether the open database's schema is one this tool knows; says why not.
bool knowsSchemaOf(Connection& connection, const QString& dataSourceName);
}  // namespace Admin
