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

    const ColumnSpec* column(QStringView columnName) const;
};

enum class Engine { SQLite, PostgreSQL };

namespace Schema {
std::span<const TableSpec> tables();
const TableSpec* table(QStringView tableName);

// The CREATE statements of an engine, as kept in the schema file beside this.
QString script(Engine engine);
// The script's statements, split at the semicolons that end them.
QStringList statements(Engine engine);
// The statements of any such script: "--" lines left out, split at the
// semicolons that end them.
QStringList statementsOf(const QString& script);
}  // namespace Schema
