#pragma once

#include "dataerror.h"

#include <QString>

// The single-file SQLite database of a one-counter shop.
namespace EmbeddedDatabase {
constexpr const char* DriverName = "SQLite3";
// The driver waits this long for another connection's lock before failing.
constexpr int BusyTimeoutMilliseconds = 5000;

enum class FileUse { MayCreate, MustExist };

// A connection text straight to a database file through the driver, with
// the busy timeout; with MustExist a missing file fails instead of being made.
QString connectionText(const QString& filePath, const QString& driver = DriverName,
                       FileUse use = FileUse::MustExist);

// The default file: kelmora/kelmora.db in the user's XDG data folder.
QString defaultFilePath();

// Creates the file with the shop's tables in WAL journal mode through the
// SQLite ODBC driver (its name in the driver list, or a library path),
// readable by its owner only (0600), in a folder made 0700 when missing.
// Refuses to touch a file that already exists.
Outcome create(const QString& filePath, const QString& driver = DriverName);
}  // namespace EmbeddedDatabase
