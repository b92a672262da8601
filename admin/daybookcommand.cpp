/*
 * Adds the program's own tables to an existing shop's database and reports which of them are
 * there. addDayBook connects, refuses a database that lacks some of the shop's tables or columns,
 * and only then installs; the order matters, because the refusal tells the operator that nothing
 * was changed. Installing takes one of two routes, depending on whether the database records a
 * schema version. Both the install and the report start from the same list of missing tables.
 */
#include "daybookcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "daybookschema.h"
#include "pricelist.h"
#include "receiptissued.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "shopcheck.h"
#include "shopsettings.h"

namespace Admin {
namespace {
// What of the program's own tables is missing, the day book's first.
Result<QStringList> missing(Connection& connection)
{
    return SchemaVersion::missingTables(connection, SchemaSteps::ShopTables);
}
}  // namespace

Result<QStringList> DayBookTables::install(Connection& connection)
{
    // Read before anything is created, as afterwards the tables would no longer be missing. This
    // list is what the caller gets back as the names of those made.
    const Result<QStringList> before = missing(connection);
    if (!before.ok())
        return before.error();
    const Result<std::optional<int>> version = SchemaVersion::recorded(connection);
    if (!version.ok())
        return version.error();
    // A database that records its version gets the steps it lacks and
    // records the latest; one that records none stays without.
    if (version.value()) {
        if (const Outcome upgraded = SchemaVersion::upgrade(connection, *version.value()); !upgraded.ok())
            return upgraded.error();
        return before.value();
    }
    // Each install runs only when the one before it succeeded. An error is returned in place of
    // the names, and a new run reads afresh what is still missing.
    if (const Outcome dayBook = DayBookSchema::install(connection); !dayBook.ok())
        return dayBook.error();
    if (const Outcome priceList = PriceListStore::install(connection); !priceList.ok())
        return priceList.error();
    if (const Outcome shop = ShopSettings::install(connection); !shop.ok())
        return shop.error();
    if (const Outcome issued = ReceiptIssued::install(connection); !issued.ok())
        return issued.error();
    return before.value();
}

Result<QStringList> DayBookTables::presence(Connection& connection)
{
    const Result<QStringList> absent = missing(connection);
    if (!absent.ok())
        return absent.error();
    QStringList lines;
    // Walks the whole list of tables and not just the absent ones, so a complete database still
    // yields a line for each.
    for (const QString& table : SchemaSteps::tablesAfter(SchemaSteps::ShopTables)) {
        lines << (absent.value().contains(table) ? QStringLiteral("%1: absent (kelmora-admin add-day-book adds it)").arg(table)
                                                 : QStringLiteral("%1: present").arg(table));
    }
    return lines;
}

// The day book's indexes cover columns of the order table, and a database
// without the shop's tables is not a shop's.
Outcome isCompleteShop(Connection& connection, const QString& dataSourceName)
{
    // Only tables and columns matter here, so the check is told not to read the stored values.
    const Result<ShopCheckReport> shop = ShopCheck::run(connection, ShopCheck::StoredValues::NotRead);
    if (!shop.ok())
        return shop.error();
    // Everything lacking is collected before refusing, so the operator sees it in one message:
    // with table A and column B.C gone, the brackets hold "missing table A, missing column B.C".
    QStringList lacking;
    for (const TableCheck& table : shop.value().tables) {
        if (!table.exists)
            lacking << QStringLiteral("missing table %1").arg(table.table);
        for (const QString& column : table.missingColumns)
            lacking << QStringLiteral("missing column %1.%2").arg(table.table, column);
    }
    if (!lacking.isEmpty())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("the database of %1 is not a complete shop (%2); kelmora-admin check tells "
                                        "more. Nothing was changed.")
                             .arg(dataSourceName, lacking.join(QStringLiteral(", ")))};
    return {};
}

int addDayBook(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    if (const Outcome complete = isCompleteShop(connection, settings.dataSourceName); !complete.ok())
        return fail(complete.error().description);
    const Result<QStringList> made = DayBookTables::install(connection);
    if (!made.ok())
        return fail(QStringLiteral("the day book cannot be added: %1").arg(made.error().description));
    if (made.value().isEmpty())
        out() << "The database of " << settings.dataSourceName
              << " has the day book's and the price list's tables already; nothing was changed." << Qt::endl;
    else
        out() << "Added " << listed(made.value()) << " to the database of " << settings.dataSourceName
              << "; the orders, employees, expenditures and the password are as they were." << Qt::endl;
    return Success;
}
}  // namespace Admin
