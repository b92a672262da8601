/*
 * Backs up and restores the embedded database and lists the backups in a folder. Backup and
 * restore first ask embeddedStore for the database's file; for a shop on a PostgreSQL server that
 * prints the server's own command instead and the run fails. A restore goes through a fixed order:
 * prepare checks the backup, the account says what would be lost, the operator confirms, and only
 * then does replace touch the database.
 */
#include "backupcommands.h"

#include "admincommand.h"
#include "adminoutput.h"
#include "backuplisting.h"
#include "embeddeddatabase.h"
#include "connection.h"
#include "settings.h"
#include "shopbackup.h"
#include "shoprestore.h"

#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace Admin {
namespace {
// The embedded database's file, or the advice for a server's database, whose
// own tools copy and restore it.
using ServerCommand = QString (ShopStore::*)(const QString& file) const;

bool confirmed(const QString& question)
{
    // The question ends without a newline, so it is flushed by hand; otherwise it could still sit
    // in the buffer while the program waits for an answer.
    out() << question << " [y/N] " << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    // Anything but y or yes, in either case and with blanks around it, means no. So does the end
    // of the input, which reads as an empty line.
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// An empty answer means the reason has already been printed. The tool and the command must belong
// together, since both go into the same advice: pg_dump with serverBackupCommand, pg_restore with
// serverRestoreCommand.
std::optional<ShopStore> embeddedStore(const char* tool, ServerCommand command, const QString& file)
{
    const Result<ShopStore> store = ShopBackup::locate(AppSettings::connection());
    if (!store.ok()) {
        fail(store.error());
        return std::nullopt;
    }
    if (store.value().kind == ShopStore::Kind::EmbeddedFile)
        return store.value();
    const ShopStore& server = store.value();
    fail(QStringLiteral("the data source %1 uses the database %2 on the PostgreSQL server %3:%4, which kelmora-admin "
                        "does not copy or replace; the server's own %5 does, as the README's \"Keeping the shop's "
                        "data safe\" tells:\n  %6")
             .arg(server.dataSourceName, server.database, server.host, server.port, QLatin1String(tool),
                  (server.*command)(file)));
    return std::nullopt;
}
// pg_restore puts back the dump's own number sequences, which would give
// the receipt numbers handed out since the dump once more.
void adviseServerNumbering()
{
    const Result<ShopStore> store = ShopBackup::locate(AppSettings::connection());
    // This is advice added to a restore that has already been refused, so each failure here ends
    // it silently.
    if (!store.ok() || store.value().kind != ShopStore::Kind::Server)
        return;
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return;
    // The number has to be read before the operator runs pg_restore. If the dump was made at
    // receipt 100 and 120 have been given out since, the restored sequence would go on at 101; the
    // command printed below carries the 120.
    const Result<qint64> givenOut = ShopBackup::receiptsGivenOut(connection);
    if (!givenOut.ok() || givenOut.value() == 0)
        return;
    err() << "Receipt numbers up to " << givenOut.value()
          << " were given out. pg_restore puts back the dump's numbering, so after it run this, so that none of "
             "them is given again:"
          << Qt::endl
          << "  " << store.value().serverNumberingCommand(givenOut.value()) << Qt::endl;
}
}  // namespace

int backupDatabase(const CommandLine& line)
{
    const QString file = line.argument(0);
    const bool overwrite = line.isSet("overwrite");
    const std::optional<ShopStore> store = embeddedStore("pg_dump", &ShopStore::serverBackupCommand, file);
    if (!store)
        return Failure;
    // Comes after the store is located, so a shop on a server gets the pg_dump advice even when
    // the file exists.
    if (const std::optional<QString> refused = refusedTarget(file, overwrite))
        return fail(*refused);
    const Result<FileCheck> copied = ShopBackup::backup(*store, AppSettings::connection(), file,
                                                        overwrite ? ShopBackup::Existing::Replace : ShopBackup::Existing::Keep);
    if (!copied.ok())
        return fail(QStringLiteral("no backup was made: %1").arg(copied.error().description));
    out() << "Copied the database " << store->file << " to " << QFileInfo(file).absoluteFilePath()
          << " (readable by its owner only)." << Qt::endl
          << "Checked the copy: integrity ok, every table and column the program uses; "
          << copied.value().rowCountText() << "." << Qt::endl;
    // The copy is the database as it is; restore will refuse what it holds
    // besides the tables unless the shop names it as its own.
    for (const QString& problem : copied.value().foreignProblems())
        out() << "warning: " << problem << Qt::endl;
    return Success;
}

// The backups in the folder, for choosing the one to restore.
int listBackups(const QString& folder)
{
    const Result<ShopStore> store = ShopBackup::locate(AppSettings::connection());
    // A server's shop, or settings that lead to no database, do not stop the listing: the default
    // driver then reads the backups.
    const bool embedded = store.ok() && store.value().kind == ShopStore::Kind::EmbeddedFile;
    const Result<QList<FoundBackup>> found =
        BackupListing::in(folder, embedded ? store.value().driver : QLatin1String(EmbeddedDatabase::DriverName));
    if (!found.ok())
        return fail(found.error());
    const QString where = QFileInfo(folder).absoluteFilePath();
    // An empty folder counts as a failure, so a script can tell it by the exit status.
    if (found.value().isEmpty())
        return fail(QStringLiteral("there is no shop backup in %1.").arg(where));
    out() << "Shop backups in " << where << ", newest first:" << Qt::endl;
    for (const FoundBackup& backup : found.value())
        out() << "  " << QFileInfo(backup.path).fileName() << "  "
              << backup.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << "  " << backup.orders
              << (backup.orders == 1 ? " order" : " orders") << Qt::endl;
    out() << "Restore one with: kelmora-admin restore " << where << "/FILE" << Qt::endl;
    return Success;
}

int restoreDatabase(const CommandLine& line)
{
    const QString file = line.argument(0);
    if (line.isSet("list"))
        return file.isEmpty() ? listBackups(line.value("list"))
                              : fail(QStringLiteral("restore takes a FILE to restore or --list FOLDER, not both."));
    if (file.isEmpty())
        return fail(QStringLiteral("restore needs the backup FILE to restore, or a FOLDER to list the backups in."));
    // Tested before the store is located, so a folder can be listed on a counter that works on a
    // server too.
    if (QFileInfo(file).isDir())
        return listBackups(file);
    const std::optional<ShopStore> store = embeddedStore("pg_restore", &ShopStore::serverRestoreCommand, file);
    if (!store) {
        adviseServerNumbering();
        return Failure;
    }
    ShopRestore restore(*store, file, line.values("allow-trigger"));
    if (const Outcome prepared = restore.prepare(); !prepared.ok())
        return fail(QStringLiteral("nothing was changed: %1").arg(prepared.error().description));
    out() << "Checked " << QFileInfo(file).absoluteFilePath()
          << ": integrity ok, every table and column the program uses; " << restore.check().rowCountText() << "."
          << Qt::endl;
    // Without an account there is nothing to confirm, and neither a terminal nor --yes is needed.
    // With one, its lines are printed even under --yes.
    if (const std::optional<RestoreAccount>& account = restore.account()) {
        for (const QString& accountLine : account->lines())
            out() << accountLine << Qt::endl;
        if (!line.isSet("yes")) {
            // Without a terminal, an empty input would count as a no and the run would end without
            // mentioning --yes.
            if (!isatty(STDIN_FILENO))
                return fail(QStringLiteral("nothing was changed: the database is replaced only when that is confirmed "
                                           "on a terminal, or with --yes."));
            if (!confirmed(QStringLiteral("Replace the database %1 with this backup?").arg(store->file))) {
                out() << "Nothing was changed." << Qt::endl;
                // Declining returns Failure as well, so Success always means that the database was
                // replaced or the backups were listed.
                return Failure;
            }
        }
    }
    const Result<QString> keptAs = restore.replace();
    if (!keptAs.ok())
        return fail(QStringLiteral("nothing was changed: %1").arg(keptAs.error().description));
    // An empty name is no error: it says that no database file was there to set aside.
    if (keptAs.value().isEmpty())
        out() << "There was no database " << store->file << " to keep." << Qt::endl;
    else
        out() << "Kept the database it replaces as " << keptAs.value() << "." << Qt::endl;
    out() << "Restored it as the database " << store->file << "." << Qt::endl;
    return Success;
}
}  // namespace Admin
