#pragma once

#include <QByteArray>
#include <QString>

// Keeps the passwords a process holds (the database role's, the shop's as
// typed) from outliving their use: no core dump of the process, and texts
// overwritten before their memory goes back.
namespace SecretMemory {
// Turns core dumps off for this process (core size limit 0) and makes it
// undumpable, so that neither a crash nor another process of the same user
// (a debugger, /proc/<pid>/mem) reads its memory. Called first thing in each
// program's main(); true when both took.
bool forbidCoreDumps();

// SecretText::wipe, for the callers that keep their passwords here.
void wipe(QString& text);
void wipe(QByteArray& bytes);
}  // namespace SecretMemory
