/*
 * Counts the rows of three tables one after another through TableRows and turns any row found into
 * a refusal that names the tables holding data.
 */
#include "shoprows.h"

#include "customertable.h"
#include "tablerows.h"

#include <QStringList>

Result<QList<ShopRows::TableCount>> ShopRows::count(Connection& connection)
{
    QList<TableCount> counted;
    for (const char* table : {CustomerTable::Name, "emp", "monthly_expend"}) {
        const Result<qint64> rows = TableRows::count(connection, QLatin1String(table));
        // The first table that cannot be counted ends the count with its error, so a caller never
        // gets a partial list.
        if (!rows.ok())
            return rows.error();
        counted.append({QLatin1String(table), rows.value()});
    }
    return counted;
}

Outcome ShopRows::refuseFilled(Connection& connection)
{
    const Result<QList<TableCount>> counted = count(connection);
    if (!counted.ok())
        return counted.error();
    QStringList held;
    for (const TableCount& table : counted.value()) {
        // Empty tables are left out: with 0, 1 and 12 rows the message lists "1 row in emp, 12
        // rows in monthly_expend".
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
