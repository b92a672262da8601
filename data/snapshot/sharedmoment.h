#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

class QSqlDatabase;

// The one snapshot that several connections reading one table share, where
// the engine can share one (Dialect::ReadPlan::sharedSnapshot): the leading
// connection's transaction offers it, each other one's transaction takes it,
// and the leader keeps its transaction open until every other one has taken
// it (or given up), as the engine requires.
class SharedMoment {
public:
    // One connection's part in a moment, for as long as it lives: made, it
    // joins (or gives up, when its connection did not open); gone, the
    // leader waits until every other one has taken the snapshot, and the
    // transaction, which only read, is rolled back. Without a moment it
    // does nothing.
    class Part {
    public:
        Part(SharedMoment* moment, QSqlDatabase& database, bool opened,
             const std::optional<Dialect::SharedSnapshot>& shared, bool leads);
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // The join's failure; fine without a moment or an open connection.
        const Outcome& joined() const { return m_joined; }

    private:
        SharedMoment* m_moment;
        QSqlDatabase& m_database;
        bool m_opened;
        bool m_leads;
        Outcome m_joined;
    };

    // connections: all of them, the leader's among them, whether they open
    // or not.
    explicit SharedMoment(std::size_t connections) : m_waiting(connections) {}

    // Begins the connection's transaction in the shared snapshot: the
    // leader, one of the connections that opened, exports it; the others
    // take it. Every path offers (the leader) or counts itself as having
    // taken it (the others), so that no connection waits for ever; each
    // connection calls it, or giveUp, exactly once.
    Outcome join(QSqlDatabase& database, const Dialect::SharedSnapshot& shared, bool leads);
    // For a connection that could not open: it never leads, and takes no
    // snapshot.
    void giveUp() { taken(); }
    // The leader, before it ends its transaction.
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
