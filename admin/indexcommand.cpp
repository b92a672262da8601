/*
 * Makes the indexes that the shop's database lacks, or only warns of them. Both functions rely on
 * ShopIndexes for the list: addIndexes opens its own connection and reports what was made, while
 * describeIndexes works on the caller's connection and makes nothing.
 */
#include "indexcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "shopindexes.h"

namespace Admin {
int addIndexes(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const Result<QList<ShopIndex>> added = ShopIndexes::add(connection);
    if (!added.ok())
        return fail(QStringLiteral("no index was made on the database of %1: %2")
                        .arg(settings.dataSourceName, added.error().description));
    // An empty list is a success, not a failure: there was nothing to make, as on a second run.
    if (added.value().isEmpty()) {
        out() << "The database of " << settings.dataSourceName
              << " has every index the program uses; nothing was changed." << Qt::endl;
        return Success;
    }
    for (const ShopIndex& index : added.value())
        out() << "Made the index " << index.name << " on " << index.onWhat() << "." << Qt::endl;
    out() << "No table was changed." << Qt::endl;
    return Success;
}

Outcome describeIndexes(Connection& connection)
{
    const Result<QList<ShopIndex>> missing = ShopIndexes::missing(connection);
    if (!missing.ok())
        return missing.error();
    // Missing indexes are printed as warnings and leave the outcome good; only a failure to find
    // out which are missing is returned as an error.
    for (const ShopIndex& index : missing.value())
        out() << "warning: no index on " << index.onWhat() << ", which " << index.servedReads
              << " would use; they read the whole table without it (kelmora-admin add-indexes makes it)" << Qt::endl;
    return {};
}
}  // namespace Admin
