#include "partsreader.h"

#include "connection.h"
#include "sharedmoment.h"
#include "sqlfailure.h"
#include "streamingconnection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// The engine's change counter, read on a connection that holds no
// transaction between two readings: another connection's commit in
// between changes it.
Result<qint64> changeCounter(StreamingConnection& connection, const QString& statement)
{
    if (const Outcome opened = connection.opened(); !opened.ok())
        return opened.error();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next())
        return sqlFailure(query.lastError());
    const qint64 counter = query.value(0).toLongLong();
    // Ends the statement, and with it the read transaction.
    query.finish();
    return counter;
}

// Where the connections wait, with alongside, until every one of them has
// opened and taken the moment, or one could not: alongside waits for the
// parts in their order, and would wait for ever for one that no connection
// takes once another has failed.
class StartLine {
public:
    StartLine(std::size_t connections, bool waits) : m_waiting(connections), m_waits(waits) {}

    // Whether the connection may read: it is ready and, where the line
    // waits, so is every other one.
    bool arrive(const Outcome& ready)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!ready.ok() && !m_failure)
                m_failure = ready.error();
            --m_waiting;
        }
        m_changed.notify_all();
        return m_waits ? everyoneReady() : ready.ok();
    }

    bool everyoneReady()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting == 0; });
        return !m_failure;
    }

    std::optional<DataError> failure()
    {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_waiting;
    bool m_waits;
    std::optional<DataError> m_failure;
};
}  // namespace

PartsReader::Source PartsReader::Source::of(Connection& connection)
{
    const Dialect::ReadPlan& plan = connection.dialect().readPlan();
    return {connection.database().connectionName(), plan.streamingOptions, plan.sharedSnapshot,
            plan.changeCounterStatement};
}

PartsReader::PartsReader(Source source, int connections)
    : m_source(std::move(source)), m_connections(std::max(connections, 1))
{
}

Result<PartsReader::Moment> PartsReader::read(std::size_t parts, const ReadPart& readPart,
                                              const std::function<void()>& alongside) const
{
    const bool shared = m_source.sharedSnapshot.has_value() && parts > 1;
    const bool counted = parts > 1 && !shared;
    std::optional<StreamingConnection> counterConnection;
    std::optional<Result<qint64>> before;
    if (counted) {
        if (m_source.changeCounterStatement.isEmpty())
            return Moment::Untold;
        counterConnection.emplace(m_source.connectionName, QString());
        before.emplace(changeCounter(*counterConnection, m_source.changeCounterStatement));
        if (!before->ok())
            return Moment::Untold;
    }

    const std::size_t connections = std::clamp<std::size_t>(std::size_t(m_connections), 1, std::max<std::size_t>(parts, 1));
    // Where the engine shares a snapshot, each connection's transaction
    // takes the first one's before it reads a part; even one connection
    // that reads several parts one after another needs the transaction.
    std::optional<SharedMoment> moment;
    if (shared)
        moment.emplace(connections - 1);
    StartLine startLine(connections, bool(alongside));
    std::vector<std::optional<Outcome>> outcomes(parts);
    std::atomic<std::size_t> nextPart{connections};
    std::atomic<bool> stopped{false};

    const auto readOn = [&](std::size_t index) {
        StreamingConnection connection(m_source.connectionName, m_source.streamingOptions);
        const SharedMoment::Part part(moment ? &*moment : nullptr, connection.database(), connection.opened().ok(),
                                      m_source.sharedSnapshot, index == 0);
        const Outcome ready = !connection.opened().ok() ? connection.opened() : part.joined();
        if (!startLine.arrive(ready)) {
            stopped = true;
            return;
        }
        for (std::size_t next = index; next < parts && !stopped; next = nextPart++) {
            outcomes[next] = readPart(next, connection.database());
            if (!outcomes[next]->ok())
                stopped = true;
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = alongside ? 0 : 1; i < connections; ++i)
        threads.emplace_back(readOn, i);
    if (!alongside)
        readOn(0);
    else if (startLine.everyoneReady())
        alongside();
    for (std::thread& thread : threads)
        thread.join();

    if (const std::optional<DataError> failure = startLine.failure())
        return *failure;
    for (const std::optional<Outcome>& outcome : outcomes) {
        if (outcome && !outcome->ok())
            return outcome->error();
    }
    if (counted) {
        const Result<qint64> after = changeCounter(*counterConnection, m_source.changeCounterStatement);
        if (!after.ok() || after.value() != before->value())
            return Moment::Changed;
    }
    return Moment::One;
}
