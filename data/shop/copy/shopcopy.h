#pragma once

#include "dataerror.h"
#include "tablesummary.h"

#include <QList>
#include <QString>

#include <functional>

class Connection;

// Moves a shop from one database to another (the embedded file to a
// PostgreSQL server, say): the four tables' rows exactly as stored, with
// their receipt numbers and ids, and each table's number sequence set past
// its highest key, so that the next order gets the next receipt number.
namespace ShopCopy {
using Progress = std::function<void(const QString& table, qint64 done)>;

// Refuses a target whose customer, emp or monthly_expend table holds any row
// (a fresh shop's security row is replaced by the source's, so that the shop
// keeps its password), and a source column that the target's table lacks.
// Every row is written in one transaction: a failure leaves the target as
// it was.
Result<QList<TableSummary>> copy(Connection& from, Connection& to, const Progress& progress = {});

// The summaries of the four tables as one database holds them.
Result<QList<TableSummary>> summarise(Connection& connection);

// Both sides summarised and compared; the first table that differs is the
// error.
Outcome verify(Connection& from, Connection& to);
}  // namespace ShopCopy
