#pragma once

#include "dataerror.h"

#include <QString>

// A file being made beside its target under a name of its own,
// ".<target's name>.<purpose>-XXXXXX" (the purpose "partial", "restore" or
// "keep"), readable by its owner only, until it
// is complete and renamed into place (a backup, a restore's checked copy, an
// export). The process that makes it holds a lock on it for as long as the
// object lives; a file of such a name that no process holds is what an
// interrupted run left behind, and removeLeftovers() takes it away.
class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Makes the empty file in the target's folder (made when missing).
    Outcome create(const QString& target, const QString& purpose);
    const QString& path() const { return m_path; }

    // The file is no longer this object's to remove: renamed into place, or
    // left as a run that ends here would leave it. Its lock goes with the
    // object.
    void keep() { m_kept = true; }

    // Removes, in the folder, every partial file that no running process
    // holds, with the files SQLite keeps beside one (its log, journal and
    // index), and such companions whose file is gone.
    static void removeLeftovers(const QString& folder);

private:
    QString m_path;
    int m_lock = -1;
    bool m_kept = false;
};
