#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

class QSqlDatabase;

// The one snapshot that several connections reading one table share, where
// the engine can share one (Dialect::ReadPlan::sharedSnapshot): the first connection's
// transaction offers it, each other one's transaction takes it, and the
// first keeps its transaction open until every other one has taken it (or
// given up), as the engine requires.
class SharedMoment {
public:
    // One connection's part in a moment, for as long as it lives: made, it
    // joins (or gives up, when its connection did not open); gone, the first
    // waits until every other one has taken the snapshot, and the
    // transaction, which only read, is rolled back. Without a moment it
    // does nothing.
    class Part {
    public:
        Part(SharedMoment* moment, QSqlDatabase& database, bool opened,
             const std::optional<Dialect::SharedSnapshot>& shared, bool first);
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // The join's failure; fine without a moment or an open connection.
        const Outcome& joined() const { return m_joined; }

    private:
        SharedMoment* m_moment;
        QSqlDatabase& m_database;
        bool m_opened;
        bool m_first;
        Outcome m_joined;
    };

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
