#pragma once

namespace Admin {
class CommandLine;

// check [--dsn NAME]: whether the data source's database serves the program.
int check(const CommandLine& line);
// widen-password [--dsn NAME] [--yes]: widens a password column too narrow
// for the hash, after asking.
int widenPassword(const CommandLine& line);
}  // namespace Admin
