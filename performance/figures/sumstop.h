#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class QSqlQuery;

// The stop of one figure's sum, asked for by the thread that waits for the
// sum and seen by every thread that sums: no statement starts once it is
// asked for, a stream of rows ends at its next block, and a statement that
// runs is cancelled where the engine's driver lets another thread do so.
class SumStop {
public:
    // Asks for the stop; asked again, it cancels what has started since.
    void request();
    bool requested() const { return m_requested.load(); }
    // For the block reader, which looks at it before each block.
    const std::atomic<bool>* flag() const { return &m_requested; }

    // Executes a prepared query, unless the stop came first; while the
    // query runs, request() cancels it when it is cancellable. False when
    // the query failed or did not run.
    bool execute(QSqlQuery& query, bool cancellable);

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;
    std::vector<void*> m_running;  // the ODBC statement handles, while they execute
};
