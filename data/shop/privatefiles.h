#pragma once

#include "dataerror.h"

#include <QString>

// Folders and files of the operator's data that only their owner may read:
// the shop database, the settings with the connection password.
namespace PrivateFiles {
// Makes the folder when it is missing, readable by its owner only (0700);
// missing folders above it are made as usual, and an existing folder is kept
// as it is.
Outcome makeFolder(const QString& path);

// Creates a new empty file readable by its owner only (0600), with its
// folder; fails when the file exists.
Outcome createFile(const QString& path);
}  // namespace PrivateFiles
