#pragma once

#include "dataerror.h"
#include "schema.h"

#include <QStringList>

class Connection;

// The day book's tables (the status of orders, their payments, the shop's
// own payment methods and the closes of days) kept beside the shop's four,
// which they never change: a shop works as before with or without them.
namespace DayBookSchema {
constexpr const char* StatusTable = "order_status";
constexpr const char* PaymentTable = "payment";

QStringList tables();
// Whether all the tables are there; a failure to read the catalogue is an error.
Result<bool> isInstalled(Connection& connection);
// The tables that are missing, by name.
Result<QStringList> missingTables(Connection& connection);
// Creates what is missing of the tables and their indexes (with the
// indexes on the order and delivery dates the day's lists read by), in one
// transaction; what exists is left as it is.
Outcome install(Connection& connection);
// What the operator is told when the tables are missing.
QString howToAdd();
}  // namespace DayBookSchema
