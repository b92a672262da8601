#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// What kelmora-admin tells the operator: results on standard output,
// failures and progress on standard error, and the exit status of each.
namespace Admin {
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

QTextStream& out();
QTextStream& err();

// Names as a sentence lists them: "a", "a and b", "a, b and c".
QString listed(const QStringList& names);

// A count and its noun: "1 year", "10 years".
QString counted(qint64 count, const char* one, const char* many);

// A sentence, its full stop dropped, and a clause after "; ": "nothing was
// copied: the target holds rows; the counter still works on …".
QString joined(const QString& sentence, const QString& clause);

// Prints "kelmora-admin: " and the message on standard error; answers Failure.
int fail(const QString& message);
int fail(const DataError& error);

// The line on the terminal that a long run keeps rewriting.
void showProgress(const QString& doing, qint64 done, qint64 total);

// Why the commands that take --overwrite refuse the file they are to write:
// it is no regular file (a folder, a device node, a FIFO), which nothing
// replaces; or, without --overwrite, it exists or is a symbolic link (even
// one whose target is missing). Nothing when the file may be written.
std::optional<QString> refusedTarget(const QString& file, bool overwrite);
}  // namespace Admin
