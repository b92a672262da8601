#pragma once

#include <QString>

// The physical reference for the whole snapshot: every row of the order
// table read by a plain C loop of sqlite3_step, on threads of their own,
// each over a rowid range on a connection of its own, every value taken in
// the type it is stored in. Milliseconds; the benchmark links the library
// directly, which the program never does.
namespace SqliteStepLoop {
double readMs(const QString& file, int threads);
}  // namespace SqliteStepLoop
