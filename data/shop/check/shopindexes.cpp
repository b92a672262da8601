/*
 * Finds which indexes of a fixed list a database lacks, and makes them on request. missing() looks
 * each listed column up in its table and asks the database whether an index serves it. add() works
 * from that answer, after ruling out objects that stand where a shop table should. The making runs
 * in one transaction and puts the same question again after each statement, so the commit is
 * reached when every index made does serve its column.
 */
#include "shopindexes.h"

#include "connection.h"
#include "shopcheck.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
DataError refusal(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

// One row from the dialect's statement means served, no row means not served. The name in the list
// is not part of the question, so an index made under another name counts.
Result<bool> isServed(Connection& connection, const ShopIndex& index)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(connection.dialect().leadingIndexStatement(index.use)))
        return sqlFailure(query.lastError());
    query.addBindValue(QLatin1String(index.table));
    query.addBindValue(QLatin1String(index.column));
    if (!query.exec())
        return sqlFailure(query.lastError());
    return query.next();
}

// The column as the table names it, empty when the table or the column is
// not there.
Result<QString> columnOf(Connection& connection, const ShopIndex& index)
{
    const Result<TableShape> shape = TableShapes::read(connection, QLatin1String(index.table));
    if (!shape.ok())
        return shape.error();
    for (const QString& column : shape.value().columns) {
        // Case is ignored in the match, but the table's own spelling is returned, because add()
        // quotes the name and a quoted name can be case-sensitive: a column Phone is found for
        // phone and indexed as Phone.
        if (column.compare(QLatin1String(index.column), Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

Outcome refuseTablesTakenByOthers(Connection& connection)
{
    const Result<QList<ForeignObject>> objects = ShopCheck::foreignObjects(connection);
    if (!objects.ok())
        return objects.error();
    for (const ForeignObject& object : objects.value()) {
        // Objects accepted by name are passed over before the list is looked at; any other refuses
        // the whole run as soon as its name equals a listed table's, in whatever case.
        if (object.acceptableByName())
            continue;
        for (const ShopIndex& index : ShopIndexes::all()) {
            if (object.name.compare(QLatin1String(index.table), Qt::CaseInsensitive) == 0)
                return refusal(QStringLiteral("%1 is a %2, not a table: no index can be made on it. Nothing was changed.")
                                   .arg(object.name, object.kind));
        }
    }
    return {};
}
}  // namespace

QString ShopIndex::onWhat() const
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(table), QLatin1String(column));
}

const QList<ShopIndex>& ShopIndexes::all()
{
    using Use = Dialect::IndexUse;
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. The use decides how add() writes the indexed column: phone goes through the dialect's
    // form for beginnings, the date columns are indexed plainly.
    static const QList<ShopIndex> indexes{
        {"customer_order_date", "customer", "order_date", Use::Equality,
         "the performance figures, the reports and the day's lists by order date"},
        {"customer_deliv_date", "customer", "deliv_date", Use::Equality, "the day's lists by delivery date"},
        {"customer_phone", "customer", "phone", Use::Beginnings, "the returning customers offered as a phone is typed"},
        {"emp_date", "emp", "date", Use::Equality, "the performance figures' salaries"},
        {"monthly_expend_date", "monthly_expend", "date", Use::Equality, "the performance figures' expenditures"},
    };
    return indexes;
}

Result<QList<ShopIndex>> ShopIndexes::missing(Connection& connection)
{
    QList<ShopIndex> lacking;
    for (const ShopIndex& index : all()) {
        const Result<QString> column = columnOf(connection, index);
        if (!column.ok())
            return column.error();
        // An absent table or column is not counted as lacking an index: add() would have nothing
        // to make it on.
        if (column.value().isEmpty())
            continue;
        const Result<bool> served = isServed(connection, index);
        if (!served.ok())
            return served.error();
        if (!served.value())
            lacking << index;
    }
    return lacking;
}

Result<QList<ShopIndex>> ShopIndexes::add(Connection& connection)
{
    if (const Outcome refused = refuseTablesTakenByOthers(connection); !refused.ok())
        return refused.error();
    const Result<QList<ShopIndex>> lacking = missing(connection);
    // An error and an empty list both go back as they are, so no transaction is begun when there
    // is nothing to make.
    if (!lacking.ok() || lacking.value().isEmpty())
        return lacking;
    const Dialect& dialect = connection.dialect();
    // Each return between here and commit() leaves the transaction uncommitted: a failure at the
    // third index gives up the first two as well.
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    for (const ShopIndex& index : lacking.value()) {
        const Result<QString> column = columnOf(connection, index);
        if (!column.ok())
            return column.error();
        const QString quoted = dialect.quoted(column.value());
        const QString indexed = index.use == Dialect::IndexUse::Beginnings ? dialect.beginningsIndexed(quoted) : quoted;
        QSqlQuery query(connection.database());
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                            .arg(QLatin1String(index.name), dialect.quoted(QLatin1String(index.table)), indexed)))
            return sqlFailure(query.lastError());
        // IF NOT EXISTS passes over an index of the same name on something else.
        const Result<bool> served = isServed(connection, index);
        if (!served.ok())
            return served.error();
        if (!served.value())
            return refusal(QStringLiteral("The database has an index named %1 already, which does not serve %2: "
                                          "rename or drop it. Nothing was changed.")
                               .arg(QLatin1String(index.name), index.onWhat()));
    }
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    // This list was read before the work, so it now names the indexes just made.
    return lacking;
}
