#pragma once

#include "columnkind.h"
#include "dataerror.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <vector>

class Connection;
class Dialect;
struct TableSpec;

// How a record set finds one row of a table again for Update and Delete.
// Learned from the database itself, never from names compiled in.
struct RowIdentity {
    enum class Kind {
        PrimaryKey,    // the table's primary key, as the driver reports it
        EngineRowId,   // a row identity the engine keeps (SQLite's rowid)
        // The place of the row's current version (PostgreSQL's ctid) with
        // the original values of every column: the place tells equal rows
        // apart, the values make sure it still holds the row read.
        RowVersion,
        AllColumns,    // the original values of every column read
    };
    Kind kind = Kind::AllColumns;
    // The key's columns, or the engine's row-identity or row-version
    // column; empty for AllColumns.
    QStringList columns;

    // One line for people: "primary key receipt_no", "the engine's row
    // identity (rowid)", "the row's version (ctid) and the original values
    // of every column", "the original values of every column".
    QString description() const;

    // The engine's row identity or row version is none of the table's
    // columns: a read that finds its rows by it adds it as one more column
    // after them, of this kind (a row version is read as its text).
    bool addsColumn() const { return kind == Kind::EngineRowId || kind == Kind::RowVersion; }
    ColumnKind addedKind() const { return kind == Kind::RowVersion ? ColumnKind::Text : ColumnKind::Integer; }

    // Where the identity stands in a row read with these columns (the added
    // one after them): the key's columns by name, the engine's row identity,
    // the row version and every column the table's spec knows, or every
    // known column (a column of a type the program does not know takes no
    // part in telling rows apart). Empty when the rows cannot be told apart
    // or checked: a key column is not among them, or no column is known.
    std::vector<int> positionsIn(const QStringList& columns, const TableSpec& known) const;
};

// What the database says about one of its tables.
struct TableShape {
    bool exists = false;
    QStringList columns;  // as the engine names them, in the engine's order
    RowIdentity identity;
    // The name under which the engine hands out its own identity of each
    // row (SQLite's rowid), whether or not the identity above uses it; empty
    // when the engine keeps none for this table.
    QString engineRowId;

    bool hasColumn(const QString& name) const { return columns.contains(name, Qt::CaseInsensitive); }
};

namespace TableShapes {
// The shape of a table on an open connection; a table that does not exist
// is a shape with exists false, not an error. The identity is the table's
// primary key (or, on PostgreSQL, a unique key over columns that never hold
// Null) as the engine's catalogue or else the driver reports it; failing
// that the engine's row identity; failing that its row version with every
// column's value; failing that every column's value.
Result<TableShape> read(Connection& connection, const QString& table);
// The driver's description of the table's columns as a query hands them
// out; no row is read.
Result<QSqlRecord> describe(Connection& connection, const QString& table);
// The select list of every column of the table (as describe gives them), in
// the engine's order, each column of numbers (an amount of the table's
// spec, or a column the driver reports as binary numbers) read exactly
// (Dialect::exactNumberColumn).
struct ExactSelectList {
    QString list;
    QStringList readExactly;  // the columns read through an expression
};
ExactSelectList exactSelectList(const Dialect& dialect, const QString& table, const QSqlRecord& columns);
}  // namespace TableShapes
