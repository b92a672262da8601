#pragma once

#include "dataerror.h"
#include "settings.h"
#include "shopcheck.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

class Connection;

// Where a data source keeps the shop's data: a database file of the SQLite
// driver on this computer, or a database on a PostgreSQL server, whose own
// tools (pg_dump, pg_restore) back it up.
struct ShopStore {
    enum class Kind { EmbeddedFile, Server };
    Kind kind = Kind::EmbeddedFile;
    QString dataSourceName;
    QString driver;  // as the data source names it: a driver's name or library
    QString file;    // EmbeddedFile: the database file
    QString host;    // Server: where it is
    QString port;
    QString database;
    QString user;    // Server: the user of the settings

    // Server: the commands that back the database up into a file and put
    // such a file back, ready to paste into a shell.
    QString serverBackupCommand(const QString& file) const;
    QString serverRestoreCommand(const QString& file) const;
    // Server: the command that, after such a restore, sets the receipt
    // numbers to go on after the highest one given out before it.
    QString serverNumberingCommand(qint64 receiptsGivenOut) const;
};

// What the check of a database file found: SQLite's own integrity check, the
// shop's tables as kelmora-admin check sees them, what it holds besides them
// that they do not need (triggers, say), and each table's rows.
struct FileCheck {
    QStringList integrity;  // "ok" alone when sound
    ShopCheckReport report;  // the tables' shapes; their values are not read
    QList<ForeignObject> foreignObjects;  // the shop's own accepted triggers left out
    QList<QPair<QString, qint64>> rowCounts;  // the tables that exist

    bool sound() const;
    // Why the file is no sound shop database, one line each; empty when it is.
    QStringList problems() const;
    // The foreign objects, one line each.
    QStringList foreignProblems() const;
    // "customer 120 rows, emp 6 rows, …"
    QString rowCountText() const;
};

// Copies of the embedded shop database, made while the program may be open
// and writing, and the checks of such copies.
namespace ShopBackup {
// The store behind the settings' data source; fails when the data source is
// not registered or its driver is neither SQLite's nor PostgreSQL's.
Result<ShopStore> locate(const ConnectionSettings& settings);

// Checks a database file through the SQLite driver without trusting it: a
// file that is empty or not an SQLite database fails with that description
// before the driver sees it. The file must be nobody else's to change while
// it is checked (a copy). The triggers named in acceptedTriggers are the
// shop's own and not counted as foreign. With Integrity::Apart SQLite's
// integrity check is left to an IntegrityCheck of the caller's, and the
// check's integrity stays empty until the caller sets it.
enum class Integrity { Checked, Apart };
Result<FileCheck> checkFile(const QString& file, const QString& driver, const QStringList& acceptedTriggers = {},
                            Integrity integrity = Integrity::Checked);

// SQLite's integrity check of a database file, begun on a thread and a
// connection of its own when made, so that the caller can go on reading the
// file meanwhile (the check takes most of a check's time on a large shop).
// It only reads; a write that commits to the file must wait for lines().
class IntegrityCheck {
public:
    IntegrityCheck(const QString& file, const QString& driver);
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Waits for the check: "ok" alone when the file is sound.
    const QStringList& lines();

private:
    std::future<QStringList> m_running;
    std::optional<QStringList> m_lines;
};

// Copies the database of the settings' data source (an embedded one) into
// the new file as one consistent snapshot of what was committed: stores in
// progress on other connections are not in it and do not wait for it. The
// copy is readable by its owner only, made beside the target under another
// name and renamed into place only once its check is sound; an existing
// target is replaced only when asked. A target that is a symbolic link is
// refused, or with Replace the link itself is replaced: nothing is ever
// written where it points.
enum class Existing { Keep, Replace };
Result<FileCheck> backup(const ShopStore& store, const ConnectionSettings& settings, const QString& target,
                         Existing existing);

// Why the file is no database file before any driver opens it: missing, not
// a plain file, empty, without SQLite's header, or at a path the driver
// cannot open.
std::optional<DataError> notADatabaseFile(const QString& path);
// Whether an SQLite file holds fewer pages than its header counts, as a
// copy cut short does; reading its tables then fails before its integrity
// check can say why.
bool isCutShort(const QString& path);
// Why the path may not be written or read as a backup: it is the shop's
// database itself, or a file SQLite keeps beside it.
std::optional<DataError> isTheDatabaseItself(const QString& path, const ShopStore& store);

// Server: the highest receipt number the database has given out, its
// highest stored one, its number sequence's last or the highest the
// program records, whichever is higher (ReceiptIssued::givenOut).
Result<qint64> receiptsGivenOut(Connection& connection);

// ShopRestore (shoprestore.h) puts a backup in place of the embedded database.
}  // namespace ShopBackup
