#pragma once

#include "tablereader.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

// The background load of a record set's copy of a table: the table's one
// read (TableReader::read) on a thread of its own, so that the first rows
// can be shown while the rest are read. The rows come out whole: the first
// block as soon as it is read, everything once the read is done; nothing is
// shared with the reading threads meanwhile.
class BackgroundLoad {
public:
    explicit BackgroundLoad(TableReader::Plan plan);
    // Stops the read at its next block and waits for it.
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // Waits for the first block, or for the end of a read that has none:
    // then whole holds, the result is the read's own and result() has no more.
    Result<TableReader::Stores> firstRows(bool& whole);
    bool done() const;
    // Waits for the end; every row of the table, once.
    Result<TableReader::Stores> result();
    // Runs notice on context's thread once the read is done (at once, queued,
    // when it is done already). The context must outlive this load.
    void whenDone(QObject* context, std::function<void()> notice);

private:
    void run();

    TableReader::Plan m_plan;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<TableReader::Stores> m_first;
    std::optional<Result<TableReader::Stores>> m_result;
    QObject* m_noticeContext = nullptr;
    std::function<void()> m_notice;
    std::thread m_thread;
};
