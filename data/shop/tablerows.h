#pragma once

#include "columnkind.h"
#include "dataerror.h"
#include "fieldvalue.h"

#include <QString>

#include <functional>
#include <vector>

class Connection;

// A table's rows as the copies between engines and the column check read
// them (TableShapes::describe gives their columns): its count of rows, every
// row streamed with each value read as its column's kind, and a checksum
// of a row's values.
namespace TableRows {
struct Column {
    QString name;
    ColumnKind kind;
};

Result<qint64> count(Connection& connection, const QString& table);

// Every row of the table, the columns given in their order, read on a
// streaming connection of its own (a large table is never held whole by
// the driver) and handed on one at a time. A value that does not read as
// its column's kind stops the reading with its row and column; so does a
// failure take answers.
Outcome forEach(Connection& connection, const QString& table, const std::vector<Column>& columns,
                const std::function<Outcome(const std::vector<FieldValue>&)>& take);
// As forEach, but read on the connection itself, so that what its open
// transaction wrote is read too; only a connection that streams should read
// a large table so.
Outcome forEachOnItself(Connection& connection, const QString& table, const std::vector<Column>& columns,
                        const std::function<Outcome(const std::vector<FieldValue>&)>& take);

// A checksum of one row's values in their order, a Null told apart from an
// empty text; the sum over rows does not depend on the rows' order.
quint64 checksum(const std::vector<FieldValue>& row);
}  // namespace TableRows
