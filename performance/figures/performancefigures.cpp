#include "performancefigures.h"

#include "connection.h"
#include "exactsum.h"
#include "figuredesign.h"
#include "streamedsum.h"
#include "sumstop.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// Parts of a period summed at once, at most: enough to sum a large table in
// a fraction of one statement's time, few enough to leave the machine to
// others meanwhile.
constexpr int MostThreads = 4;

FigureTotal stoppedTotal()
{
    return FigureTotal{Amount(), DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The sum was stopped.")}, true};
}

// The whole sum, on the thread that runs it: in the engine where it is
// exact, else row by row.
FigureTotal sumHere(PerformanceFigure figure, const FigurePeriod& period, const ConnectionSettings& settings,
                    const SumOptions& options, SumStop& stop)
{
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        return FigureTotal{Amount(), opened.error()};
    const FigureDesign& design = FigureDesign::of(figure);
    ExactSum::Settings exactSettings;
    if (options.rowsPerPart > 0)
        exactSettings.rowsPerPart = options.rowsPerPart;
    exactSettings.threads = options.parallelParts > 0 ? options.parallelParts
                                                      : std::clamp(QThread::idealThreadCount(), 1, MostThreads);
    exactSettings.statementStarted = options.statementStarted;
    ExactSum exact(design, period, stop, exactSettings);
    if (const std::optional<Amount> total = exact.run(connection))
        return FigureTotal{*total, std::nullopt};
    if (stop.requested())
        return stoppedTotal();
    StreamedSum rows(design, stop, options.statementStarted);
    const Outcome summed = rows.run(connection, period);
    if (stop.requested())
        return stoppedTotal();
    FigureTotal result{rows.total(), std::nullopt};
    if (!summed.ok())
        result.failure = summed.error();
    return result;
}
}  // namespace

// The sum runs on a thread of its own, where no statement keeps the calling
// thread (the screen's) from its events; the calling thread waits for it,
// running whileSumming in between and passing a stop on.
FigureTotal PerformanceFigures::sum(PerformanceFigure figure, const FigurePeriod& period,
                                    const ConnectionSettings& settings, const SumOptions& options)
{
    SumStop stop;
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<FigureTotal> result;
    std::thread worker([&] {
        FigureTotal total = sumHere(figure, period, settings, options, stop);
        const std::lock_guard lock(mutex);
        result = std::move(total);
        finished.notify_all();
    });
    bool stopping = false;
    for (bool done = false; !done;) {
        {
            std::unique_lock lock(mutex);
            done = finished.wait_for(lock, std::chrono::milliseconds(EventsMilliseconds),
                                     [&] { return result.has_value(); });
        }
        if (options.whileSumming)
            options.whileSumming();
        stopping = stopping || (options.stopAsked && options.stopAsked());
        // Again on every round: a statement that started since is cancelled too.
        if (stopping && !done)
            stop.request();
    }
    worker.join();
    return std::move(*result);
}

FigureTotal PerformanceFigures::sum(PerformanceFigure figure, const FigurePeriod& period,
                                    const ConnectionSettings& settings, const std::function<void()>& whileSumming)
{
    SumOptions options;
    options.whileSumming = whileSumming;
    return sum(figure, period, settings, options);
}

Result<Amount> PerformanceFigures::profit(Amount income, Amount salary, Amount expenditure)
{
    const Result<Amount> costs = salary.plus(expenditure);
    if (!costs.ok())
        return costs.error();
    return income.minus(costs.value());
}
