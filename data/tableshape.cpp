/*
 * Finds a table's columns and picks what tells its rows apart: the primary key, else rowid on
 * SQLite, else the original values of all columns.
 */
#include "tableshape.h"

#include "connection.h"

#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlRecord>

QString RowIdentity::description() const
{
    switch (kind) {
    case Kind::PrimaryKey:
        return QStringLiteral("primary key %1").arg(columns.join(QLatin1String(", ")));
    case Kind::EngineRowId:
        return QStringLiteral("the engine's row identity (%1)").arg(columns.join(QLatin1String(", ")));
    case Kind::AllColumns:
        break;
    }
    return QStringLiteral("the original values of every column");
}

Result<TableShape> TableShapes::read(Connection& connection, const QString& table)
{
    TableShape shape;
    QSqlDatabase& database = connection.database();
    const QSqlRecord record = database.record(table);
    shape.exists = !record.isEmpty();
    // A table whose record has no fields, such as an unknown name, comes back as a successful
    // result with exists false, not as an error.
    if (!shape.exists)
        return shape;
    for (int i = 0; i < record.count(); ++i)
        shape.columns << record.fieldName(i);
    const QSqlIndex key = database.primaryIndex(table);
    if (!key.isEmpty()) {
        shape.identity.kind = RowIdentity::Kind::PrimaryKey;
        for (int i = 0; i < key.count(); ++i)
            shape.identity.columns << key.fieldName(i);
    } else if (connection.engine() == Engine::SQLite) {
        // On other engines a table without a key keeps the identity's default kind, with its
        // column list left unfilled.
        shape.identity.kind = RowIdentity::Kind::EngineRowId;
        shape.identity.columns << QStringLiteral("rowid");
    }
    return shape;
}
