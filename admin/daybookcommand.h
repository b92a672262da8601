#pragma once

#include "dataerror.h"

#include <QStringList>

class Connection;

namespace Admin {
class CommandLine;

// The tables of the program's own beside the shop's four: the day book's
// and the price list. Made for a new shop by the set-up, and for an existing
// one by add-day-book; the shop's four tables are never changed by them.
namespace DayBookTables {
// Creates whichever of them is missing; the names of those made.
Result<QStringList> install(Connection& connection);
// Each of them as present or absent, a line each, for check.
Result<QStringList> presence(Connection& connection);
}  // namespace DayBookTables

// A refusal naming what the database lacks of the shop's four tables and
// their columns; nothing when it has them all.
Outcome isCompleteShop(Connection& connection, const QString& dataSourceName);

// add-day-book [--dsn NAME]: adds the day book's and the price list's
// tables to an existing shop's database; run again, it changes nothing.
int addDayBook(const CommandLine& line);
}  // namespace Admin
