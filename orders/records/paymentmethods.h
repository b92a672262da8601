#pragma once

#include "dataerror.h"

#include <QStringList>

class Connection;

// The ways a payment can be made: the shop's methods as its settings name
// them (ShopSettings::paymentMethods: cash, card and mobile wallet unless
// set), then any the table payment_method names, so that every counter
// offers the same. Cash is what a payment is made by unless told.
namespace PaymentMethods {
constexpr const char* Cash = "cash";
constexpr const char* Table = "payment_method";
constexpr int LongestName = 40;

// The methods of a shop whose settings name none.
QStringList fixed();
// The shop's settings' methods, then the table's in the order of their
// names; a name that is blank or is one of the list already is left out.
// A database without the table offers the settings' methods alone.
Result<QStringList> read(Connection& connection);
// The names in the order read() gives them: those of `first` first, in
// their order, then the others by name; each once.
QStringList ordered(const QStringList& first, QStringList names);
// As above, with the methods of a shop whose settings name none first.
QStringList ordered(QStringList names);
// A method as the operator reads it: "Cash", "Mobile wallet".
QString shown(const QString& method);
}  // namespace PaymentMethods
