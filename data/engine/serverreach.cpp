/*
 * Opens a connection on a worker thread, which leaves the outcome in a mutex-guarded optional,
 * while the calling thread alternates short waits with the caller's callback.
 */
#include "serverreach.h"

#include "connection.h"
#include "datasourceregistry.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

Outcome ServerReach::tryConnecting(const ConnectionSettings& settings, const std::function<void()>& whileWaiting)
{
    if (DataSourceRegistry::driverEngine(settings.dataSourceName) == Engine::SQLite)
        return {};
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Outcome> result;
    // The connection is made, used and removed on the worker alone.
    std::thread worker([&, copy = settings] {
        Outcome opened;
        {
            // This scope ends the connection before the result is published, so the caller is not
            // told while it still exists.
            Connection connection;
            opened = connection.open(copy);
        }
        const std::lock_guard lock(mutex);
        result = opened;
        finished.notify_all();
    });
    for (bool done = false; !done;) {
        {
            // The lock is released before whileWaiting runs, so the worker can store its result
            // meanwhile.
            std::unique_lock lock(mutex);
            done = finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return result.has_value(); });
        }
        if (!done && whileWaiting)
            whileWaiting();
    }
    worker.join();
    return *result;
}
