#pragma once

#include "dataerror.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The shop backups found in a folder, for choosing one to restore: every
// readable SQLite file there that holds the shop's orders, whatever its
// name, newest first. Each file is only read.
struct FoundBackup {
    QString path;
    QDateTime madeAt;  // when the file was last written
    qint64 orders = 0;
};

namespace BackupListing {
// Fails only when the folder cannot be read; a file that is no shop
// backup (another file, a damaged one, one in use with a write-ahead log)
// is left out.
Result<QList<FoundBackup>> in(const QString& folder, const QString& driver);
}  // namespace BackupListing
