/*
 * Works out from an open database how a table is laid out and how one of its rows can be found
 * again, and builds the column list for reading it. TableShapes::read gathers the columns and
 * settles on an identity; RowIdentity::positionsIn turns that identity into positions within a row
 * that was read. exactSelectList takes a record such as describe returns and decides column by
 * column whether the dialect reads it through an expression. Nothing is kept between calls.
 */
#include "tableshape.h"

#include "connection.h"
#include "dialect.h"
#include "schema.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

QString RowIdentity::description() const
{
    switch (kind) {
    case Kind::PrimaryKey:
        return QStringLiteral("primary key %1").arg(columns.join(QLatin1String(", ")));
    case Kind::EngineRowId:
        return QStringLiteral("the engine's row identity (%1)").arg(columns.join(QLatin1String(", ")));
    case Kind::RowVersion:
        return QStringLiteral("the row's version (%1) and the original values of every column")
            .arg(columns.join(QLatin1String(", ")));
    case Kind::AllColumns:
        break;
    }
    return QStringLiteral("the original values of every column");
}

std::vector<int> RowIdentity::positionsIn(const QStringList& columns, const TableSpec& known) const
{
    // Names are matched without regard to case, the last of equal ones
    // winning, as the record set looks its columns up.
    const auto positionOf = [&columns](const QString& name) {
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    std::vector<int> positions;
    switch (kind) {
    case Kind::PrimaryKey:
        for (const QString& name : this->columns) {
            const int position = positionOf(name);
            // One missing column gives up the whole key, since the remaining columns of a
            // composite key could match several rows.
            if (position < 0)
                return {};
            positions.push_back(position);
        }
        break;
    case Kind::EngineRowId:
        // The added column is read after the table's own: with three columns, at 0 to 2, it stands
        // at 3.
        positions.push_back(int(columns.size()));
        break;
    case Kind::RowVersion:
        // The place alone could name a row written there since.
        positions.push_back(int(columns.size()));
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (known.column(columns[i]))
                positions.push_back(int(i));
        }
        // Only the version's own place was collected, so there is no value to check the row
        // against.
        if (positions.size() == 1)
            return {};
        break;
    case Kind::AllColumns:
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (known.column(columns[i]))
                positions.push_back(int(i));
        }
        break;
    }
    return positions;
}

namespace {
// The key as the engine's catalogue names it, else as the driver reports it
// (SQLPrimaryKeys): the catalogue also knows unique keys and never misses a
// key the driver cannot see.
QStringList keyOf(Connection& connection, const QString& table)
{
    // A successful answer stands even when its list is empty; the driver is asked only when the
    // catalogue lookup fails.
    const Result<QStringList> catalogued = connection.dialect().keyColumns(connection.database(), table);
    if (catalogued.ok())
        return catalogued.value();
    const QSqlIndex index = connection.database().primaryIndex(table);
    QStringList names;
    for (int i = 0; i < index.count(); ++i)
        names << index.fieldName(i);
    return names;
}

// The key's names as the table spells them; empty when one is not a column.
QStringList asColumnsOf(const QStringList& key, const QStringList& columns)
{
    QStringList names;
    for (const QString& name : key) {
        const auto found = std::find_if(columns.begin(), columns.end(), [&name](const QString& column) {
            return column.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Part of a key does not single out a row, so one unmatched name empties the result and
        // read moves on to the next kind of identity.
        if (found == columns.end())
            return {};
        names << *found;
    }
    return names;
}
}  // namespace

Result<TableShape> TableShapes::read(Connection& connection, const QString& table)
{
    TableShape shape;
    QSqlDatabase& database = connection.database();
    const QSqlRecord record = database.record(table);
    // A record without fields is what marks the table as absent; the dialect is then not asked
    // about it at all.
    shape.exists = !record.isEmpty();
    if (!shape.exists)
        return shape;
    for (int i = 0; i < record.count(); ++i)
        shape.columns << record.fieldName(i);
    // Asked before the key is looked up, because the shape reports it even when a primary key
    // becomes the identity.
    shape.engineRowId = connection.dialect().engineRowIdColumn(database, table, shape.columns);

    // The order is the preference: a key first, then the engine's row identity, and the row
    // version is looked up only when both are lacking. If that is empty too, the identity keeps
    // its defaults, AllColumns with no column names.
    if (const QStringList key = asColumnsOf(keyOf(connection, table), shape.columns); !key.isEmpty()) {
        shape.identity.kind = RowIdentity::Kind::PrimaryKey;
        shape.identity.columns = key;
    } else if (!shape.engineRowId.isEmpty()) {
        shape.identity.kind = RowIdentity::Kind::EngineRowId;
        shape.identity.columns << shape.engineRowId;
    } else if (const QString version = connection.dialect().rowVersionColumn(database, table); !version.isEmpty()) {
        shape.identity.kind = RowIdentity::Kind::RowVersion;
        shape.identity.columns << version;
    }
    return shape;
}

Result<QSqlRecord> TableShapes::describe(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    // The condition is never true, so the result has no rows but still carries its columns' names
    // and types.
    if (!query.exec(QStringLiteral("select * from %1 where 1 = 0").arg(connection.dialect().quoted(table))))
        return sqlFailure(query.lastError());
    return query.record();
}

TableShapes::ExactSelectList TableShapes::exactSelectList(const Dialect& dialect, const QString& table,
                                                          const QSqlRecord& record)
{
    const TableSpec* spec = Schema::table(table);
    QStringList columns;
    QStringList readExactly;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const ColumnSpec* known = spec ? spec->column(field.name()) : nullptr;
        // The table's spec decides where it knows the column; the driver's type counts only for a
        // column, or a whole table, without one.
        const bool numbers = known ? known->kind == ColumnKind::Amount || known->kind == ColumnKind::Real
                                   : ValueConversion::kindOfDriverType(field.metaType()) == ColumnKind::Real;
        const QString quoted = dialect.quoted(field.name());
        const QString read = numbers ? dialect.exactNumberColumn(quoted) : quoted;
        // A dialect that needs no expression hands the quoted name back unchanged, so a difference
        // in text marks the column as rewritten. With columns a and b where only b is rewritten,
        // the list holds both and readExactly holds b alone.
        if (read != quoted)
            readExactly << field.name();
        columns << read;
    }
    return ExactSelectList{columns.join(QLatin1String(", ")), readExactly};
}
