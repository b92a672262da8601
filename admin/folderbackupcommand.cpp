/*
 * Makes a backup of the shop, to a named file or into a folder of dated backups, and reports on
 * the last one recorded. The command sorts out its options first, then hands on to backupDatabase
 * or backupIntoFolder. A backup that succeeds on either path goes to record, which notes its file
 * in the shop's database, where describeLastBackup later reads it. In a folder the order is make,
 * record, then remove older ones, so a backup that fails costs no earlier one.
 */
#include "folderbackupcommand.h"

#include "admincommand.h"
#include "adminoutput.h"
#include "backupcommands.h"
#include "backuprecord.h"
#include "connection.h"
#include "datedbackups.h"
#include "serverdump.h"
#include "settings.h"
#include "shopbackup.h"
#include "shopsettings.h"

#include <QDir>
#include <QFileInfo>

namespace Admin {
namespace {
constexpr int MostKept = 1000;

int usageError(const QString& reason)
{
    return refuseUsage(reason, "kelmora-admin backup FILE [--overwrite], or kelmora-admin backup --to FOLDER --keep N");
}

// A backup the shop cannot be told of is still a backup: only a warning. A
// database without the shop's settings (made elsewhere, or before them)
// keeps no record, and check says so.
void record(const QString& file)
{
    Connection connection;
    Outcome recorded = connection.open(AppSettings::connection());
    if (recorded.ok()) {
        const Result<bool> installed = ShopSettings::isInstalled(connection);
        // Only a sure answer that the settings are absent ends this quietly. When the question
        // itself fails, the write is still tried, and its outcome decides whether the warning
        // appears.
        if (installed.ok() && !installed.value())
            return;
        // Stored in UTC, so a change of time zone or of summer time does not shift the backup's
        // age; describeLastBackup turns it to local time for display.
        recorded = BackupRecord::write(connection, BackupRecord{QDateTime::currentDateTimeUtc(), file});
    }
    if (!recorded.ok())
        err() << "warning: the backup is not recorded in the shop's database, so check cannot tell when it was "
                 "made: "
              << recorded.error().description << Qt::endl;
}

// Expects keep to have passed keptBackups. Every return before the call of record leaves the older
// backups untouched.
int backupIntoFolder(const QString& folderOption, int keep)
{
    if (const std::optional<DataError> refused = DatedBackups::refusedFolder(folderOption))
        return fail(QStringLiteral("no backup was made: %1").arg(refused->description));
    // Made absolute because the path goes into the record, which is read later by runs that may
    // start in another directory.
    const QString folder = QFileInfo(folderOption).absoluteFilePath();
    const Result<ShopStore> located = ShopBackup::locate(AppSettings::connection());
    if (!located.ok())
        return fail(QStringLiteral("no backup was made: %1").arg(located.error().description));
    const ShopStore& store = located.value();
    // The kind settles the file's name, the way the backup is made and, further down, which
    // backups are counted when old ones are removed.
    const DatedBackups::Kind kind = store.kind == ShopStore::Kind::EmbeddedFile ? DatedBackups::Kind::EmbeddedFile
                                                                                 : DatedBackups::Kind::ServerDump;
    const QString target = QDir(folder).absoluteFilePath(DatedBackups::fileName(QDateTime::currentDateTime(), kind));
    if (kind == DatedBackups::Kind::EmbeddedFile) {
        const Result<FileCheck> copied =
            ShopBackup::backup(store, AppSettings::connection(), target, ShopBackup::Existing::Keep);
        if (!copied.ok())
            return fail(QStringLiteral("no backup was made: %1").arg(copied.error().description));
        out() << "Copied the database " << store.file << " to " << target << " (readable by its owner only)." << Qt::endl
              << "Checked the copy: integrity ok, every table and column the program uses; "
              << copied.value().rowCountText() << "." << Qt::endl;
        for (const QString& problem : copied.value().foreignProblems())
            out() << "warning: " << problem << Qt::endl;
    } else {
        const Result<ServerDump::Made> dumped = ServerDump::write(store, AppSettings::connection(), target);
        if (!dumped.ok())
            return fail(QStringLiteral("no backup was made: %1").arg(dumped.error().description));
        out() << "Dumped the database " << store.database << " on the server " << store.host << ":" << store.port
              << " to " << target << " with pg_dump (readable by its owner only)." << Qt::endl
              << "Checked the dump: pg_restore reads it back, with the rows of "
              << counted(dumped.value().tablesWithData, "table", "tables") << "." << Qt::endl;
    }
    // Recorded before the older backups are removed, so that a failure in removing them does not
    // lose the note of a backup that is good.
    record(target);
    // Removal comes last, when the new backup is complete and checked. A failure here makes the
    // command fail although the new backup stands and is recorded.
    const Result<QStringList> removed = DatedBackups::keepNewest(folder, kind, keep);
    if (!removed.ok())
        return fail(removed.error());
    for (const QString& path : removed.value())
        out() << "Removed the older backup " << path << "." << Qt::endl;
    out() << "The folder keeps the newest " << counted(keep, "backup", "backups") << "." << Qt::endl;
    return Success;
}
}  // namespace

// Without --to, FILE is required and --keep refused; with --to, --keep is required and both FILE
// and --overwrite are refused. These checks come before any work on the database or the folder.
int backup(const CommandLine& line)
{
    const QString file = line.argument(0);
    if (!line.isSet("to")) {
        if (line.isSet("keep"))
            return usageError(QStringLiteral("--keep goes with --to FOLDER."));
        if (file.isEmpty())
            return usageError(QStringLiteral("backup takes FILE, or --to FOLDER."));
        const int status = backupDatabase(line);
        // Recorded only on success, and with the absolute path, since a relative FILE means
        // nothing outside this run's directory.
        if (status == Success)
            record(QFileInfo(file).absoluteFilePath());
        return status;
    }
    if (!file.isEmpty() || line.isSet("overwrite"))
        return usageError(QStringLiteral("backup takes FILE or --to FOLDER, not both; the folder's backups are never "
                                         "overwritten."));
    if (!line.isSet("keep"))
        return usageError(QStringLiteral("backup --to FOLDER needs --keep N, the number of backups the folder keeps."));
    const std::optional<int> keep = keptBackups(line.value("keep"));
    if (!keep)
        return usageError(keepRefusal(line.value("keep")));
    return backupIntoFolder(line.value("to"), *keep);
}

std::optional<int> keptBackups(const QString& value)
{
    bool isNumber = false;
    const int keep = value.toInt(&isNumber);
    // Text that is no number, or too large for an int, leaves isNumber false. Of the numbers, 0
    // and 1001 are refused while 1 and 1000 are taken; a keep of 0 would leave no backup at all.
    if (!isNumber || keep < 1 || keep > MostKept)
        return std::nullopt;
    return keep;
}

QString keepRefusal(const QString& value)
{
    // The typed value is filled in last, so a percent marker inside it is shown as typed and not
    // replaced.
    return QStringLiteral("--keep takes a whole number from 1 to %1, not \"%2\".").arg(MostKept).arg(value);
}

int refuseUsage(const QString& reason, const char* usage)
{
    err() << "kelmora-admin: " << reason << Qt::endl << "kelmora-admin: usage: " << usage << Qt::endl;
    return UsageError;
}

void describeLastBackup(Connection& connection)
{
    const Result<std::optional<BackupRecord>> recorded = BackupRecord::read(connection);
    // A record that cannot be read is reported like one that does not exist. The second question
    // only picks the advice: upgrade when the settings are surely absent, otherwise a first
    // backup.
    if (!recorded.ok() || !recorded.value()) {
        const Result<bool> installed = ShopSettings::isInstalled(connection);
        out() << "last good backup: none recorded ("
              << (installed.ok() && !installed.value()
                      ? "the database has no table for the shop's settings, which keeps the record; kelmora-admin upgrade adds it"
                      : "kelmora-admin backup records each one")
              << ")" << Qt::endl;
        return;
    }
    const BackupRecord& last = *recorded.value();
    out() << "last good backup: " << last.madeAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) << ", "
          << last.file << Qt::endl;
    // The days shown count the midnights passed, not full periods of 24 hours: from 23:00 to 01:00
    // the next day is one day.
    if (last.isStale(QDateTime::currentDateTimeUtc()))
        out() << "warning: the last good backup was made " << counted(last.madeAt.daysTo(QDateTime::currentDateTimeUtc()), "day", "days")
              << " ago; see \"Keeping the shop's data safe\" in the administrator's guide" << Qt::endl;
}
}  // namespace Admin
