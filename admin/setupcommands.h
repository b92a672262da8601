#pragma once

namespace Admin {
class CommandLine;

// The first shop password, when the operator chooses it.
constexpr const char* InitialPasswordVariable = "KELMORA_INITIAL_PASSWORD";
// The password setup-postgresql connects with, instead of the settings' one.
constexpr const char* ConnectionPasswordVariable = "KELMORA_DB_PASSWORD";

// setup [--database FILE] [--driver NAME]: the embedded SQLite database with
// its first password, the data source and the settings file, each made only
// when it is missing.
int setupEmbedded(const CommandLine& line);
// setup-postgresql --host HOST [--port PORT] --database NAME [--user USER]
// [--driver NAME]: the shop's tables on a PostgreSQL server, its data source
// and the settings file, for shops with several counters.
int setupPostgreSQL(const CommandLine& line);
}  // namespace Admin
