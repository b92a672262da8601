#pragma once

#include "daybook.h"

#include <QList>
#include <QString>

class Connection;

// A customer's orders, newest first, with what each still owes.
struct FoundOrders {
    QList<OrderBalance> orders;
    bool more = false;  // more orders matched than are listed
};

// Finds a returning customer's orders: by the beginning of the phone
// number, through the phone column's index, or by a part of the name in
// any letter case of any script.
namespace CustomerOrders {
constexpr int MostListed = 200;

Result<FoundOrders> byPhoneBeginning(Connection& connection, const QString& typed);
Result<FoundOrders> byName(Connection& connection, const QString& typed);

// A name as the search compares it: letter case folded.
QString foldedName(const QString& name);
// The characters beyond ASCII whose folding gives ASCII letters (the sharp
// s and its capital, the long s and the Kelvin sign): a name without them holds an ASCII
// part, folded, only where its own ASCII letters do.
QString foldedToAscii();
}  // namespace CustomerOrders
