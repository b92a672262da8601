#pragma once

#include "amount.h"
#include "dataerror.h"
#include "settings.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The period of the performance figures, from the two date texts typed on
// the graph screen. The dates may be typed in either order; the figures
// always run from the earlier to the later one, both included.
struct FigurePeriod {
    enum class Verdict { Valid, NotDates, TooShort };
    // 27 days apart is 28 days counting both ends, the shortest period.
    static constexpr qint64 ShortestDistanceDays = 27;

    static FigurePeriod test(const QString& firstText, const QString& secondText);

    Verdict verdict = Verdict::NotDates;
    QDate lower;
    QDate upper;
};

// The three summed figures; the profit is worked out from them.
enum class PerformanceFigure { Income, Salary, Expenditure };

// A figure's total, and the failure that stopped the sum early, if any: the
// total then holds the rows added before it.
struct FigureTotal {
    Amount total;
    std::optional<DataError> failure;
};

namespace PerformanceFigures {
// Pending user-interface events are let run once per this many rows: often
// enough for the screen to repaint and move during a long sum, seldom
// enough to cost nothing next to the rows themselves.
constexpr int RowsBetweenEvents = 4096;

// Sums one figure over the period through a connection and a read-only
// cursor of its own, both closed before it returns. whileSumming runs after
// each span of days the period is read in and every RowsBetweenEvents rows
// within one. A period without rows is 0, not a failure.
// A Null amount is a failure, except an employee's overtime, which counts 0.
FigureTotal sum(PerformanceFigure figure, const FigurePeriod& period, const ConnectionSettings& settings,
                const std::function<void()>& whileSumming = {});

// Income minus (salary plus expenditure).
Result<Amount> profit(Amount income, Amount salary, Amount expenditure);
}  // namespace PerformanceFigures
