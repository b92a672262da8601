/*
 * Remembers which file a path named at one moment and later tells whether it still names the same
 * one. of() records device and inode, and stillInPlace() asks the file system again on each call.
 */
#include "databasefileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace {
// stat, never open: closing a descriptor of this process on the database
// file would drop every lock SQLite holds on it.
bool statOf(const QString& path, struct stat& status)
{
    // stat follows symbolic links, so a link pointed at another file counts as a replacement.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}
}  // namespace

DatabaseFileIdentity::DatabaseFileIdentity(QString path, dev_t device, ino_t inode)
    : m_path(std::move(path)), m_device(device), m_inode(inode)
{
}

std::optional<DatabaseFileIdentity> DatabaseFileIdentity::of(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || !statOf(path, status))
        return std::nullopt;
    return DatabaseFileIdentity(path, status.st_dev, status.st_ino);
}

Outcome DatabaseFileIdentity::stillInPlace() const
{
    struct stat status {};
    // Inode numbers are unique only within one device, so both must match. A failing stat is
    // treated like a removed file.
    if (statOf(m_path, status) && status.st_dev == m_device && status.st_ino == m_inode)
        return {};
    return DataError{ErrorNumber::DatabaseFileReplaced,
                     QStringLiteral("The database file %1 was replaced or removed while the program had it open, so "
                                    "nothing was stored. Close the program and start it again.")
                         .arg(m_path)};
}
