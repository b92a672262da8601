/*
 * Asks the server about its own session with the dialect's statement and reduces the reply to
 * three states: no value when the dialect has no such statement, otherwise true or false. A failed
 * query stays an error.
 */
#include "connectionsecurity.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Result<std::optional<bool>> ConnectionSecurity::encrypted(Connection& connection)
{
    const QString statement = connection.dialect().encryptionStatement();
    if (statement.isEmpty())
        return std::optional<bool>();
    QSqlQuery query(connection.database());
    if (!query.exec(statement))
        return sqlFailure(query.lastError());
    // No row: the server keeps no record of the connection's encryption.
    if (!query.next())
        return std::optional<bool>(false);
    const QVariant value = query.value(0);
    // A Null, "0" or "false" counts as not encrypted.
    return std::optional<bool>(value.toString() == QLatin1String("1") || value.toBool());
}
