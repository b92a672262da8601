#pragma once

#include "performancefigure.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <array>
#include <span>

class Dialect;

// An amount that every row of a figure's period adds.
struct AmountColumn {
    const char* name;
    bool nullCountsZero;
};

// What a figure sums: the table, the date column the period selects by, and
// the amounts that every row in the period adds, in the order they are added.
struct FigureDesign {
    const char* table;
    const char* dateColumn;
    std::array<AmountColumn, 2> amounts;
    int amountCount;
    const char* label;  // the figure's name in messages

    static const FigureDesign& of(PerformanceFigure figure);

    std::span<const AmountColumn> columns() const { return std::span(amounts).first(std::size_t(amountCount)); }

    // The rows whose date lies between two date parameters, both included.
    QString dateCondition(const Dialect& dialect) const;
    static QVariantList dateBinds(const QDate& first, const QDate& last);
};
