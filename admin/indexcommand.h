#pragma once

#include "dataerror.h"

class Connection;

namespace Admin {
class CommandLine;

// add-indexes [--dsn NAME]: makes the indexes the program's reads use on the
// shop's tables where the database lacks them (a shop made elsewhere),
// changing no table; run again, it changes nothing.
int addIndexes(const CommandLine& line);

// The check's warnings on those indexes, one for each that is missing;
// none when every one is there. Missing ones keep nothing from working.
Outcome describeIndexes(Connection& connection);
}  // namespace Admin
