#pragma once

#include "dataerror.h"

#include <QString>

#include <optional>

// Folders and files of the operator's data that only their owner may read:
// the shop database, the settings with the connection password, backups and
// exports.
namespace PrivateFiles {
// Makes the folder when it is missing, readable by its owner only (0700);
// missing folders above it are made as usual, and an existing folder is kept
// as it is.
Outcome makeFolder(const QString& path);

// Creates a new empty file readable by its owner only (0600), with its
// folder; fails when the file exists.
Outcome createFile(const QString& path);

// Why a new file may not take the name without replacing what has it: a
// file or folder of that name, or a symbolic link, even one whose target is
// missing (a file written through it would land at the target, made by
// whatever rules hold there). Nothing when the name is free.
std::optional<DataError> refusalToTake(const QString& path);

// Why no file may replace what has the name: anything but a regular file
// or a symbolic link (a folder, a device node, a FIFO, a socket), which a
// rename would turn into a file of ours or refuse only after the work.
// Nothing for a regular file, a symbolic link or a free name.
std::optional<DataError> refusalToReplace(const QString& path);

// Gives a finished file of the caller's the target name, readable by its
// owner only (0600). KeepExisting fails on any entry of that name, which
// stays as it is; ReplaceExisting replaces the entry itself, so a symbolic
// link is replaced by the file and nothing is written where it pointed,
// and fails on what refusalToReplace refuses.
enum class Placing { KeepExisting, ReplaceExisting };
Outcome place(const QString& finished, const QString& target, Placing placing);
}  // namespace PrivateFiles
