#include "upgradecommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "daybookcommand.h"
#include "schemasteps.h"
#include "schemaversion.h"

#include <QSqlDatabase>

namespace Admin {
namespace {
// The tables of the steps after `from` that the database does not hold.
QStringList missingAfter(Connection& connection, int from)
{
    const QStringList present = connection.database().tables();
    QStringList missing;
    for (int step = from + 1; step <= SchemaSteps::Latest; ++step) {
        for (const QString& table : SchemaSteps::tablesOf(step)) {
            if (!present.contains(table, Qt::CaseInsensitive))
                missing << table;
        }
    }
    return missing;
}

QString listed(const QStringList& names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}
}  // namespace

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
    const QStringList added = missingAfter(connection, from);
    if (const Outcome upgraded = SchemaVersion::upgrade(connection, from); !upgraded.ok())
        return fail(QStringLiteral("the database of %1 cannot be upgraded: %2; nothing was changed.")
                        .arg(name, upgraded.error().description));
    const QString what = added.isEmpty() ? QStringLiteral("no table was missing")
                                         : QStringLiteral("added ") + listed(added);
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
