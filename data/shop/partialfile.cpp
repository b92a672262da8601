/*
 * Makes a uniquely named file beside its target and marks it as in use through an flock held on an
 * open descriptor. create() sets the path and the lock, and the destructor deletes the file unless
 * keep() was called, then closes the descriptor, which releases the lock. removeLeftovers() tries
 * the same lock on files of that name pattern and deletes those where it gets it.
 */
#include "partialfile.h"

#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The files SQLite keeps beside a database it has open or did not close.
const QStringList Companions{QStringLiteral("-wal"), QStringLiteral("-journal"), QStringLiteral("-shm")};

// For ".shop.db.partial-a1B2c3-wal" group 1 captures "-wal"; for the main file the group stays
// uncaptured, which is how removeLeftovers() tells the two apart.
const QRegularExpression& partialName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\..+\\.(?:partial|restore|keep)-[A-Za-z0-9]{6}(-wal|-journal|-shm)?$"));
    return name;
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    for (const QString& suffix : Companions)
        QFile::remove(path + suffix);
}

// The lock is a whole-file lock of its own kind (flock), which SQLite's
// record locks on the same file neither take nor drop.
int lockedDescriptor(const QString& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link. O_CLOEXEC keeps the descriptor out of
    // programs started from here, which would otherwise go on holding the lock after this process
    // closed it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    // LOCK_NB fails at once instead of waiting while another descriptor holds the lock.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
}  // namespace

PartialFile::~PartialFile()
{
    // Removal comes before the close, so the lock still covers the file while it is deleted.
    if (!m_path.isEmpty() && !m_kept)
        removeWithCompanions(m_path);
    if (m_lock >= 0)
        ::close(m_lock);
}

Outcome PartialFile::create(const QString& target, const QString& purpose)
{
    const QFileInfo info(target);
    if (const Outcome folder = PrivateFiles::makeFolder(info.absolutePath()); !folder.ok())
        return folder;
    QTemporaryFile file(QStringLiteral("%1/.%2.%3-XXXXXX").arg(info.absolutePath(), info.fileName(), purpose));
    // The temporary object ends with this function and would otherwise take the file with it.
    file.setAutoRemove(false);
    if (!file.open())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("No file can be made in %1: %2").arg(info.absolutePath(), file.errorString())};
    m_path = file.fileName();
    m_lock = lockedDescriptor(m_path);
    return {};
}

void PartialFile::removeLeftovers(const QString& folder)
{
    const QDir directory(folder);
    const QStringList names = directory.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = partialName().match(name);
        if (!match.hasMatch())
            continue;
        const QString path = directory.filePath(name);
        if (QFileInfo(path).isSymLink())
            continue;
        if (match.hasCaptured(1)) {
            // A companion outlives its file only when a run ended between the two.
            const QString owner = path.chopped(match.capturedLength(1));
            // While the owner exists, its companions are left to the owner's own turn in the loop,
            // where the lock decides.
            if (!QFileInfo::exists(owner))
                QFile::remove(path);
            continue;
        }
        // flock belongs to the open file, not the process, so this also fails for a file that a
        // PartialFile in this same process has locked.
        const int descriptor = lockedDescriptor(path);
        if (descriptor < 0)
            continue;
        removeWithCompanions(path);
        ::close(descriptor);
    }
}
