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

// Fails, naming the path, when the driver cannot open a file there: the
// SQLite driver cuts a connection text's values at the first ";".
Outcome checkReachable(const QString& filePath);

// The default file: kelmora/kelmora.db in the user's XDG data folder.
QString defaultFilePath();
}  // namespace EmbeddedDatabase
