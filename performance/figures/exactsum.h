#pragma once

#include "amount.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class Connection;
class Dialect;
class QSqlDatabase;
class SumStop;
struct FigureDesign;
struct FigurePeriod;

// A figure summed by the engine itself, exactly (the dialect's exact sum),
// where every amount of the period is one the engine adds exactly. On an
// engine whose statements can be told to have seen one moment (SQLite), the
// period is summed in parts at once, each on a connection of its own: by
// sub-periods where an index finds the dates, by ranges of rows where the
// whole table is read anyway. A part is small enough to end soon after a
// stop, since such an engine's statements cannot be cancelled; the parts
// are as many as the table's size needs, whatever a statement costs.
class ExactSum {
public:
    using StatementStarted = std::function<void(const QString&)>;

    struct Settings {
        qint64 rowsPerPart = 1 << 17;  // row positions of the table per part, at most
        int threads = 4;               // parts summed at once, at most
        StatementStarted statementStarted;  // may run on several threads at once
    };

    ExactSum(const FigureDesign& design, const FigurePeriod& period, SumStop& stop, Settings settings);

    // The period's total; nothing when a row holds what the engine cannot
    // add exactly, when a statement failed or when the sum was stopped.
    std::optional<Amount> run(Connection& connection);

private:
    struct Part {
        QString condition;
        QVariantList binds;
    };

    std::vector<Part> partsOf(Connection& connection) const;
    std::vector<Part> rowRangeParts(Connection& connection, qint64 first, qint64 last, qint64 count) const;
    std::vector<Part> subPeriodParts(Connection& connection, qint64 parts) const;
    static std::optional<Amount> added(const std::vector<std::optional<Amount>>& totals);
    std::optional<Amount> sumPart(QSqlDatabase& database, const Dialect& dialect, const Part& part);
    void started(const QString& statement) const;

    const FigureDesign& m_design;
    const FigurePeriod& m_period;
    SumStop& m_stop;
    Settings m_settings;
};
