#pragma once

#include "dataerror.h"

#include <QString>

#include <optional>

#include <sys/types.h>

// The file an embedded database's connection opened, known by its device
// and inode. Other programs act on the shop's files: the file may be
// removed, or another file copied or moved to its path, while a connection
// holds the one it opened. SQLite then goes on writing to the file it holds,
// which the path no longer names (lost once it is closed), and its
// write-ahead log may later copy the old shop's pages into the new file. A
// write first makes sure the path still names the file opened.
class DatabaseFileIdentity {
public:
    // The file the path names now; none when nothing is there.
    static std::optional<DatabaseFileIdentity> of(const QString& path);

    const QString& path() const { return m_path; }
    // Fails, saying that the database file was replaced or removed and that
    // the program is to be started again, when the path names another file
    // or none.
    Outcome stillInPlace() const;

private:
    DatabaseFileIdentity(QString path, dev_t device, ino_t inode);

    QString m_path;
    dev_t m_device;
    ino_t m_inode;
};
