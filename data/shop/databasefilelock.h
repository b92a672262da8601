#pragma once

#include "dataerror.h"

#include <QString>

// Keeps every SQLite connection out of a database file while it is
// replaced. SQLite's connections on this system take POSIX record locks on
// the database file (one byte range whatever the journal mode) and, in WAL
// mode, a shared lock on the shared-memory index beside it that they hold for
// as long as they are open. This takes write locks on the same bytes without
// waiting: it fails, naming the process, when any connection of another
// process has the file open in WAL mode or is inside a transaction, and while
// it is held, a connection that tries to read waits (its busy timeout).
//
// POSIX record locks belong to the process: whatever else in this process
// opens and closes the same file drops them, so the process must not open
// the database itself while it holds this.
class DatabaseFileLock {
public:
    DatabaseFileLock() = default;
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // Locks the database file and its "-shm" index when they exist; a
    // missing file is nothing to lock. Fails when another process holds
    // either, with its process number in the description.
    Outcome acquire(const QString& databaseFile);
    void release();

private:
    int m_databaseDescriptor = -1;
    int m_indexDescriptor = -1;
};
