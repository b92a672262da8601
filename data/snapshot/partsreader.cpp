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
#include <set>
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

// Which of the connections opened, as each says, and so which parts each
// reads: an open connection begins with the part of its own number, and the
// part of one that could not open goes, before any part not yet begun, to
// the first open connection free to take it. A busy server may refuse some
// of the connections asked for; the ones it gave read every part.
class PartDealer {
public:
    PartDealer(std::size_t connections, std::size_t parts)
        : m_opened(connections), m_unsaid(connections), m_parts(parts), m_next(connections)
    {
    }

    // Each connection once, as soon as it knows whether it opened.
    void said(std::size_t connection, const Outcome& opened)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_opened[connection] = opened.ok();
            --m_unsaid;
            if (!opened.ok()) {
                if (!m_openingFailure || connection < m_openingFailure->first)
                    m_openingFailure.emplace(connection, opened.error());
                if (connection < m_parts)
                    m_givenBack.insert(connection);
            }
        }
        m_changed.notify_all();
    }

    // Whether the open connection is the first of those that opened; known
    // once every one before it has said.
    bool leads(std::size_t connection)
    {
        std::unique_lock lock(m_mutex);
        bool earlierOpened = false;
        m_changed.wait(lock, [&] {
            const auto before = m_opened.begin() + std::ptrdiff_t(connection);
            earlierOpened = std::any_of(m_opened.begin(), before, [](const std::optional<bool>& o) { return o == true; });
            return earlierOpened || std::all_of(m_opened.begin(), before, [](const std::optional<bool>& o) { return o.has_value(); });
        });
        return !earlierOpened;
    }

    // The open connection's first part: its own.
    std::optional<std::size_t> own(std::size_t connection)
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped || connection >= m_parts ? std::nullopt : std::optional(connection);
    }

    // The next part for a connection that has read one: a part given back,
    // or else the next that no connection has begun; it waits while a
    // connection that has not yet said might give one back.
    std::optional<std::size_t> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || !m_givenBack.empty() || m_next < m_parts || m_unsaid == 0; });
        if (m_stopped)
            return std::nullopt;
        if (!m_givenBack.empty())
            return m_givenBack.extract(m_givenBack.begin()).value();
        if (m_next < m_parts)
            return m_next++;
        return std::nullopt;
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

    // The failure of the first connection in their order, once none opened.
    std::optional<DataError> noneOpened()
    {
        const std::lock_guard lock(m_mutex);
        if (std::any_of(m_opened.begin(), m_opened.end(), [](const std::optional<bool>& o) { return o == true; }))
            return std::nullopt;
        return m_openingFailure ? std::optional(m_openingFailure->second) : std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<bool>> m_opened;
    std::size_t m_unsaid;
    std::size_t m_parts;
    std::size_t m_next;
    std::set<std::size_t> m_givenBack;
    bool m_stopped = false;
    std::optional<std::pair<std::size_t, DataError>> m_openingFailure;
};

// Where the connections wait, with alongside, until every one of them has
// said whether it opened and the open ones have taken the moment, or one of
// those could not: alongside waits for the parts in their order, and would
// wait for ever for one that no connection takes once another has failed,
// or for a part given back after the others had gone on past it.
class StartLine {
public:
    StartLine(std::size_t connections, bool waits) : m_waiting(connections), m_waits(waits) {}

    // Whether the connection may read: it is ready (nothing: it did not
    // open, and reads nothing) and, where the line waits, so is every
    // other open one.
    bool arrive(const std::optional<Outcome>& ready)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (ready && !ready->ok() && !m_failure)
                m_failure = ready->error();
            if (ready && ready->ok())
                m_readers = true;
            --m_waiting;
        }
        m_changed.notify_all();
        if (!ready)
            return false;
        return m_waits ? everyoneReady() : ready->ok();
    }

    // Whether the parts are read: every open connection is ready, and
    // there is one.
    bool everyoneReady()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting == 0; });
        return !m_failure && m_readers;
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
    bool m_readers = false;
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
    // takes the leader's before it reads a part; even one connection
    // that reads several parts one after another needs the transaction.
    std::optional<SharedMoment> moment;
    if (shared)
        moment.emplace(connections);
    PartDealer dealer(connections, parts);
    StartLine startLine(connections, bool(alongside));
    std::vector<std::optional<Outcome>> outcomes(parts);

    const auto readOn = [&](std::size_t index) {
        StreamingConnection connection(m_source.connectionName, m_source.streamingOptions);
        const Outcome opened = connection.opened();
        dealer.said(index, opened);
        const bool leads = opened.ok() && moment && dealer.leads(index);
        const SharedMoment::Part part(moment ? &*moment : nullptr, connection.database(), opened.ok(),
                                      m_source.sharedSnapshot, leads);
        if (!startLine.arrive(opened.ok() ? std::optional(part.joined()) : std::nullopt)) {
            if (opened.ok())
                dealer.stop();
            return;
        }
        for (std::optional<std::size_t> next = dealer.own(index); next; next = dealer.next()) {
            outcomes[*next] = readPart(*next, connection.database());
            if (!outcomes[*next]->ok())
                dealer.stop();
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
    if (const std::optional<DataError> failure = dealer.noneOpened())
        return *failure;
    if (counted) {
        const Result<qint64> after = changeCounter(*counterConnection, m_source.changeCounterStatement);
        if (!after.ok() || after.value() != before->value())
            return Moment::Changed;
    }
    return Moment::One;
}
