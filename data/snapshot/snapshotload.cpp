/*
 * Runs one table read on a background thread and hands its rows over in two steps. run() stores a
 * copy of the first block, then the final result, each under the mutex, and wakes whoever waits in
 * firstRows() or result(). Both move the rows out, so each hand-over can be fetched once.
 * Destruction sets the stop flag and joins the thread.
 */
#include "snapshotload.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

namespace {
std::atomic<int> pauseMilliseconds{0};
std::atomic<int> staggerMilliseconds{0};

void post(QObject* context, const std::function<void()>& notice)
{
    if (context && notice)
        QMetaObject::invokeMethod(context, notice, Qt::QueuedConnection);
}
}  // namespace

void SnapshotLoad::setPauseForTesting(int milliseconds)
{
    pauseMilliseconds = milliseconds;
}

void SnapshotLoad::setRangeStaggerForTesting(int milliseconds)
{
    staggerMilliseconds = milliseconds;
}

SnapshotLoad::SnapshotLoad(OdbcBlockReader::TablePlan plan) : m_plan(std::move(plan))
{
    m_plan.options.stop = &m_stop;
    if (const int pause = pauseMilliseconds.load(); pause > 0)
        m_plan.options.betweenBlocks = [pause] { std::this_thread::sleep_for(std::chrono::milliseconds(pause)); };
    if (const int stagger = staggerMilliseconds.load(); stagger > 0) {
        m_plan.beforeRange = [this, stagger](std::size_t range) {
            // Counted from this call: a stagger of 200 puts range 2 at 400 milliseconds. The wait
            // is cut into short sleeps so that a stop ends it early.
            const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(stagger) * range;
            while (!m_stop && std::chrono::steady_clock::now() < start)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
    }
    // Started last, since run() uses m_plan without the lock and the plan must be complete by
    // then.
    m_thread = std::thread(&SnapshotLoad::run, this);
}

SnapshotLoad::~SnapshotLoad()
{
    m_stop = true;
    m_thread.join();
}

void SnapshotLoad::run()
{
    Result<OdbcBlockReader::Stores> read = OdbcBlockReader::readTable(m_plan, [this](const OdbcBlockReader::Stores& first) {
        const std::lock_guard lock(m_mutex);
        m_first = first;
        m_changed.notify_all();
    });
    QObject* context = nullptr;
    std::function<void()> notice;
    {
        const std::lock_guard lock(m_mutex);
        // Result and notice change hands under one lock, so whenDone() either leaves its notice in
        // time for this thread or sees the result and posts it itself, never both.
        m_result.emplace(std::move(read));
        context = m_noticeContext;
        notice = std::move(m_notice);
        m_changed.notify_all();
    }
    post(context, notice);
}

Result<OdbcBlockReader::Stores> SnapshotLoad::firstRows(bool& whole)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_first.has_value() || m_result.has_value(); });
    // A first block wins even when the read has ended meanwhile; a failure after it comes out of
    // result().
    whole = !m_first;
    return whole ? std::move(*m_result) : std::move(*m_first);
}

bool SnapshotLoad::done() const
{
    const std::lock_guard lock(m_mutex);
    return m_result.has_value();
}

Result<OdbcBlockReader::Stores> SnapshotLoad::result()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_result.has_value(); });
    return std::move(*m_result);
}

void SnapshotLoad::whenDone(QObject* context, std::function<void()> notice)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_result) {
            m_noticeContext = context;
            m_notice = std::move(notice);
            return;
        }
    }
    post(context, notice);
}
