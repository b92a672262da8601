#pragma once

#include "dataerror.h"
#include "tablerows.h"

#include <QString>

#include <vector>

class Connection;

// What one side of a copy holds of a table: its rows, and a checksum over
// every copied value of every row that does not depend on the rows' order.
struct TableSummary {
    QString table;
    qint64 rows = 0;
    quint64 checksum = 0;

    friend bool operator==(const TableSummary&, const TableSummary&) = default;

    // Where a table is read: on a streaming connection of its own beside
    // the one given, which sees what is committed; or on the one given
    // itself, which sees what its open transaction wrote as well (a copy
    // not yet committed, on a CopyTransaction's connection).
    enum class Reading { Committed, InItsTransaction };

    // Every row of the table read with the columns given.
    static Result<TableSummary> read(Connection& connection, const QString& table,
                                     const std::vector<TableRows::Column>& columns,
                                     Reading reading = Reading::Committed);
    // The copy's summary against the shop's; the first difference is the
    // error.
    static Outcome compare(const TableSummary& shop, const TableSummary& copy);
};
