#pragma once

#include "amount.h"
#include "dataerror.h"

#include <QDate>

#include <functional>
#include <vector>

class ColumnStore;
class Connection;
class SumStop;
struct FigureDesign;
struct FigurePeriod;

// A figure's rows added one by one in the program's own arithmetic: for a
// period whose amounts the engine cannot sum exactly, and to find where a
// sum fails (a Null, a text that is no number, a total too large) with the
// rows added before. The period's rows come in date order from one
// statement, streamed through the block reader on a streaming connection of
// its own, each amount read exactly as an amount.
class StreamedSum {
public:
    using StatementStarted = std::function<void(const QString&)>;

    StreamedSum(const FigureDesign& design, SumStop& stop, const StatementStarted& statementStarted);

    // Adds every row of the period; stops adding at the first failure,
    // keeping what was added before it. A Null amount that counts as no
    // figure fails once every row is read, naming each row that holds one.
    Outcome run(Connection& connection, const FigurePeriod& period);
    Amount total() const { return m_total; }

private:
    Outcome add(const std::vector<ColumnStore>& block);
    DataError nullAmounts() const;

    const FigureDesign& m_design;
    SumStop& m_stop;
    const StatementStarted& m_statementStarted;
    Amount m_total;
    // The Null amounts found: the column of the first, each row's date.
    const char* m_nullColumn = nullptr;
    std::vector<QDate> m_nullDates;
};
