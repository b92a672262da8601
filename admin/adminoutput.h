#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What kelmora-admin tells the operator: results on standard output,
// failures and progress on standard error, and the exit status of each.
namespace Admin {
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

QTextStream& out();
QTextStream& err();

// Names as a sentence lists them: "a", "a and b", "a, b and c".
QString listed(const QStringList& names);

// Prints "kelmora-admin: " and the message on standard error; answers Failure.
int fail(const QString& message);
int fail(const DataError& error);

// The line on the terminal that a long run keeps rewriting.
void showProgress(const QString& doing, qint64 done, qint64 total);

// The refusal to replace a file that exists, or to write through a symbolic
// link, for the commands that take --overwrite.
QString refusedExisting(const QString& file);
// Whether the commands that take --overwrite refuse the file without it: it
// exists, or it is a symbolic link (even one whose target is missing).
bool takenWithoutOverwrite(const QString& file);
}  // namespace Admin
