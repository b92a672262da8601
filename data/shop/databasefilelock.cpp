#include "databasefilelock.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The bytes SQLite's unix file system layer locks: the pending, reserved
// and shared bytes of the database file (from 1 GiB, whatever the file's
// size), and the "dead man switch" of the WAL index, which every open WAL
// connection holds shared.
constexpr off_t DatabaseLockStart = 0x40000000;
constexpr off_t DatabaseLockLength = 512;
constexpr off_t IndexLockStart = 128;
constexpr off_t IndexLockLength = 1;

struct flock writeLock(off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Opens the file and takes the write lock; -1 with the holder's process
// number (0 when unknown) when another process holds a lock there.
int lockedDescriptor(const QString& path, off_t start, off_t length, pid_t& holder, QString& failure)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        failure = QStringLiteral("%1 cannot be opened for writing: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    struct flock lock = writeLock(start, length);
    if (::fcntl(descriptor, F_SETLK, &lock) == 0)
        return descriptor;
    struct flock probe = writeLock(start, length);
    holder = ::fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
    ::close(descriptor);
    return -1;
}
}  // namespace

DatabaseFileLock::~DatabaseFileLock()
{
    release();
}

Outcome DatabaseFileLock::acquire(const QString& databaseFile)
{
    release();
    const struct {
        QString path;
        off_t start;
        off_t length;
        int* descriptor;
    } parts[] = {
        {databaseFile, DatabaseLockStart, DatabaseLockLength, &m_databaseDescriptor},
        {databaseFile + QStringLiteral("-shm"), IndexLockStart, IndexLockLength, &m_indexDescriptor},
    };
    for (const auto& part : parts) {
        if (!QFileInfo::exists(part.path))
            continue;
        pid_t holder = 0;
        QString failure;
        *part.descriptor = lockedDescriptor(part.path, part.start, part.length, holder, failure);
        if (*part.descriptor >= 0)
            continue;
        release();
        if (!failure.isEmpty())
            return DataError{ErrorNumber::InvalidArgument, failure};
        const QString who = holder > 0 ? QStringLiteral("process %1").arg(holder) : QStringLiteral("another process");
        return DataError{ErrorNumber::DatabaseFailure,
                         QStringLiteral("The database %1 is open in %2.").arg(databaseFile, who)};
    }
    return {};
}

void DatabaseFileLock::release()
{
    for (int* descriptor : {&m_indexDescriptor, &m_databaseDescriptor}) {
        if (*descriptor >= 0)
            ::close(*descriptor);
        *descriptor = -1;
    }
}
