/*
 * Pairs columns by name, not by position, by looking each source field up in the target's
 * description of the same table.
 */
#include "columnpairing.h"

#include "tableshape.h"

#include <QSqlRecord>

Result<std::vector<TableRows::Column>> ColumnPairing::pair(Connection& from, Connection& to, const QString& table,
                                                           const KindOf& kindOf)
{
    const Result<QSqlRecord> source = TableShapes::describe(from, table);
    if (!source.ok())
        return source.error();
    const Result<QSqlRecord> target = TableShapes::describe(to, table);
    if (!target.ok())
        return target.error();
    std::vector<TableRows::Column> columns;
    for (int i = 0; i < source.value().count(); ++i) {
        const QSqlField field = source.value().field(i);
        // A name not found gives -1 and ends the pairing at once. The check runs one way: a column
        // only the target has raises no error and stays out of the list, so the insert built from
        // it does not name that column.
        const int place = target.value().indexOf(field.name());
        if (place < 0)
            return DataError{ErrorNumber::InvalidArgument,
                             QStringLiteral("The table %1 of the target has no column %2; its values would be lost. "
                                            "Add the column there first.")
                                 .arg(table, field.name())};
        columns.push_back({field.name(), kindOf(field, target.value().field(place))});
    }
    return columns;
}
