#pragma once

#include "dataerror.h"
#include "passwordcolumn.h"
#include "tableshape.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// Whether a shop database serves the program: each of the four tables with
// every column the program uses, how the record set finds its rows, and
// whether the password column can take a hash. Extra tables and columns do
// not matter; the database is read, never changed.
struct TableCheck {
    QString table;
    bool exists = false;
    QStringList missingColumns;
    RowIdentity identity;
};

struct ShopCheckReport {
    QList<TableCheck> tables;
    // Known when the security table has its password column.
    std::optional<PasswordColumnWidth> password;

    bool usable() const;
    // The problems one per line ("missing table emp", "missing column
    // customer.price", the password column's width); empty when usable.
    QStringList problems() const;
};

namespace ShopCheck {
Result<ShopCheckReport> run(Connection& connection);

// Warnings about a database file that other local users can read, itself or
// its write-ahead log beside it; empty when only its owner can.
QStringList privacyWarnings(const QString& databaseFile);
}  // namespace ShopCheck
