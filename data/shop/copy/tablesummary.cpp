/*
 * Reduces a table to a row count and a checksum, so that a shop and its copy can be compared
 * without keeping rows: read passes each row through a callback, and compare turns the first
 * difference into an error.
 */
#include "tablesummary.h"

Result<TableSummary> TableSummary::read(Connection& connection, const QString& table,
                                        const std::vector<TableRows::Column>& columns, Reading reading)
{
    TableSummary summary{table, 0, 0};
    const auto take = [&](const std::vector<FieldValue>& row) -> Outcome {
        ++summary.rows;
        // Adding, which wraps at 64 bits, gives the same sum in whatever order the rows come;
        // equal rows count twice instead of cancelling as with an exclusive or.
        summary.checksum += TableRows::checksum(row);
        return {};
    };
    const Outcome read = reading == Reading::Committed ? TableRows::forEach(connection, table, columns, take)
                                                       : TableRows::forEachOnItself(connection, table, columns, take);
    if (!read.ok())
        return read.error();
    return summary;
}

Outcome TableSummary::compare(const TableSummary& shop, const TableSummary& copy)
{
    if (shop.rows != copy.rows)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The copy of the table %1 holds %2 rows, the shop %3.")
                                                           .arg(shop.table)
                                                           .arg(copy.rows)
                                                           .arg(shop.rows)};
    if (shop.checksum != copy.checksum)
        return DataError{ErrorNumber::DatabaseFailure,
                         QStringLiteral("The copy of the table %1 holds other values than the shop.").arg(shop.table)};
    return {};
}
