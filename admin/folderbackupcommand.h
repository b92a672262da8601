#pragma once

#include <QString>

class Connection;

namespace Admin {
class CommandLine;

// backup FILE, or backup --to FOLDER --keep N: a dated backup of the shop
// (a checked copy of the embedded database, or the server's own dump) in a
// folder that keeps the newest N. Each good backup is recorded in the shop's
// database for check.
int backup(const CommandLine& line);

// check's line on the last good backup, with a warning when it is old.
void describeLastBackup(Connection& connection);
}  // namespace Admin
