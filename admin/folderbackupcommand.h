#pragma once

#include <QString>

#include <optional>

class Connection;

namespace Admin {
class CommandLine;

// backup FILE, or backup --to FOLDER --keep N: a dated backup of the shop
// (a checked copy of the embedded database, or the server's own dump) in a
// folder that keeps the newest N. Each good backup is recorded in the shop's
// database for check.
int backup(const CommandLine& line);

// --keep N as backup --to and schedule-backup take it: a whole number from
// 1 to 1000; none for anything else.
std::optional<int> keptBackups(const QString& value);
// The reason on standard error, then the command's usage; answers UsageError.
int refuseUsage(const QString& reason, const char* usage);
// The refusal of a --keep value that keptBackups does not take.
QString keepRefusal(const QString& value);

// check's line on the last good backup, with a warning when it is old.
void describeLastBackup(Connection& connection);
}  // namespace Admin
