/*
 * Counts the rows of the shop's three business tables and turns any rows found into an error for a
 * caller that needs them empty. refuseFilled() works from the list count() returns, and passes a
 * failed count on as an error instead of taking the table for empty.
 */
#include "shoprows.h"

#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

Result<QList<ShopRows::TableRows>> ShopRows::count(Connection& connection)
{
    QList<TableRows> counted;
    // The security table is left out, so a stored password alone does not make refuseFilled()
    // refuse.
    for (const char* table : {CustomerTable::Name, "emp", "monthly_expend"}) {
        QSqlQuery query(connection.database());
        if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(QLatin1String(table)))
            || !query.next())
            return sqlFailure(query.lastError());
        counted.append({QLatin1String(table), query.value(0).toLongLong()});
    }
    return counted;
}

Outcome ShopRows::refuseFilled(Connection& connection)
{
    const Result<QList<TableRows>> counted = count(connection);
    if (!counted.ok())
        return counted.error();
    QStringList held;
    for (const TableRows& table : counted.value()) {
        // One row in emp and three in monthly_expend read "1 row in emp, 3 rows in
        // monthly_expend".
        if (table.rows > 0)
            held << QStringLiteral("%1 %2 in %3").arg(table.rows).arg(table.rows == 1 ? QStringLiteral("row")
                                                                                      : QStringLiteral("rows"),
                                                                     table.table);
    }
    if (held.isEmpty())
        return {};
    return DataError{ErrorNumber::InvalidArgument,
                     QStringLiteral("The database holds a shop's data already (%1).").arg(held.join(QStringLiteral(", ")))};
}
