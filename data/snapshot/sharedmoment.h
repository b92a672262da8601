#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

class QSqlDatabase;

// The one snapshot that several connections reading one table share, where
// the engine can share one (Dialect::sharedSnapshot): the first connection's
// transaction offers it, each other one's transaction takes it, and the
// first keeps its transaction open until every other one has taken it (or
// given up), as the engine requires.
class SharedMoment {
public:
    // takers: the connections besides the first.
    explicit SharedMoment(std::size_t takers) : m_waiting(takers) {}

    // Begins the connection's transaction in the shared snapshot: the first
    // exports it, the others take it. Every path offers (the first) or
    // counts itself as having taken it (the others), so that no connection
    // waits for ever; each connection calls it, or giveUp, exactly once.
    Outcome join(QSqlDatabase& database, const Dialect::SharedSnapshot& shared, bool first);
    // For a connection that could not open.
    void giveUp(bool first) { first ? offer(std::nullopt) : taken(); }
    // The first connection, before it ends its transaction.
    void awaitTaken();

private:
    void offer(std::optional<QString> name);
    std::optional<QString> await();
    void taken();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_offered = false;
    std::optional<QString> m_name;
    std::size_t m_waiting;
};
