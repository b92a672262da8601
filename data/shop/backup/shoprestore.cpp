#include "shoprestore.h"

#include "databasefilelock.h"
#include "connection.h"
#include "embeddeddatabase.h"
#include "privatefiles.h"
#include "storetrial.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The files SQLite keeps beside a database: the write-ahead log and the
// rollback journal, which belong to the database's content, and the
// shared-memory index, which is rebuilt from the log.
const QString LogSuffix = QStringLiteral("-wal");
const QString JournalSuffix = QStringLiteral("-journal");
const QString IndexSuffix = QStringLiteral("-shm");

DataError refusal(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes the file's content to the disk, so that a rename that follows it
// never puts an empty or half-written file in place after a power cut.
bool synced(const QString& path, int flags = O_RDONLY)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool done = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return done;
}

bool copyInto(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError && synced(target);
}

QString datedName(const QString& file)
{
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int attempt = 1;; ++attempt) {
        const QString again = attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt);
        const QString name = QStringLiteral("%1/%2-replaced-%3%4%5")
                                 .arg(info.absolutePath(), info.completeBaseName(), stamp, again, suffix);
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + LogSuffix) && !QFileInfo::exists(name + JournalSuffix))
            return name;
    }
}

// A second name for the file: a link to it where the file system keeps
// links, otherwise a private copy made beside the new name and renamed there.
Outcome linkOrCopy(const QString& file, const QString& name)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0)
        return {};
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return refusal(QStringLiteral("%1 cannot be kept as %2: %3").arg(file, name, systemReason()));
    PartialFile copy;
    if (const Outcome made = copy.create(name, QStringLiteral("keep")); !made.ok())
        return made;
    if (!copyInto(file, copy.path()))
        return refusal(QStringLiteral("%1 cannot be copied to %2.").arg(file, copy.path()));
    if (const Outcome placed = PrivateFiles::place(copy.path(), name, PrivateFiles::Placing::KeepExisting); !placed.ok())
        return placed;
    copy.keep();
    return {};
}

DataError heldOpen(const DataError& locked)
{
    return DataError{locked.number,
                     locked.description
                         + QStringLiteral(" Close Kelmora DB wherever it uses this database (Exit on the main menu or a "
                                          "record screen) and any other program that has the file open, then run "
                                          "restore again.")};
}

DataError stopped()
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The restore was stopped after a step, as asked.")};
}

// The receipt number a trial order gets on the file; fails with the
// problems when the file cannot store what the program stores.
Result<std::optional<qint64>> trialReceipt(const QString& file, const QString& driver, const QString& backup)
{
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver)); !opened.ok())
        return opened.error();
    const Result<StoreTrialReport> trial = StoreTrial::run(connection);
    if (!trial.ok())
        return refusal(QStringLiteral("%1 cannot be tried with a new order: %2").arg(backup, trial.error().description));
    if (!trial.value().problems.isEmpty())
        return refusal(QStringLiteral("%1 is not a sound shop database: %2.")
                           .arg(backup, trial.value().problems.join(QLatin1String("; "))));
    return trial.value().receiptNumber;
}

qint64 sizeOrMissing(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}
}  // namespace

ShopRestore::ShopRestore(ShopStore store, QString backupFile, QStringList acceptedTriggers)
    : m_store(std::move(store)), m_backupFile(std::move(backupFile)), m_acceptedTriggers(std::move(acceptedTriggers))
{
}

ShopRestore::Fingerprint ShopRestore::fingerprintOf(const QString& path)
{
    Fingerprint print;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return print;
    print.exists = true;
    print.size = status.st_size;
    print.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    print.inode = status.st_ino;
    print.logSize = sizeOrMissing(path + LogSuffix);
    print.journalSize = sizeOrMissing(path + JournalSuffix);
    return print;
}

bool ShopRestore::stopsAfter(Step step)
{
    if (m_stopAfter != step)
        return false;
    m_copy.keep();
    return true;
}

Outcome ShopRestore::prepare()
{
    if (m_store.kind != ShopStore::Kind::EmbeddedFile)
        return refusal(QStringLiteral("The data source %1 keeps its data on a server: %2")
                           .arg(m_store.dataSourceName, m_store.serverRestoreCommand(m_backupFile)));
    const QString path = QFileInfo(m_backupFile).absoluteFilePath();
    if (const std::optional<DataError> refused = ShopBackup::notADatabaseFile(path))
        return *refused;
    if (const std::optional<DataError> refused = ShopBackup::isTheDatabaseItself(path, m_store))
        return *refused;
    if (QFileInfo(path + LogSuffix).size() > 0)
        return refusal(QStringLiteral("%1 has a write-ahead log beside it (%2): it is a database in use or one not "
                                      "closed cleanly, not a backup. Make a backup of it with kelmora-admin backup.")
                           .arg(path, path + LogSuffix));

    // The checks run on a private copy beside the database, which then
    // becomes the database by a rename: the backup itself is only read.
    PartialFile::removeLeftovers(QFileInfo(m_store.file).absolutePath());
    if (const Outcome made = m_copy.create(m_store.file, QStringLiteral("restore")); !made.ok())
        return made;
    if (!copyInto(path, m_copy.path()))
        return refusal(QStringLiteral("%1 cannot be copied to %2.").arg(path, m_copy.path()));
    if (stopsAfter(Step::Copied))
        return stopped();

    // SQLite's integrity check, the longest of the checks, reads the copy
    // while the others and the comparison go on; a damaged copy is refused
    // for that before any other reason.
    ShopBackup::IntegrityCheck integrity(m_copy.path(), m_store.driver);
    const auto damage = [&]() -> std::optional<DataError> {
        FileCheck checked;
        checked.integrity = integrity.lines();
        if (checked.integrity == QStringList{QStringLiteral("ok")})
            return std::nullopt;
        return refusal(
            QStringLiteral("%1 is not a sound shop database: %2.").arg(path, checked.problems().join(QLatin1String("; "))));
    };
    const auto damageOr = [&](const DataError& otherwise) { return damage().value_or(otherwise); };
    if (ShopBackup::isCutShort(m_copy.path())) {
        if (const std::optional<DataError> damaged = damage())
            return *damaged;
    }
    const Result<FileCheck> check =
        ShopBackup::checkFile(m_copy.path(), m_store.driver, m_acceptedTriggers, ShopBackup::Integrity::Apart);
    if (!check.ok())
        return damageOr(refusal(QStringLiteral("%1 cannot be read as a database: %2").arg(path, check.error().description)));
    if (const QStringList problems = check.value().report.problems(); !problems.isEmpty())
        return damageOr(refusal(QStringLiteral("%1 is not a sound shop database: %2.").arg(path, problems.join(QLatin1String("; ")))));
    if (!check.value().foreignObjects.isEmpty())
        return damageOr(refusal(QStringLiteral("%1 holds what the shop's tables do not need: %2.")
                                    .arg(path, check.value().foreignProblems().join(QLatin1String("; ")))));
    m_check = check.value();
    const Result<std::optional<qint64>> receiptAsItIs = trialReceipt(m_copy.path(), m_store.driver, path);
    if (!receiptAsItIs.ok())
        return damageOr(receiptAsItIs.error());
    if (stopsAfter(Step::Checked))
        return stopped();

    if (QFileInfo::exists(m_store.file)) {
        {
            DatabaseFileLock lock;
            if (const Outcome locked = lock.acquire(m_store.file); !locked.ok())
                return damageOr(heldOpen(locked.error()));
        }
        if (const std::optional<DataError> broken = ShopBackup::notADatabaseFile(m_store.file)) {
            // What a restore is often for: a database that no longer opens.
            m_account = RestoreAccount{m_store.file, broken->description, {}, false};
        } else {
            const Result<RestoreAccount> account = RestoreAccounts::compare(m_store.file, m_copy.path(), m_store.driver);
            if (!account.ok())
                return damageOr(refusal(
                    QStringLiteral("%1 cannot be compared with the database: %2").arg(path, account.error().description)));
            m_account = account.value();
        }
    }
    // What follows writes to the copy.
    if (const std::optional<DataError> damaged = damage())
        return *damaged;
    m_check.integrity = integrity.lines();
    // Taken once the comparison has closed the database, which then has
    // put what its log held into the file.
    m_compared = fingerprintOf(m_store.file);
    if (stopsAfter(Step::Compared))
        return stopped();

    if (m_account) {
        if (const Outcome numbered = RestoreAccounts::goOnNumbering(m_copy.path(), m_store.driver, *m_account); !numbered.ok())
            return refusal(QStringLiteral("The receipt numbers of the copy cannot be set: %1").arg(numbered.error().description));
        // Set to go on after the database's numbers, the copy is tried again.
        const Result<std::optional<qint64>> next = trialReceipt(m_copy.path(), m_store.driver, path);
        if (!next.ok())
            return next.error();
        m_account->receiptOfBackupAlone = receiptAsItIs.value();
        m_account->nextReceipt = next.value();
    }
    if (!synced(m_copy.path()))
        return refusal(QStringLiteral("%1 cannot be written to the disk: %2").arg(m_copy.path(), systemReason()));
    if (stopsAfter(Step::Numbered))
        return stopped();
    m_prepared = true;
    return {};
}

Outcome ShopRestore::keepDatabaseAs(const QString& keptAs)
{
    if (const Outcome kept = linkOrCopy(m_store.file, keptAs); !kept.ok())
        return kept;
    // A log or journal not yet put into the file belongs to it, and goes
    // with it under the new name.
    for (const QString& suffix : {LogSuffix, JournalSuffix}) {
        if (QFileInfo(m_store.file + suffix).size() <= 0)
            continue;
        if (const Outcome kept = linkOrCopy(m_store.file + suffix, keptAs + suffix); !kept.ok())
            return kept;
    }
    return {};
}

Result<QString> ShopRestore::replace()
{
    if (!m_prepared)
        return refusal(QStringLiteral("The backup has not been checked."));
    DatabaseFileLock lock;
    if (const Outcome locked = lock.acquire(m_store.file); !locked.ok())
        return heldOpen(locked.error());
    if (stopsAfter(Step::Locked))
        return stopped();
    if (fingerprintOf(m_store.file) != m_compared)
        return refusal(QStringLiteral("The database %1 changed after it was compared with the backup; run restore again.")
                           .arg(m_store.file));

    QString keptAs;
    if (m_compared.exists) {
        keptAs = datedName(m_store.file);
        if (const Outcome kept = keepDatabaseAs(keptAs); !kept.ok())
            return kept.error();
        // The kept log and journal must never be read with the restored
        // file: SQLite would apply them to it.
        for (const QString& suffix : {LogSuffix, JournalSuffix})
            QFile::remove(m_store.file + suffix);
    }
    if (stopsAfter(Step::Kept))
        return stopped();

    // rename() replaces the database's entry in one step.
    if (std::rename(QFile::encodeName(m_copy.path()).constData(), QFile::encodeName(m_store.file).constData()) != 0) {
        const DataError failed =
            refusal(QStringLiteral("%1 cannot be renamed to %2: %3").arg(m_copy.path(), m_store.file, systemReason()));
        // The database stays; its log and journal go back beside it.
        for (const QString& suffix : {LogSuffix, JournalSuffix}) {
            if (!keptAs.isEmpty() && QFileInfo::exists(keptAs + suffix))
                (void)linkOrCopy(keptAs + suffix, m_store.file + suffix);
        }
        return failed;
    }
    m_copy.keep();
    QFile::remove(m_store.file + IndexSuffix);
    synced(QFileInfo(m_store.file).absolutePath(), O_RDONLY | O_DIRECTORY);
    if (stopsAfter(Step::Replaced))
        return stopped();
    return keptAs;
}
