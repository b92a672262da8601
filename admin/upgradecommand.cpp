/*
 * Upgrades a shop's database in an order that puts the step changing it last. upgrade reads the
 * recorded version, stops if it is already the latest, checks that the shop is complete, lists the
 * tables to be added and makes a backup; only then does SchemaVersion::upgrade run. A failure on
 * the way ends the command, so no step builds on one that failed. backupBeforeUpgrade picks the
 * kind of backup from where the shop is kept, and freeName gives it a name not yet taken.
 */
#include "upgradecommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "daybookcommand.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "privatefiles.h"
#include "serverdump.h"
#include "shopbackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Admin {
namespace {
// A name of its own in the folder: two upgrades in one second (another data
// source, a retry) keep both backups.
QString freeName(const QDir& folder, const QString& stamp, const QString& suffix)
{
    // The first try has no number, then come -2, -3 and so on: with a stamp S and ".db",
    // kelmora-before-upgrade-S.db and then kelmora-before-upgrade-S-2.db. Links are asked about
    // separately because exists() follows them and answers false for one whose target is gone.
    QString name = QStringLiteral("kelmora-before-upgrade-%1%2").arg(stamp, suffix);
    for (int second = 2; QFileInfo(folder.absoluteFilePath(name)).exists() || QFileInfo(folder.absoluteFilePath(name)).isSymLink(); ++second)
        name = QStringLiteral("kelmora-before-upgrade-%1-%2%3").arg(stamp).arg(second).arg(suffix);
    return folder.absoluteFilePath(name);
}

// The database as it was, kept before any step changes it: beside the
// embedded database's file, or for a server's database a dump in this
// counter's data folder. Answers where.
Result<QString> backupBeforeUpgrade(const ConnectionSettings& settings)
{
    const Result<ShopStore> located = ShopBackup::locate(settings);
    if (!located.ok())
        return located.error();
    const ShopStore& store = located.value();
    // Local time to the second, year first, so the names sort by date; it has no colon, which
    // Windows file names refuse.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (store.kind == ShopStore::Kind::EmbeddedFile) {
        const QString target = freeName(QFileInfo(store.file).dir(), stamp, QStringLiteral(".db"));
        const Result<FileCheck> copied = ShopBackup::backup(store, settings, target, ShopBackup::Existing::Keep);
        if (!copied.ok())
            return copied.error();
        return target;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kelmora");
    if (const Outcome made = PrivateFiles::makeFolder(folder); !made.ok())
        return made.error();
    const QString target = freeName(QDir(folder), stamp, QStringLiteral(".dump"));
    const Result<ServerDump::Made> dumped = ServerDump::write(store, settings, target);
    if (!dumped.ok())
        return dumped.error();
    return target;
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
    // An empty optional never equals a number, so a database that records no version goes on from
    // here even when it has every table.
    if (version.value() == SchemaSteps::Latest) {
        out() << "The database of " << name << " is at schema version " << SchemaSteps::Latest
              << ", this program's; nothing was changed." << Qt::endl;
        return Success;
    }
    if (const Outcome complete = isCompleteShop(connection, name); !complete.ok())
        return fail(complete.error());
    // Without a recorded version the shop's tables are what it surely holds.
    const int from = version.value().value_or(SchemaSteps::ShopTables);
    // Asked before the upgrade, since afterwards the tables would no longer be missing; the list
    // serves only the closing message.
    const Result<QStringList> added = SchemaVersion::missingTables(connection, from);
    if (!added.ok())
        return fail(added.error());
    const Result<QString> keptAs = backupBeforeUpgrade(settings);
    if (!keptAs.ok())
        return fail(joined(QStringLiteral("the database of %1 is not upgraded without a backup of it, and none could be "
                                          "made: %2")
                               .arg(name, keptAs.error().description),
                           QStringLiteral("nothing was changed.")));
    out() << "Backed up the database of " << name << " before upgrading it: " << keptAs.value() << Qt::endl;
    // The message promises an unchanged database, so SchemaVersion::upgrade has to leave nothing
    // behind when it fails. The backup stays in either case.
    if (const Outcome upgraded = SchemaVersion::upgrade(connection, from); !upgraded.ok())
        return fail(QStringLiteral("the database of %1 cannot be upgraded: %2; nothing was changed.")
                        .arg(name, upgraded.error().description));
    const QString what = added.value().isEmpty() ? QStringLiteral("no table was missing")
                                                 : QStringLiteral("added ") + listed(added.value());
    // Tests whether a version was recorded, not its value; from cannot tell, as it was filled with
    // ShopTables when there was none.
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
