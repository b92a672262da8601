#include "backuplisting.h"

#include "connection.h"
#include "embeddeddatabase.h"
#include "shopbackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {
// Byte 18 of an SQLite file's header is 2 in write-ahead-log mode: reading
// such a file would leave a log and an index beside it, and backup never
// makes one.
bool inLogMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray header = file.read(19);
    return header.size() < 19 || header.at(18) == 2;
}

std::optional<qint64> ordersIn(const QString& path, const QString& driver)
{
    Connection connection;
    if (!connection.openDriverText(EmbeddedDatabase::connectionText(path, driver)).ok())
        return std::nullopt;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM customer")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}
}  // namespace

Result<QList<FoundBackup>> BackupListing::in(const QString& folder, const QString& driver)
{
    const QDir directory(folder);
    if (!directory.exists() || !directory.isReadable())
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The folder %1 cannot be read.").arg(folder)};
    QList<FoundBackup> found;
    // Hidden files are the unfinished copies of a backup or restore.
    for (const QFileInfo& entry : directory.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QString path = entry.absoluteFilePath();
        if (ShopBackup::notADatabaseFile(path) || inLogMode(path))
            continue;
        if (const std::optional<qint64> orders = ordersIn(path, driver))
            found.append({path, entry.lastModified(), *orders});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundBackup& one, const FoundBackup& other) { return one.madeAt > other.madeAt; });
    return found;
}
