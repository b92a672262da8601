/*
 * Runs one table read on a second thread and hands its rows over in two stages, through m_first
 * and m_result. Both, and the notice to post, are guarded by m_mutex, and m_changed wakes the
 * waiting callers. Each stage is moved out, so it can be taken once.
 */
#include "backgroundload.h"

#include <QMetaObject>
#include <QObject>

namespace {
void post(QObject* context, const std::function<void()>& notice)
{
    if (context && notice)
        QMetaObject::invokeMethod(context, notice, Qt::QueuedConnection);
}
}  // namespace

BackgroundLoad::BackgroundLoad(TableReader::Plan plan) : m_plan(std::move(plan))
{
    m_plan.options.stop = &m_stop;
    // Started last, when the plan points at m_stop and the other members are ready.
    m_thread = std::thread(&BackgroundLoad::run, this);
}

BackgroundLoad::~BackgroundLoad()
{
    m_stop = true;
    m_thread.join();
}

void BackgroundLoad::run()
{
    Result<TableReader::Stores> read = TableReader::read(m_plan, [this](const TableReader::Stores& first) {
        const std::lock_guard lock(m_mutex);
        m_first = first;
        m_changed.notify_all();
    });
    QObject* context = nullptr;
    std::function<void()> notice;
    {
        const std::lock_guard lock(m_mutex);
        m_result.emplace(std::move(read));
        // Taken under the lock that sets the result: whenDone either finds the result or has left
        // its notice in time for this, so the notice is posted once.
        context = m_noticeContext;
        notice = std::move(m_notice);
        m_changed.notify_all();
    }
    post(context, notice);
}

Result<TableReader::Stores> BackgroundLoad::firstRows(bool& whole)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_first.has_value() || m_result.has_value(); });
    // The first block goes first even when the read has ended already; result() then still has the
    // rows.
    whole = !m_first;
    return whole ? std::move(*m_result) : std::move(*m_first);
}

bool BackgroundLoad::done() const
{
    const std::lock_guard lock(m_mutex);
    return m_result.has_value();
}

Result<TableReader::Stores> BackgroundLoad::result()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_result.has_value(); });
    return std::move(*m_result);
}

void BackgroundLoad::whenDone(QObject* context, std::function<void()> notice)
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
