#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// What a database server the shop works on allows its counters: how many
// connections (the server's own limit less those kept for its superusers,
// the role's and the database's limits) against what each counter holds,
// and whether it takes writes at all (a standby in recovery, or every
// transaction read-only by default), which would fail every save.
struct ServerCheckReport {
    QString server;  // "host:port" as the server itself answers
    int readingConnections = 0;
    int maxConnections = 0;
    int reservedConnections = 0;
    std::optional<int> roleLimit;      // none: any number
    std::optional<int> databaseLimit;  // none: any number
    QString role;
    int inUse = 0;
    bool inRecovery = false;
    bool readOnlyByDefault = false;

    // The connections a counter holds at most with its order screen open.
    int perCounter() const { return 1 + readingConnections; }
    // The most connections this role may hold on this database at once.
    int allowed() const;
    // Lines for the check: the server and its part, and the connections.
    QStringList lines() const;
    // A server that takes no writes; empty when it does.
    QStringList problems() const;
};

namespace ServerCheck {
// Nothing for a database that is a file here; the database is only read.
Result<std::optional<ServerCheckReport>> run(Connection& connection);
}  // namespace ServerCheck
