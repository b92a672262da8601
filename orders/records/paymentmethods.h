#pragma once

#include "dataerror.h"

#include <QStringList>

class Connection;

// The ways a payment can be made: cash, card and mobile wallet, then the
// shop's own, named in the table payment_method so that every counter
// offers the same. Cash is what a payment is made by unless told.
namespace PaymentMethods {
constexpr const char* Cash = "cash";
constexpr const char* Table = "payment_method";
constexpr int LongestName = 40;

QStringList fixed();
// The fixed methods, then the shop's in the order of their names; a name
// of the shop's that is blank or is one of the list already is left out.
Result<QStringList> read(Connection& connection);
// The names in the order read() gives them: the fixed first, then the
// others by name.
QStringList ordered(QStringList names);
}  // namespace PaymentMethods
