#pragma once

#include "dataerror.h"

#include <QStringList>

class Connection;

// Whether the program can store in each of the shop's tables: that a new
// order or employee gets its number from the database (the program never
// writes receipt_no or emp_id), which must be the table's key; that every
// other column a new row leaves to the database gets a value; that a number
// sequence stands above the highest number stored; that each column's
// declared type holds the values the program keeps there; and that the
// security table holds a password to log on with. The database is read,
// never changed.
struct StoreCheckReport {
    // Per table, how its new rows get their numbers.
    QStringList notes;
    // One line each, with what to run or do about it.
    QStringList problems;
};

namespace StoreCheck {
// Tables or columns that are missing are left to ShopCheck.
Result<StoreCheckReport> run(Connection& connection);
}  // namespace StoreCheck
