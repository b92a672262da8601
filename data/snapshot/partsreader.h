#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;
class QSqlDatabase;

// Reads a table in parts on several connections of its own at once, as of
// one moment: where the engine shares a snapshot, the connections'
// transactions take one (SharedMoment); otherwise the engine's change
// counter, read before and after on a connection that holds no
// transaction, tells whether another connection committed meanwhile. The
// snapshot, the CSV export and the exact sums read their parts with it.
class PartsReader {
public:
    // Where the connections come from, and how the engine tells one moment.
    struct Source {
        QString connectionName;    // the open connection the reader's are cloned from
        QString streamingOptions;  // the dialect's, added to each one's connection text
        std::optional<Dialect::SharedSnapshot> sharedSnapshot;
        QString changeCounterStatement;  // empty: the engine keeps none

        static Source of(Connection& connection);
    };

    // What the parts were.
    enum class Moment {
        One,      // of one moment
        Changed,  // read, but another connection committed meanwhile: they may be of several
        Untold,   // not read: nothing would have told their moment
    };

    // Reads one part on one of the reader's connections, on its thread.
    using ReadPart = std::function<Outcome(std::size_t part, QSqlDatabase& database)>;

    PartsReader(Source source, int connections);

    // Reads parts 0 to parts - 1, each once, on as many connections as
    // asked and there are parts. Connection i begins with part i and then
    // takes the next part no connection has taken, so that the parts start
    // in their order. Without alongside, the calling thread is the first
    // connection's, and reads part 0 when that one opens; with it, every
    // connection has a thread of its own and the calling thread runs
    // alongside meanwhile, once every connection has opened (or could not)
    // and taken the moment (without it, each connection begins as soon as
    // it has).
    // The parts are read on the connections that open, down to one: a busy
    // server may refuse some (no free connection slots, a role's
    // connection limit). A connection that cannot open takes no part, and
    // its first part goes to the first connection free to take it, before
    // any part not yet begun. Where the engine shares a snapshot, the
    // first of the connections that opened exports it and every other one
    // that reads takes it; otherwise the change counter tells, as ever.
    // Only when no connection opens is the failure to open (the first
    // connection's) the result. A connection that opened but could not
    // take the moment, or a part that fails, ends the taking of parts; that
    // connection's failure, or else that of the first part in their order
    // that failed, is the result.
    Result<Moment> read(std::size_t parts, const ReadPart& readPart, const std::function<void()>& alongside = {}) const;

private:
    Source m_source;
    int m_connections;
};
