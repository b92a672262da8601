#pragma once

#include "amount.h"
#include "dataerror.h"
#include "figureperiod.h"
#include "performancefigure.h"
#include "settings.h"

#include <QString>

#include <functional>
#include <optional>

// A figure's total, and the failure that stopped the sum early, if any: the
// total then holds the rows added before it (none when the stop was asked for).
struct FigureTotal {
    Amount total;
    std::optional<DataError> failure;
    bool stopped = false;  // the failure is the stop that was asked for
};

// How a figure's sum runs besides its figure and period; what is left
// empty is not done.
struct SumOptions {
    // Runs on the calling thread while the sum runs on threads of its own:
    // at least once, and about every EventsMilliseconds until it is done.
    std::function<void()> whileSumming;
    // Asked right after each whileSumming; once it says yes, the sum stops
    // as soon as the engine lets it.
    std::function<bool()> stopAsked;
    // Each statement the sum sends, just before it runs, on the thread that
    // runs it, several at once maybe: for tests and the benchmark.
    std::function<void(const QString& statement)> statementStarted;
    // Row positions of a table per part of the period, and the parts summed
    // at once, at most; 0 takes the program's own.
    qint64 rowsPerPart = 0;
    int parallelParts = 0;
};

namespace PerformanceFigures {
// How often the calling thread runs whileSumming during a sum: often enough
// for the screen to repaint and move smoothly.
constexpr int EventsMilliseconds = 15;

// Sums one figure over the period through a connection of its own (and, for
// a large table, a few more), all closed before it returns. The engine sums
// exactly where every amount of the period is one it adds exactly; the rows
// are otherwise read in one statement and added by the program.
// A period without rows is 0, not a failure. A Null amount is a failure,
// except an employee's overtime, which counts 0.
FigureTotal sum(PerformanceFigure figure, const FigurePeriod& period, const ConnectionSettings& settings,
                const SumOptions& options);
FigureTotal sum(PerformanceFigure figure, const FigurePeriod& period, const ConnectionSettings& settings,
                const std::function<void()>& whileSumming = {});

// Income minus (salary plus expenditure).
Result<Amount> profit(Amount income, Amount salary, Amount expenditure);
}  // namespace PerformanceFigures
