#pragma once

#include "dataerror.h"

#include <QList>
#include <QString>

class Connection;

// How many rows each of the shop's three tables of business holds (the
// orders, the employees' entries, the expenditures), counted cheaply.
namespace ShopRows {
struct TableCount {
    QString table;
    qint64 rows = 0;
};

Result<QList<TableCount>> count(Connection& connection);

// Fails, naming what it holds, when any of the three holds a row.
Outcome refuseFilled(Connection& connection);
}  // namespace ShopRows
