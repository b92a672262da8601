/*
 * Keeps the last backup's moment and file as two entries in the shop's settings, written in one
 * call and read back together.
 */
#include "backuprecord.h"

#include "shopsettings.h"

Outcome BackupRecord::write(Connection& connection, const BackupRecord& record)
{
    return ShopSettings::write(connection, {{QLatin1String(MomentKey), record.madeAt.toUTC().toString(Qt::ISODate)},
                                            {QLatin1String(FileKey), record.file}});
}

Result<std::optional<BackupRecord>> BackupRecord::read(Connection& connection)
{
    const Result<ShopSettings> settings = ShopSettings::read(connection);
    if (!settings.ok())
        return settings.error();
    const QDateTime moment = QDateTime::fromString(settings.value().value(QLatin1String(MomentKey)), Qt::ISODate);
    // A moment that does not parse as an ISO date counts as no record rather than as an error,
    // whatever the file entry holds.
    if (!moment.isValid())
        return std::optional<BackupRecord>();
    return std::optional<BackupRecord>(BackupRecord{moment, settings.value().value(QLatin1String(FileKey))});
}
