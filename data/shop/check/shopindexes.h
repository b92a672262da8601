#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QList>
#include <QString>

class Connection;

// An index the program's reads use on one of the shop's own tables. A shop
// database made elsewhere may lack it: the program works all the same, and
// reads the whole table where the index would have narrowed.
struct ShopIndex {
    const char* name;
    const char* table;
    const char* column;
    Dialect::IndexUse use;
    const char* servedReads;  // what reads it, for the check's line

    // "customer (phone)"
    QString onWhat() const;
};

// The shop's indexes that a database lacks, and the adding of them.
namespace ShopIndexes {
const QList<ShopIndex>& all();

// Those of the present tables and columns that no index of the database
// serves, whatever its name.
Result<QList<ShopIndex>> missing(Connection& connection);

// Makes the missing ones in one transaction, changing no table; those that
// are there are left as they are. Refused, changing nothing, when a shop
// table is a view or another object in a table's place, and when an index
// of the database already has the name of one to make.
Result<QList<ShopIndex>> add(Connection& connection);
}  // namespace ShopIndexes
