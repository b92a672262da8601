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

    // Every row of the table read with the columns given.
    static Result<TableSummary> read(Connection& connection, const QString& table,
                                     const std::vector<TableRows::Column>& columns);
    // The copy's summary against the shop's; the first difference is the
    // error.
    static Outcome compare(const TableSummary& shop, const TableSummary& copy);
};
