#pragma once

#include "columnspec.h"
#include "dataerror.h"

#include <QString>
#include <QStringView>

#include <span>

// One of the shop's tables and the columns the program reads and writes,
// with their kinds, in the order of the shop's own schema file. A shop
// database may order them otherwise, add columns of its own and key its rows
// by anything or nothing: the record set learns that from the database
// (TableShapes::read), never from here.
struct TableSpec {
    const char* name;
    std::span<const ColumnSpec> columns;
    // The whole-number key the database numbers by itself in the shop's own
    // schema: one of the columns, or a column of its own before them.
    const char* numberedKey;

    const ColumnSpec* column(QStringView columnName) const;
};

enum class Engine { SQLite, PostgreSQL };

namespace Schema {
std::span<const TableSpec> tables();
const TableSpec* table(QStringView tableName);
}  // namespace Schema
