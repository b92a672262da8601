#pragma once

#include "odbcblockreader.h"

#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

// A whole table read on a thread of its own (OdbcBlockReader::readTable),
// so that the first rows can be shown while the rest are read. The rows
// come out whole: the first block as soon as it is read, everything once
// the read is done; nothing is shared with the reading threads meanwhile.
class SnapshotLoad {
public:
    explicit SnapshotLoad(OdbcBlockReader::TablePlan plan);
    // Stops the read at its next block and waits for it.
    ~SnapshotLoad();
    SnapshotLoad(const SnapshotLoad&) = delete;
    SnapshotLoad& operator=(const SnapshotLoad&) = delete;

    // Waits for the first block, or for the end of a read that has none:
    // then whole holds, the result is the read's own and result() has no more.
    Result<OdbcBlockReader::Stores> firstRows(bool& whole);
    bool done() const;
    // Waits for the end; every row of the table, once.
    Result<OdbcBlockReader::Stores> result();
    // Runs notice on context's thread once the read is done (at once, queued,
    // when it is done already). The context must outlive this load.
    void whenDone(QObject* context, std::function<void()> notice);

    // A pause after every block read: lets tests act while a load runs.
    static void setPauseForTesting(int milliseconds);
    // Each row range after the first starts this much later than the one
    // before it: lets tests commit between the starts of two ranges.
    static void setRangeStaggerForTesting(int milliseconds);

private:
    void run();

    OdbcBlockReader::TablePlan m_plan;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<OdbcBlockReader::Stores> m_first;
    std::optional<Result<OdbcBlockReader::Stores>> m_result;
    QObject* m_noticeContext = nullptr;
    std::function<void()> m_notice;
    std::thread m_thread;
};
