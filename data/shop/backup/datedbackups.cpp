/*
 * Names backup files by local clock time, checks the folder they are meant for, lists them and
 * thins them out. No state is kept between calls: the file names in the folder are the only record
 * of what exists. The pattern used for listing must therefore go on matching the names made here,
 * because the thinning deletes whatever the listing returns beyond the newest few.
 */
#include "datedbackups.h"

#include "errornumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
QString suffixOf(DatedBackups::Kind kind)
{
    return kind == DatedBackups::Kind::EmbeddedFile ? QStringLiteral(".db") : QStringLiteral(".dump");
}
}  // namespace

QString DatedBackups::fileName(const QDateTime& moment, Kind kind)
{
    return QStringLiteral("kelmora-") + moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + suffixOf(kind);
}

std::optional<DataError> DatedBackups::refusedFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString path = info.absoluteFilePath();
    if (!info.exists())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The folder %1 does not exist; backups go only into a folder that is there "
                                        "(a disk that is not mounted leaves none), and it is never made for them.")
                             .arg(path)};
    if (!info.isDir())
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("%1 is no folder.").arg(path)};
    if (!info.isWritable())
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The folder %1 cannot be written.").arg(path)};
    return std::nullopt;
}

QStringList DatedBackups::inFolder(const QString& folder, Kind kind)
{
    // A file under another name is not listed, and so is never removed by keepNewest. The pattern
    // admits both suffixes; the check in the loop narrows them to the kind asked for.
    static const QRegularExpression dated(QStringLiteral("^kelmora-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.(db|dump)$"));
    const QString suffix = suffixOf(kind);
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (dated.match(entry.fileName()).hasMatch() && entry.fileName().endsWith(suffix))
            names << entry.fileName();
    }
    // The zero-padded fields run from year to second, so descending text order is newest first:
    // 2025-02-01-000000 comes before 2025-01-31-213000.
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    for (const QString& name : names)
        paths << dir.absoluteFilePath(name);
    return paths;
}

Result<QStringList> DatedBackups::keepNewest(const QString& folder, Kind kind, int keep)
{
    // With five backups and keep at 3, the last two are left over; with three or fewer, the list
    // is empty and nothing is removed.
    const QStringList older = inFolder(folder, kind).mid(keep);
    QStringList removed;
    for (const QString& path : older) {
        QFile file(path);
        // The first failure ends the run. Files removed before it stay removed, and the caller
        // gets the error instead of their paths.
        if (!file.remove())
            return DataError{ErrorNumber::InvalidArgument,
                             QStringLiteral("The older backup %1 could not be removed: %2").arg(path, file.errorString())};
        removed << path;
    }
    return removed;
}
