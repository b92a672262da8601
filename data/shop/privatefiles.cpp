/*
 * Makes folders and files that only their owner can read, and moves finished files onto their
 * final names. Each failure comes back as a DataError with a text for the operator, and nothing is
 * kept between calls. The two refusal checks only look at a name and change nothing. When
 * replacing, place() runs refusalToReplace itself; when keeping, it leaves the test for a taken
 * name to the system call that moves the file.
 */
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
DataError refusal(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A taken name gets its own wording, since the file there was deliberately kept; other errors
// carry the system's reason.
DataError notPlaced(const QString& target, int error)
{
    if (error == EEXIST)
        return refusal(QStringLiteral("%1 exists already; it is left as it is.").arg(target));
    return refusal(QStringLiteral("The file cannot be renamed to %1: %2").arg(target, systemReason(error)));
}
}  // namespace

Outcome PrivateFiles::makeFolder(const QString& path)
{
    const QFileInfo folder(path);
    // isDir() follows links, so a symbolic link to a folder counts as an existing folder.
    if (folder.isDir())
        return {};
    const QString absolute = folder.absoluteFilePath();
    // For /a/b/c, mkpath makes /a/b with the usual permissions, and mkdir then makes c with the
    // owner's alone, so c is at no moment open to others.
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath())
        || !QDir().mkdir(absolute, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The folder %1 cannot be made.").arg(absolute)};
    return {};
}

Outcome PrivateFiles::createFile(const QString& path)
{
    if (const Outcome folder = makeFolder(QFileInfo(path).absolutePath()); !folder.ok())
        return folder;
    QFile file(path);
    // NewOnly makes the open fail on an existing file instead of emptying it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The file %1 cannot be made: %2").arg(path, file.errorString())};
    return {};
}

std::optional<DataError> PrivateFiles::refusalToTake(const QString& path)
{
    const QFileInfo entry(path);
    // The link is tested first because exists() follows it, and would report a link with a missing
    // target as a free name.
    if (entry.isSymLink())
        return refusal(QStringLiteral("%1 is a symbolic link to %2; it is left as it is, and nothing is written "
                                      "where it points.")
                           .arg(path, entry.symLinkTarget()));
    if (entry.exists())
        return refusal(QStringLiteral("%1 exists already; it is left as it is.").arg(path));
    return std::nullopt;
}

std::optional<DataError> PrivateFiles::refusalToReplace(const QString& path)
{
    struct stat entry {};
    // lstat looks at the entry itself, so a link to a folder is seen as a link and may be
    // replaced.
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return std::nullopt;
    const auto refused = [&path](const char* what) {
        return refusal(QStringLiteral("%1 is %2, not a regular file; it is left as it is. Name a regular file.")
                           .arg(path, QLatin1String(what)));
    };
    // The mask drops the permission bits: mode 0100644 becomes 0100000, which is S_IFREG.
    switch (entry.st_mode & S_IFMT) {
    case S_IFREG:
    case S_IFLNK:
        return std::nullopt;
    case S_IFDIR:
        return refused("a folder");
    case S_IFCHR:
        return refused("a character device");
    case S_IFBLK:
        return refused("a block device");
    case S_IFIFO:
        return refused("a FIFO (named pipe)");
    case S_IFSOCK:
        return refused("a socket");
    default:
        return refused("a special file");
    }
}

Outcome PrivateFiles::place(const QString& finished, const QString& target, Placing placing)
{
    const QByteArray from = QFile::encodeName(finished);
    const QByteArray to = QFile::encodeName(target);
    // Set before the move, so the target name never shows the file with wider permissions.
    if (::chmod(from.constData(), S_IRUSR | S_IWUSR) != 0)
        return refusal(QStringLiteral("%1 cannot be made its owner's alone: %2").arg(finished, systemReason(errno)));
    // rename() replaces the directory entry, a symbolic link included; it
    // never follows one.
    if (placing == Placing::ReplaceExisting) {
        if (const std::optional<DataError> refused = refusalToReplace(target))
            return *refused;
        if (std::rename(from.constData(), to.constData()) != 0)
            return notPlaced(target, errno);
        return {};
    }
    // The test for a taken name and the rename are one step here, so no other process can take the
    // name in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, EEXIST
    // among them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return notPlaced(target, errno);
    // A file system without that rename: a hard link fails just the same on
    // any entry of the name.
    if (::link(from.constData(), to.constData()) != 0)
        return notPlaced(target, errno);
    ::unlink(from.constData());
    return {};
}
