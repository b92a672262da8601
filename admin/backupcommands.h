#pragma once

namespace Admin {
class CommandLine;

// backup FILE [--overwrite]: a checked copy of the embedded database, made
// while the program may be open; for a server, the pg_dump command.
int backupDatabase(const CommandLine& line);
// restore FILE [--yes]: a checked backup in place of the embedded database,
// which must not be open anywhere, once the operator has read what the
// database holds that the backup does not and confirmed on a terminal (or
// given --yes); the replaced one is kept beside it.
int restoreDatabase(const CommandLine& line);
}  // namespace Admin
