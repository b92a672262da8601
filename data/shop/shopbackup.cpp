/*
 * Backs up, checks and restores the shop's database when it is an SQLite file, and for a
 * PostgreSQL server only words the command the operator has to run. locate turns a data source
 * into a ShopStore, which backup and restore then take. Both work the same way: fill a hidden
 * sibling file in the destination's folder, run checkFile on it, and put it in place only once it
 * has passed. A failure on the way removes the sibling, so a half-written file never carries the
 * final name.
 */
#include "shopbackup.h"

#include "connection.h"
#include "databasefilelock.h"
#include "datasourceregistry.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "privatefiles.h"
#include "sqlfailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

namespace {
// The length is given because the header's 16th byte is a NUL, which belongs to the comparison: 15
// visible characters and the NUL.
constexpr QByteArrayView SqliteHeader("SQLite format 3\0", 16);
// The files SQLite keeps beside a database while it is in use or after a
// crash: the write-ahead log, the rollback journal, the shared-memory index.
const QString LogSuffix = QStringLiteral("-wal");
const QString JournalSuffix = QStringLiteral("-journal");
const QString IndexSuffix = QStringLiteral("-shm");

DataError refusal(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

// Makes a word fit to paste into a POSIX shell. Plain words stay as they are; others go into
// single quotes, where a quote inside closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. An empty word does not match the pattern and becomes '', so it
// still counts as an argument.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<DataError> unreachableByDriver(const QString& path)
{
    if (const Outcome reachable = EmbeddedDatabase::checkReachable(path); !reachable.ok())
        return reachable.error();
    return std::nullopt;
}

// Why the file is no database before any driver opens it: missing, not a
// plain file, empty, or without SQLite's header.
std::optional<DataError> notADatabaseFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refusal(QStringLiteral("There is no file %1.").arg(path));
    if (!info.isFile())
        return refusal(QStringLiteral("%1 is not a file.").arg(path));
    if (info.size() == 0)
        return refusal(QStringLiteral("%1 is empty: it is no shop database.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusal(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // A file shorter than 16 bytes gives fewer bytes and so fails the comparison as well.
    if (file.read(SqliteHeader.size()) != SqliteHeader)
        return refusal(QStringLiteral("%1 is not an SQLite database: it is no shop database.").arg(path));
    return unreachableByDriver(path);
}

void removeWithCompanions(const QString& path)
{
    for (const QString& suffix : {QString(), LogSuffix, JournalSuffix, IndexSuffix})
        QFile::remove(path + suffix);
}

// An empty private file in the folder, named after the target, which the
// caller fills and renames or removes.
Result<QString> siblingFile(const QString& target, const QString& purpose)
{
    const QFileInfo info(target);
    if (const Outcome folder = PrivateFiles::makeFolder(info.absolutePath()); !folder.ok())
        return folder.error();
    // The sibling lies in the target's own folder so that the later rename stays within one file
    // system. For /b/shop.db and the purpose partial the name is /b/.shop.db.partial- and six
    // characters that QTemporaryFile picks.
    QTemporaryFile file(QStringLiteral("%1/.%2.%3-XXXXXX").arg(info.absolutePath(), info.fileName(), purpose));
    // Without this the file would vanish with the local object on return; from here on the caller
    // owns it.
    file.setAutoRemove(false);
    if (!file.open())
        return refusal(QStringLiteral("No file can be made in %1: %2").arg(info.absolutePath(), file.errorString()));
    return file.fileName();
}

bool sameFile(const QString& one, const QString& other)
{
    const QFileInfo first(one);
    const QFileInfo second(other);
    // The canonical path sees through symbolic links but is empty for a missing file, so it
    // decides only when both exist. Otherwise two missing files would count as the same one.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

std::optional<DataError> isTheDatabaseItself(const QString& path, const ShopStore& store)
{
    // The companions are compared too, even when they do not exist at the moment: a backup written
    // to the name of the log would be read by SQLite as the database's log.
    for (const QString& suffix : {QString(), LogSuffix, JournalSuffix, IndexSuffix}) {
        if (sameFile(path, store.file + suffix))
            return refusal(QStringLiteral("%1 is the shop's database itself (or a file SQLite keeps beside it).").arg(path));
    }
    return std::nullopt;
}

// A sound database gives exactly one line, "ok". SQL errors are added as lines as well, so a check
// that could not run to its end also differs from that single line and counts as damage.
QStringList integrityOf(QSqlDatabase& database)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return QStringList{query.lastError().text()};
    QStringList lines;
    while (query.next())
        lines << query.value(0).toString();
    if (query.lastError().isValid())
        lines << query.lastError().text();
    return lines;
}

Result<qint64> rowsOf(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
}

Outcome setJournalMode(const QString& file, const QString& driver, const QString& mode)
{
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver)); !opened.ok())
        return opened;
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=") + mode))
        return sqlFailure(query.lastError());
    return {};
}

// Finds a free name beside the file for the database being replaced: shop.db becomes
// shop-replaced-<stamp>.db, and a second one within the same second shop-replaced-<stamp>-2.db.
// Only the last suffix is split off, so a.b.db keeps a.b in front.
QString datedName(const QString& file)
{
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int attempt = 1;; ++attempt) {
        const QString again = attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt);
        const QString name = QStringLiteral("%1/%2-replaced-%3%4%5")
                                 .arg(info.absolutePath(), info.completeBaseName(), stamp, again, suffix);
        // The log's name must be free as well, because moveAside renames the log along with the
        // database and QFile::rename does not overwrite.
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + LogSuffix))
            return name;
    }
}

bool copyInto(const QString& source, const QString& target)
{
    QFile in(source);
    // Truncating writes into the file that siblingFile made, so its private permissions stay.
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        // Blocks of 1 MiB keep memory use level for a large database. An empty block before the
        // end means a read error, which must not pass for a complete copy.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
    }
    // The flush brings out a write error, such as a full disk, while it can still be reported.
    return out.flush();
}

// Moves the database and the log or journal that belong to it to the new
// name together, so that the kept copy opens as it was; the index is
// rebuilt from the log and goes.
Outcome moveAside(const QString& database, const QString& keptAs)
{
    if (!QFile::rename(database, keptAs))
        return refusal(QStringLiteral("%1 cannot be renamed to %2.").arg(database, keptAs));
    // SQLite finds a log or journal by the database's name, so each has to take the new name too;
    // committed changes may still be in the log alone.
    for (const QString& suffix : {LogSuffix, JournalSuffix}) {
        if (QFileInfo::exists(database + suffix) && !QFile::rename(database + suffix, keptAs + suffix))
            return refusal(QStringLiteral("%1 cannot be renamed to %2.").arg(database + suffix, keptAs + suffix));
    }
    QFile::remove(database + IndexSuffix);
    return {};
}
}  // namespace

// Only builds the text, which backup shows in its refusal; nothing is run. The values go in with
// one arg call, so a percent sign in one of them is not taken for a placeholder. The custom format
// is the one serverRestoreCommand's pg_restore reads.
QString ShopStore::serverBackupCommand(const QString& file) const
{
    return QStringLiteral("pg_dump --host=%1 --port=%2 --username=%3 --format=custom --file=%4 %5")
        .arg(shellWord(host), shellWord(port), shellWord(user), shellWord(file), shellWord(database));
}

QString ShopStore::serverRestoreCommand(const QString& file) const
{
    // --clean with --if-exists drops the old objects where they are present, and
    // --single-transaction leaves the server as it was if a step fails.
    return QStringLiteral("pg_restore --host=%1 --port=%2 --username=%3 --dbname=%4 --clean --if-exists "
                          "--no-owner --single-transaction %5")
        .arg(shellWord(host), shellWord(port), shellWord(user), shellWord(database), shellWord(file));
}

bool FileCheck::sound() const
{
    return problems().isEmpty();
}

QStringList FileCheck::problems() const
{
    // Damage hides all other findings, since checkFile does not fill the report then. Three lines
    // are enough to show; the check can give many. A FileCheck never filled has no "ok" line and
    // so is not sound either.
    if (integrity != QStringList{QStringLiteral("ok")})
        return {QStringLiteral("SQLite's integrity check finds it damaged: ") + integrity.mid(0, 3).join(QLatin1String("; "))};
    return report.problems();
}

QStringList FileCheck::foreignProblems() const
{
    return ShopCheck::problemsOf(foreignObjects);
}

// Gives text like "customer 12 rows, emp 1 row"; zero takes the plural.
QString FileCheck::rowCountText() const
{
    QStringList parts;
    for (const auto& [table, rows] : rowCounts)
        parts << QStringLiteral("%1 %2 %3").arg(table).arg(rows).arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return parts.join(QLatin1String(", "));
}

Result<ShopStore> ShopBackup::locate(const ConnectionSettings& settings)
{
    const QString name = settings.dataSourceName;
    if (!DataSourceRegistry::exists(name))
        return refusal(QStringLiteral("There is no data source %1 on this computer; kelmora-admin setup registers it.").arg(name));
    ShopStore store;
    store.dataSourceName = name;
    store.driver = DataSourceRegistry::value(name, QStringLiteral("Driver"));
    // A driver of no known engine leaves this empty. Empty equals neither engine below, so it ends
    // in the refusal that names the driver.
    const std::optional<Engine> engine = DataSourceRegistry::driverEngine(name);
    if (engine == Engine::PostgreSQL) {
        store.kind = ShopStore::Kind::Server;
        store.host = DataSourceRegistry::value(name, QStringLiteral("Servername"));
        store.port = DataSourceRegistry::value(name, QStringLiteral("Port"));
        store.database = DataSourceRegistry::value(name, QStringLiteral("Database"));
        // The user comes from the connection settings, the other server values from the data
        // source.
        store.user = settings.user;
        if (store.port.isEmpty())
            store.port = QString::number(DataSourceRegistry::PostgreSQLDefaultPort);
        return store;
    }
    if (engine != Engine::SQLite)
        return refusal(QStringLiteral("The data source %1 uses the driver \"%2\"; backup and restore know the SQLite "
                                      "and PostgreSQL drivers only.")
                           .arg(name, store.driver));
    const QString file = DataSourceRegistry::value(name, QStringLiteral("Database"));
    if (file.isEmpty())
        return refusal(QStringLiteral("The data source %1 names no database file.").arg(name));
    // Made absolute once here, so that later steps build the names of siblings and companions from
    // a full path.
    store.file = QFileInfo(file).absoluteFilePath();
    return store;
}

// An error means the file could not be opened or queried. A damaged or incomplete database is
// still a successful result, so the caller has to ask sound(). Foreign objects are only collected:
// restore refuses them, while backup does not look at them.
Result<FileCheck> ShopBackup::checkFile(const QString& file, const QString& driver, const QStringList& acceptedTriggers)
{
    if (const std::optional<DataError> refused = notADatabaseFile(file))
        return *refused;
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver)); !opened.ok())
        return opened.error();
    FileCheck check;
    check.integrity = integrityOf(connection.database());
    // A damaged file is not queried further; the report and the row counts stay empty.
    if (check.integrity != QStringList{QStringLiteral("ok")})
        return check;
    const Result<ShopCheckReport> report = ShopCheck::run(connection);
    if (!report.ok())
        return report.error();
    check.report = report.value();
    const Result<QList<ForeignObject>> foreign = ShopCheck::foreignObjects(connection, acceptedTriggers);
    if (!foreign.ok())
        return foreign.error();
    check.foreignObjects = foreign.value();
    for (const TableCheck& table : check.report.tables) {
        // Counting the rows of a missing table would fail and hide the report that names it as
        // missing.
        if (!table.exists)
            continue;
        const Result<qint64> rows = rowsOf(connection, table.table);
        if (!rows.ok())
            return rows.error();
        check.rowCounts.append({table.table, rows.value()});
    }
    return check;
}

// Copies the live database into a sibling of the target, makes it a single file, checks it and
// then gives it the target's name. The order matters: the check reads the file as it will be kept,
// and the target is not touched before the check has passed.
Result<FileCheck> ShopBackup::backup(const ShopStore& store, const ConnectionSettings& settings, const QString& target,
                                     Existing existing)
{
    if (store.kind != ShopStore::Kind::EmbeddedFile)
        return refusal(QStringLiteral("The data source %1 keeps its data on a server: %2")
                           .arg(store.dataSourceName, store.serverBackupCommand(target)));
    const QString path = QFileInfo(target).absoluteFilePath();
    if (const std::optional<DataError> refused = isTheDatabaseItself(path, store))
        return *refused;
    if (const std::optional<DataError> refused = unreachableByDriver(path))
        return *refused;
    // Asked before the copying, so that a taken name is refused at once and not after a long copy.
    // The placing at the end is told to keep an existing file too, for one that appears meanwhile.
    if (existing == Existing::Keep) {
        if (const std::optional<DataError> refused = PrivateFiles::refusalToTake(path))
            return *refused;
    }

    const Result<QString> partial = siblingFile(path, QStringLiteral("partial"));
    if (!partial.ok())
        return partial.error();
    // Once the sibling exists every failing return goes through here; a connection to it may have
    // left a log or journal, so the companions go too.
    const auto failed = [&](const DataError& error) {
        removeWithCompanions(partial.value());
        return error;
    };
    {
        // One read transaction of its own: what other connections commit
        // meanwhile, or hold uncommitted, is not in the copy.
        Connection source;
        if (const Outcome opened = source.open(settings); !opened.ok())
            return failed(opened.error());
        QSqlQuery query(source.database());
        if (!query.prepare(QStringLiteral("VACUUM INTO ?")))
            return failed(sqlFailure(query.lastError()));
        // VACUUM INTO accepts a target that exists only while it is empty, as siblingFile leaves
        // it. Binding the name spares quoting it in the statement.
        query.addBindValue(partial.value());
        if (!query.exec())
            return failed(sqlFailure(query.lastError()));
    }
    // The copy is one file, without a log beside it, wherever it goes.
    if (const Outcome mode = setJournalMode(partial.value(), store.driver, QStringLiteral("DELETE")); !mode.ok())
        return failed(mode.error());
    const Result<FileCheck> check = checkFile(partial.value(), store.driver);
    if (!check.ok())
        return failed(check.error());
    if (!check.value().sound())
        return failed(refusal(QStringLiteral("The copy does not check: ") + check.value().problems().join(QLatin1String("; "))));
    const PrivateFiles::Placing placing = existing == Existing::Replace ? PrivateFiles::Placing::ReplaceExisting
                                                                       : PrivateFiles::Placing::KeepExisting;
    if (const Outcome placed = PrivateFiles::place(partial.value(), path, placing); !placed.ok())
        return failed(placed.error());
    return check;
}

// Puts a backup in the database's place and keeps the old database under a dated name. All checks
// come before the lock and the renames, so a refused backup leaves the current database where it
// is.
Result<ShopBackup::Restored> ShopBackup::restore(const ShopStore& store, const QString& backupFile,
                                                 const QStringList& acceptedTriggers)
{
    if (store.kind != ShopStore::Kind::EmbeddedFile)
        return refusal(QStringLiteral("The data source %1 keeps its data on a server: %2")
                           .arg(store.dataSourceName, store.serverRestoreCommand(backupFile)));
    const QString path = QFileInfo(backupFile).absoluteFilePath();
    if (const std::optional<DataError> refused = notADatabaseFile(path))
        return *refused;
    if (const std::optional<DataError> refused = isTheDatabaseItself(path, store))
        return *refused;
    // The size of a missing file is 0, so a missing log and an empty one both pass. With content
    // in the log, copying the main file alone could lose committed changes.
    if (QFileInfo(path + LogSuffix).size() > 0)
        return refusal(QStringLiteral("%1 has a write-ahead log beside it (%2): it is a database in use or one not "
                                      "closed cleanly, not a backup. Make a backup of it with kelmora-admin backup.")
                           .arg(path, path + LogSuffix));

    // The checks run on a private copy beside the database, which then
    // becomes the database by a rename: the backup itself is only read.
    const Result<QString> staged = siblingFile(store.file, QStringLiteral("restore"));
    if (!staged.ok())
        return staged.error();
    const auto failed = [&](const DataError& error) {
        removeWithCompanions(staged.value());
        return error;
    };
    if (!copyInto(path, staged.value()))
        return failed(refusal(QStringLiteral("%1 cannot be copied to %2.").arg(path, staged.value())));
    const Result<FileCheck> check = checkFile(staged.value(), store.driver, acceptedTriggers);
    if (!check.ok())
        return failed(refusal(QStringLiteral("%1 cannot be read as a database: %2").arg(path, check.error().description)));
    if (!check.value().sound())
        return failed(refusal(QStringLiteral("%1 is not a sound shop database: %2.")
                                  .arg(path, check.value().problems().join(QLatin1String("; ")))));
    // Rows and tables can be sound while the file carries further objects, such as a trigger
    // outside acceptedTriggers. Such a file is refused, because it would become the live database.
    if (!check.value().foreignObjects.isEmpty())
        return failed(refusal(QStringLiteral("%1 holds what the shop's tables do not need: %2.")
                                  .arg(path, check.value().foreignProblems().join(QLatin1String("; ")))));

    // The lock object lives until the function returns, so it spans both renames below.
    DatabaseFileLock lock;
    if (const Outcome locked = lock.acquire(store.file); !locked.ok())
        return failed(DataError{locked.error().number,
                                locked.error().description
                                    + QStringLiteral(" Close Kelmora DB wherever it uses this database (Exit on the main "
                                                     "menu or a record screen) and any other program that has the file "
                                                     "open, then run restore again.")});
    Restored restored{check.value(), {}};
    // Without a current database there is nothing to keep, and keptAs stays empty; the way back
    // below tests for that.
    if (QFileInfo::exists(store.file)) {
        restored.keptAs = datedName(store.file);
        if (const Outcome moved = moveAside(store.file, restored.keptAs); !moved.ok())
            return failed(moved.error());
    }
    if (!QFile::rename(staged.value(), store.file)) {
        // The way back: the old database returns to its name, with its log or journal. Its outcome
        // is dropped, since the failed rename is the error to report.
        if (!restored.keptAs.isEmpty())
            (void)moveAside(restored.keptAs, store.file);
        return failed(refusal(QStringLiteral("%1 cannot be renamed to %2.").arg(staged.value(), store.file)));
    }
    return restored;
}
