/*
 * Finds where the shop's data is kept, copies an embedded SQLite database into a checked backup
 * file, and words the shell commands for a database on a server. locate() fills the ShopStore that
 * the other steps work from. backup() takes a snapshot into a partial file, turns it into a single
 * file, passes it to checkFile() and places it only when the check is sound. Restoring uses the
 * same file tests and checkFile(), but may run the integrity check on a thread of its own through
 * IntegrityCheck.
 */
#include "shopbackup.h"

#include "connection.h"
#include "datasourceregistry.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "partialfile.h"
#include "privatefiles.h"
#include "receiptissued.h"
#include "schemasteps.h"
#include "sqlfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {
// The length is given so that the closing zero byte counts: 15 characters and the zero make the 16
// bytes compared.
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

// Makes one shell word of the text. Names made of the plain characters stay readable as they are;
// an empty word does not match the pattern and becomes '', so it still holds its place in the
// command.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Inside single quotes the shell cannot escape a quote, so the word is closed, an escaped
    // quote added and the word opened again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<DataError> unreachableByDriver(const QString& path)
{
    if (const Outcome reachable = EmbeddedDatabase::checkReachable(path); !reachable.ok())
        return reachable.error();
    return std::nullopt;
}

// Canonical paths follow symbolic links, so a link to the database counts as the database. They
// are empty for a missing file, and two missing files would look the same; absolute paths are
// compared then.
bool sameFile(const QString& one, const QString& other)
{
    const QFileInfo first(one);
    const QFileInfo second(other);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// Gives the lines SQLite reports, with SQL errors as lines among them, so that callers need one
// test: anything but "ok" alone is damage.
QStringList integrityOf(QSqlDatabase& database)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return QStringList{query.lastError().text()};
    QStringList lines;
    while (query.next())
        lines << query.value(0).toString();
    // next() returns false at the end and on an error alike; without this a check that broke off
    // could pass for a finished one.
    if (query.lastError().isValid())
        lines << query.lastError().text();
    return lines;
}

Result<qint64> rowsOf(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // A table name cannot be a bound value, so it goes into the text as the dialect quotes it.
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

}  // namespace

// The command holds no password; pg_dump asks for it or finds it by its usual means. One arg()
// call fills in the values together, so a "%1" inside a name is not taken for a place to fill.
QString ShopStore::serverBackupCommand(const QString& file) const
{
    return QStringLiteral("pg_dump --host=%1 --port=%2 --username=%3 --format=custom --file=%4 %5")
        .arg(shellWord(host), shellWord(port), shellWord(user), shellWord(file), shellWord(database));
}

// --clean with --if-exists drops the old objects without failing on absent ones, --no-owner gives
// what is restored to the connecting role, and the single transaction leaves the old data in place
// when a step fails.
QString ShopStore::serverRestoreCommand(const QString& file) const
{
    return QStringLiteral("pg_restore --host=%1 --port=%2 --username=%3 --dbname=%4 --clean --if-exists "
                          "--no-owner --single-transaction %5")
        .arg(shellWord(host), shellWord(port), shellWord(user), shellWord(database), shellWord(file));
}

// setval() stores the number as already used. With 120 given out and 115 the highest restored, the
// sequence is set to 120 and the next order gets 121; with 130 restored it gets 131. The quotes
// around 'customer' in the statement are why it goes through shellWord() as a whole.
QString ShopStore::serverNumberingCommand(qint64 receiptsGivenOut) const
{
    // Never below a receipt the restored rows hold.
    const QString statement =
        QStringLiteral("SELECT setval(pg_get_serial_sequence('customer', 'receipt_no'), "
                       "greatest(%1, (SELECT coalesce(max(receipt_no), 0) FROM customer)))")
            .arg(receiptsGivenOut);
    return QStringLiteral("psql --host=%1 --port=%2 --username=%3 --dbname=%4 --command=%5")
        .arg(shellWord(host), shellWord(port), shellWord(user), shellWord(database), shellWord(statement));
}

// Foreign objects do not make a file unsound; a caller that minds them must look at foreignObjects
// itself.
bool FileCheck::sound() const
{
    return problems().isEmpty();
}

QStringList FileCheck::problems() const
{
    // An empty list is also not "ok", so a check made with Integrity::Apart reads as damaged until
    // the caller fills in integrity. Three lines are quoted at most, as a damaged file can yield
    // many.
    if (integrity != QStringList{QStringLiteral("ok")})
        return {QStringLiteral("SQLite's integrity check finds it damaged: ") + integrity.mid(0, 3).join(QLatin1String("; "))};
    return report.problems();
}

QStringList FileCheck::foreignProblems() const
{
    return ShopCheck::problemsOf(foreignObjects);
}

// The tables come in the order of SchemaSteps::allTables(), in which checkFile() appends them; the
// text is empty when no table was counted.
QString FileCheck::rowCountText() const
{
    QStringList parts;
    for (const auto& [table, rows] : rowCounts)
        parts << QStringLiteral("%1 %2 %3").arg(table).arg(rows).arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return parts.join(QLatin1String(", "));
}

std::optional<DataError> ShopBackup::notADatabaseFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refusal(QStringLiteral("There is no file %1.").arg(path));
    if (!info.isFile())
        return refusal(QStringLiteral("%1 is not a file.").arg(path));
    // SQLite opens an empty file as a new database without tables, so the driver would not object
    // to it.
    if (info.size() == 0)
        return refusal(QStringLiteral("%1 is empty: it is no shop database.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusal(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // A file shorter than the header yields fewer bytes and so differs as well.
    if (file.read(SqliteHeader.size()) != SqliteHeader)
        return refusal(QStringLiteral("%1 is not an SQLite database: it is no shop database.").arg(path));
    return unreachableByDriver(path);
}

// True only when the header proves that pages are missing; a file that cannot be opened, or whose
// page count may be out of date, gives false and is left to the other checks.
bool ShopBackup::isCutShort(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An SQLite file begins with a header of 100 bytes, so a shorter file has lost part of even
    // that.
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return true;
    // SQLite stores its header numbers with the highest byte first: the bytes 0x10 0x00 give 4096.
    // The cast to quint8 keeps bytes from 0x80 up from turning negative where char is signed.
    const auto bigEndian = [&header](int at, int bytes) {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(header[at + i]);
        return value;
    };
    // The page count is kept only by writers that also keep the change
    // counter it was written at.
    if (bigEndian(24, 4) != bigEndian(92, 4))
        return false;
    // The size 65536 does not fit into two bytes, so SQLite stores it as 1.
    const quint64 pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    // With 4096-byte pages and a count of 10 the file needs 40960 bytes, so one of 40000 is cut
    // short. Extra bytes at the end are not held against it.
    return quint64(file.size()) < pageSize * bigEndian(28, 4);
}

std::optional<DataError> ShopBackup::isTheDatabaseItself(const QString& path, const ShopStore& store)
{
    // The empty suffix stands for the database itself. The names beside it are refused even while
    // no such file exists, because SQLite would take a file put there for its own log or journal.
    for (const QString& suffix : {QString(), LogSuffix, JournalSuffix, IndexSuffix}) {
        if (sameFile(path, store.file + suffix))
            return refusal(QStringLiteral("%1 is the shop's database itself (or a file SQLite keeps beside it).").arg(path));
    }
    return std::nullopt;
}

Result<qint64> ShopBackup::receiptsGivenOut(Connection& connection)
{
    return ReceiptIssued::givenOut(connection);
}

// Reads the registered data source and opens no database here, so a store that is returned may
// still be missing or out of reach.
Result<ShopStore> ShopBackup::locate(const ConnectionSettings& settings)
{
    const QString name = settings.dataSourceName;
    if (!DataSourceRegistry::exists(name))
        return refusal(QStringLiteral("There is no data source %1 on this computer; kelmora-admin setup registers it.").arg(name));
    ShopStore store;
    store.dataSourceName = name;
    store.driver = DataSourceRegistry::value(name, QStringLiteral("Driver"));
    const DataSourceRegistry::Keeping keeping = DataSourceRegistry::keeping(name);
    if (keeping == DataSourceRegistry::Keeping::Server) {
        store.kind = ShopStore::Kind::Server;
        store.host = DataSourceRegistry::value(name, QStringLiteral("Servername"));
        store.port = DataSourceRegistry::value(name, QStringLiteral("Port"));
        store.database = DataSourceRegistry::value(name, QStringLiteral("Database"));
        store.user = settings.user;
        if (store.port.isEmpty())
            store.port = QString::number(DataSourceRegistry::PostgreSQLDefaultPort);
        return store;
    }
    if (keeping != DataSourceRegistry::Keeping::File)
        return refusal(QStringLiteral("The data source %1 uses the driver \"%2\"; backup and restore know the SQLite "
                                      "and PostgreSQL drivers only.")
                           .arg(name, store.driver));
    const QString file = DataSourceRegistry::value(name, QStringLiteral("Database"));
    if (file.isEmpty())
        return refusal(QStringLiteral("The data source %1 names no database file.").arg(name));
    // Made absolute at once, so that later comparisons and renames do not depend on the working
    // directory.
    store.file = QFileInfo(file).absoluteFilePath();
    return store;
}

// The thread gets copies of both strings, since the caller's may be gone before it ends.
ShopBackup::IntegrityCheck::IntegrityCheck(const QString& file, const QString& driver)
    : m_running(std::async(std::launch::async, [file, driver] {
          // Opened on this thread because a Qt database connection may be used only by the thread
          // that made it. A failure to open becomes a line, which no caller can mistake for "ok".
          Connection connection;
          if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver)); !opened.ok())
              return QStringList{opened.error().description};
          return integrityOf(connection.database());
      }))
{
}

ShopBackup::IntegrityCheck::~IntegrityCheck()
{
    // A caller that returns early without asking for lines() waits here, so the thread has
    // finished with the file when the object is gone. After get() the future is no longer valid
    // and there is nothing to wait for.
    if (m_running.valid())
        m_running.wait();
}

const QStringList& ShopBackup::IntegrityCheck::lines()
{
    // A future gives its result once, so it is stored for later calls. Nothing is locked here: one
    // thread at a time may call this, and the reference lasts as long as the object.
    if (!m_lines)
        m_lines = m_running.get();
    return *m_lines;
}

// A result that is ok() means the check could be made, not that the file is good; callers must ask
// sound() or problems() too.
Result<FileCheck> ShopBackup::checkFile(const QString& file, const QString& driver, const QStringList& acceptedTriggers,
                                        Integrity integrity)
{
    if (const std::optional<DataError> refused = notADatabaseFile(file))
        return *refused;
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver)); !opened.ok())
        return opened.error();
    FileCheck check;
    if (integrity == Integrity::Checked) {
        check.integrity = integrityOf(connection.database());
        // Reading the tables of a damaged file could fail with a less telling error, so the check
        // ends here with report and rowCounts left empty.
        if (check.integrity != QStringList{QStringLiteral("ok")})
            return check;
    }
    const Result<ShopCheckReport> report = ShopCheck::run(connection, ShopCheck::StoredValues::NotRead);
    if (!report.ok())
        return report.error();
    check.report = report.value();
    const Result<QList<ForeignObject>> foreign = ShopCheck::foreignObjects(connection, acceptedTriggers);
    if (!foreign.ok())
        return foreign.error();
    check.foreignObjects = foreign.value();
    // Every table the program owns that the file holds.
    const QStringList present = connection.database().tables();
    for (const QString& table : SchemaSteps::allTables()) {
        // SQLite does not tell table names apart by case. A table the file lacks gets no entry,
        // which differs from a count of 0.
        if (!present.contains(table, Qt::CaseInsensitive))
            continue;
        const Result<qint64> rows = rowsOf(connection, table);
        if (!rows.ok())
            return rows.error();
        check.rowCounts.append({table, rows.value()});
    }
    return check;
}

// Everything that can be refused beforehand is refused before the first write, and the target's
// name is not touched until the finished copy has passed its check.
Result<FileCheck> ShopBackup::backup(const ShopStore& store, const ConnectionSettings& settings, const QString& target,
                                     Existing existing)
{
    if (store.kind != ShopStore::Kind::EmbeddedFile)
        return refusal(QStringLiteral("The data source %1 keeps its data on a server: %2")
                           .arg(store.dataSourceName, store.serverBackupCommand(target)));
    const QString path = QFileInfo(target).absoluteFilePath();
    // Comes before the questions about replacing: with Existing::Replace the shop's live database
    // could otherwise be named as the target.
    if (const std::optional<DataError> refused = isTheDatabaseItself(path, store))
        return *refused;
    if (const std::optional<DataError> refused = unreachableByDriver(path))
        return *refused;
    if (const std::optional<DataError> refused = PrivateFiles::refusalToReplace(path))
        return *refused;
    if (existing == Existing::Keep) {
        if (const std::optional<DataError> refused = PrivateFiles::refusalToTake(path))
            return *refused;
    }
    // A folder made here would hold the copy on this computer's own disk
    // when the one meant for it (a USB disk, say) is not mounted.
    if (const QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isDir())
        return refusal(QStringLiteral("There is no folder %1; a backup never makes one. Mount the disk the backup "
                                      "goes to, or make the folder, and run backup again.")
                           .arg(folder.absoluteFilePath()));

    PartialFile::removeLeftovers(QFileInfo(path).absolutePath());
    PartialFile partial;
    if (const Outcome made = partial.create(path, QStringLiteral("partial")); !made.ok())
        return made.error();
    {
        // One read transaction of its own: what other connections commit
        // meanwhile, or hold uncommitted, is not in the copy.
        Connection source;
        // This connection lives in a block of its own, so it is gone before the copy is opened for
        // its journal mode and its check.
        if (const Outcome opened = source.open(settings); !opened.ok())
            return opened.error();
        QSqlQuery query(source.database());
        // The file name in VACUUM INTO is an expression, so the path can be bound and needs no
        // quoting. SQLite accepts an existing file there only when it is empty, so nothing may be
        // written to the partial file before this.
        if (!query.prepare(QStringLiteral("VACUUM INTO ?")))
            return sqlFailure(query.lastError());
        query.addBindValue(partial.path());
        if (!query.exec())
            return sqlFailure(query.lastError());
    }
    // The copy is one file, without a log beside it, wherever it goes.
    if (const Outcome mode = setJournalMode(partial.path(), store.driver, QStringLiteral("DELETE")); !mode.ok())
        return mode.error();
    // Runs after the journal mode is set, so that it sees the file as it will be placed. No
    // accepted triggers are passed, so the shop's own may be listed as foreign; that does not make
    // the copy unsound.
    const Result<FileCheck> check = checkFile(partial.path(), store.driver);
    if (!check.ok())
        return check.error();
    if (!check.value().sound())
        return refusal(QStringLiteral("The copy does not check: ") + check.value().problems().join(QLatin1String("; ")));
    // Existing::Keep applies here again, for a file that took the name while the copy was made.
    const PrivateFiles::Placing placing = existing == Existing::Replace ? PrivateFiles::Placing::ReplaceExisting
                                                                       : PrivateFiles::Placing::KeepExisting;
    if (const Outcome placed = PrivateFiles::place(partial.path(), path, placing); !placed.ok())
        return placed.error();
    // Reached only once the copy has its final name; the returns above leave the partial file
    // without keep().
    partial.keep();
    return check;
}
