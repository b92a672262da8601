#pragma once

#include "dataerror.h"
#include "columnkind.h"
#include "passwordcolumn.h"
#include "tableshape.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// How many stored values of a column do not read as the column's kind
// ("1,500" or "abc" in a numeric column, "N/A" in a date column), read as the
// record sets read them. The screens show such a value as it is stored.
struct UnreadableValues {
    QString column;
    ColumnKind kind = ColumnKind::Text;
    qint64 count = 0;
};

// Whether a shop database serves the program: each of the four tables with
// every column the program uses, how the record set finds its rows, and
// whether the password column can take a hash. Extra tables and columns do
// not matter; the database is read, never changed.
struct TableCheck {
    QString table;
    bool exists = false;
    QStringList missingColumns;
    RowIdentity identity;
    QList<UnreadableValues> unreadable;  // each present column the program reads as other than text
};

struct ShopCheckReport {
    QList<TableCheck> tables;
    // Known when the security table has its password column.
    std::optional<PasswordColumnWidth> password;

    bool usable() const;
    // The problems one per line ("missing table emp", "missing column
    // customer.price", the password column's width); empty when usable.
    QStringList problems() const;
    // One line per column holding unreadable values ("emp.salary: 2 stored
    // values do not read as an amount"), or one saying that every stored
    // value reads as its column's kind. They keep no screen from working.
    QStringList unreadableValueLines() const;
};

namespace ShopCheck {
// Counted: every row of each table is read for its unreadable values.
// NotRead: the tables' shapes alone, for a check that needs no more (a
// backup's copy, whose values are the database's own), which then reports
// no unreadable values.
enum class StoredValues { Counted, NotRead };
Result<ShopCheckReport> run(Connection& connection, StoredValues values = StoredValues::Counted);

// Warnings about a database file that other local users can read, itself or
// its write-ahead log beside it; empty when only its owner can.
QStringList privacyWarnings(const QString& databaseFile);
}  // namespace ShopCheck

// An object of a shop database beside its tables that the program does not
// need and that a file from elsewhere may bring in: a trigger or a
// PostgreSQL rule, which runs statements of its own whenever the program
// writes (empties emp on a phone change, say); a view or a foreign table
// under a shop table's name, which takes the table's place; a table made by
// a module of the engine. Plain tables, columns and indexes are never one.
struct ForeignObject {
    QString kind;   // "trigger", "rule", "view", "materialized view", "foreign table", "virtual table"
    QString name;
    QString table;  // the table a trigger or rule acts on; otherwise the object's own name

    // Triggers and rules: a shop that made one on purpose names it to keep it.
    bool acceptableByName() const;
    // "trigger wipe on customer: …", one line for the check's problems.
    QString problem() const;
};

namespace ShopCheck {
// The foreign objects of the connection's database, leaving out the
// triggers and rules named in accepted (the shop's own).
Result<QList<ForeignObject>> foreignObjects(Connection& connection, const QStringList& accepted = {});
QStringList problemsOf(const QList<ForeignObject>& objects);
}  // namespace ShopCheck
