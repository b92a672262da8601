#pragma once

#include "dataerror.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Connection;

// The last good backup of the shop, kept among the shop's settings in its
// database, so that every counter's check tells the same, on either engine.
struct BackupRecord {
    static constexpr const char* MomentKey = "last_backup_at";  // ISO 8601, UTC
    static constexpr const char* FileKey = "last_backup_file";
    // A backup older than this is warned of.
    static constexpr int DaysBeforeWarning = 2;

    QDateTime madeAt;
    QString file;

    // Stores the record; a database without the shop's settings table is
    // refused (kelmora-admin upgrade adds it).
    static Outcome write(Connection& connection, const BackupRecord& record);
    // The record the database holds; none when it holds none.
    static Result<std::optional<BackupRecord>> read(Connection& connection);

    bool isStale(const QDateTime& now) const { return madeAt.addDays(DaysBeforeWarning) < now; }
};
