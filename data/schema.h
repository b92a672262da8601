#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringView>

#include <span>

class QSqlDatabase;

// What the data layer converts a column's values to and from.
enum class ColumnKind { Text, Integer, Amount, Date, Real };

struct ColumnSpec {
    const char* name;
    ColumnKind kind;
};

// One of the shop's tables: its columns in the order "select *" returns them
// and the key the database assigns to a new row.
struct TableSpec {
    const char* name;
    const char* keyColumn;
    std::span<const ColumnSpec> columns;

    const ColumnSpec* column(QStringView columnName) const;
};

enum class Engine { SQLite, PostgreSQL };

namespace Schema {
std::span<const TableSpec> tables();
const TableSpec* table(QStringView tableName);

// The CREATE statements of an engine, as kept in the schema file beside this.
QString script(Engine engine);

// Creates the four tables on an open database, in one transaction.
Outcome install(QSqlDatabase& database, Engine engine);
}  // namespace Schema
