#pragma once

#include "dataerror.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The backups a folder keeps one per run, named by the moment they were
// made (kelmora-2025-01-31-213000.db for an embedded database, .dump for a
// server's), so that their names sort as their age; the newest are kept and
// the older ones of the same kind removed.
namespace DatedBackups {
enum class Kind { EmbeddedFile, ServerDump };

// "kelmora-2025-01-31-213000.db", the moment as this computer's clock shows it.
QString fileName(const QDateTime& moment, Kind kind);
// Why backups cannot go into the folder: it does not exist (it is never
// made: a missing folder is most often a disk not mounted), it is no folder,
// or it cannot be written. Nothing when they can.
std::optional<DataError> refusedFolder(const QString& folder);
// The dated backups of that kind in the folder, newest first, as paths.
QStringList inFolder(const QString& folder, Kind kind);
// Removes all but the newest `keep` of them; answers the paths removed.
Result<QStringList> keepNewest(const QString& folder, Kind kind, int keep);
}  // namespace DatedBackups
