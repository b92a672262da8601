#pragma once

#include "dataerror.h"
#include "partialfile.h"
#include "restoreaccount.h"
#include "shopbackup.h"

#include <QString>
#include <QStringList>

#include <optional>

// Puts a backup in place of the embedded database, in two calls, so that the
// operator can be asked in between. prepare() copies the backup beside the
// database (the backup itself is only read), checks the copy as
// ShopBackup::checkFile does (it must hold no foreign object beyond the
// accepted triggers), makes sure no other process holds the database open,
// gives the account of what the database holds that the backup does not,
// and sets the copy to go on numbering after the receipt numbers the
// database gave out. replace() then keeps the database under a dated name
// beside it and renames the copy over it: the dated name is a second link to
// the same file, so a database is in place at every moment. Nothing changes
// unless every check holds; the copy of a run that ends early is removed by
// the next run.
class ShopRestore {
public:
    // Each step; tests stop a restore after one, as if its process ended there.
    enum class Step { Copied, Checked, Compared, Numbered, Locked, Kept, Replaced };

    ShopRestore(ShopStore store, QString backupFile, QStringList acceptedTriggers = {});

    // The restore ends after the step as a killed run would: nothing it made
    // is removed, and the call fails.
    void stopAfter(Step step) { m_stopAfter = step; }

    Outcome prepare();
    const FileCheck& check() const { return m_check; }
    // Empty when there is no database to replace.
    const std::optional<RestoreAccount>& account() const { return m_account; }

    // The replaced database's new name, empty when there was none. Fails,
    // changing nothing, when the database is held open again or changed
    // since prepare().
    Result<QString> replace();

private:
    struct Fingerprint {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0;  // nanoseconds
        quint64 inode = 0;
        qint64 logSize = -1;  // -1: none
        qint64 journalSize = -1;
        friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
    };
    static Fingerprint fingerprintOf(const QString& path);
    bool stopsAfter(Step step);
    Outcome keepDatabaseAs(const QString& keptAs);

    ShopStore m_store;
    QString m_backupFile;
    QStringList m_acceptedTriggers;
    std::optional<Step> m_stopAfter;
    PartialFile m_copy;
    FileCheck m_check;
    std::optional<RestoreAccount> m_account;
    Fingerprint m_compared;
    bool m_prepared = false;
};
