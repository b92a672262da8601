#include "upgradecommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "daybookcommand.h"
#include "schemasteps.h"
#include "schemaversion.h"

namespace Admin {
int upgrade(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    const QString name = settings.dataSourceName;
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const Result<std::optional<int>> version = SchemaVersion::recorded(connection);
    if (!version.ok())
        return fail(version.error());
    if (version.value() == SchemaSteps::Latest) {
        out() << "The database of " << name << " is at schema version " << SchemaSteps::Latest
              << ", this program's; nothing was changed." << Qt::endl;
        return Success;
    }
    if (const Outcome complete = isCompleteShop(connection, name); !complete.ok())
        return fail(complete.error());
    // Without a recorded version the shop's tables are what it surely holds.
    const int from = version.value().value_or(SchemaSteps::ShopTables);
    const Result<QStringList> added = SchemaVersion::missingTables(connection, from);
    if (!added.ok())
        return fail(added.error());
    if (const Outcome upgraded = SchemaVersion::upgrade(connection, from); !upgraded.ok())
        return fail(QStringLiteral("the database of %1 cannot be upgraded: %2; nothing was changed.")
                        .arg(name, upgraded.error().description));
    const QString what = added.value().isEmpty() ? QStringLiteral("no table was missing")
                                                 : QStringLiteral("added ") + listed(added.value());
    if (version.value())
        out() << "Upgraded the database of " << name << " from schema version " << *version.value() << " to "
              << SchemaSteps::Latest << ": " << what << "." << Qt::endl;
    else
        out() << "The database of " << name << " recorded no schema version; it now records version "
              << SchemaSteps::Latest << ": " << what << "." << Qt::endl;
    out() << "The orders, employees, expenditures and the password are as they were." << Qt::endl;
    return Success;
}
}  // namespace Admin
