/*
 * Query helpers and type names shared by the engines' dialects. Both helpers prepare, bind and run
 * a statement on the caller's connection, and return the query's error as a failure if preparing
 * or running it fails.
 */
#include "dialectparts.h"

#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>

Result<QStringList> DialectParts::firstColumnOf(QSqlDatabase& database, const QString& statement, const QString& bound)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return sqlFailure(query.lastError());
    query.addBindValue(bound);
    if (!query.exec())
        return sqlFailure(query.lastError());
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

Result<bool> DialectParts::anyRowOf(QSqlDatabase& database, const QString& statement, const QVariantList& binds,
                                    int column, const std::function<bool(const QString&)>& accepted)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return sqlFailure(query.lastError());
    // Values are bound by position, so their order must be that of the statement's markers.
    for (const QVariant& bound : binds)
        query.addBindValue(bound);
    if (!query.exec())
        return sqlFailure(query.lastError());
    bool found = false;
    // Once a row is accepted the test is not called again, though the remaining rows are still
    // fetched.
    while (query.next())
        found = found || accepted(query.value(column).toString());
    return found;
}

QString DialectParts::commonType(ColumnKind kind, const char* real, const char* text)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Amount:
        return QStringLiteral("NUMERIC(19,4)");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Real:
        return QLatin1String(real);
    // Text leaves the switch for the final return, which also gives a value outside the
    // enumeration a type.
    case ColumnKind::Text:
        break;
    }
    return QLatin1String(text);
}
