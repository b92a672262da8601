#pragma once

#include "dataerror.h"
#include "settings.h"

#include <QString>

struct ShopStore;

// A backup of a server's shop database made by the server's own dump tool
// (pg_dump, custom format), readable by its owner only from the moment it
// exists, and read back by pg_restore before it takes its name. The role's
// password reaches the tools in their own environment, never on a command
// line that other users of the computer can see.
namespace ServerDump {
struct Made {
    int tablesWithData = 0;  // tables whose rows pg_restore lists in the dump
};

// Dumps the store's database into the new file; an entry of that name is
// never replaced.
Result<Made> write(const ShopStore& store, const ConnectionSettings& settings, const QString& target);
}  // namespace ServerDump
