#pragma once

#include <QString>

// The physical reference for the whole snapshot: every row of the order
// table read by a plain C loop of sqlite3_step, on threads of their own,
// each over a rowid range on a connection of its own, every value copied out
// in the type it is stored in. The benchmark links the library directly,
// which the program never does.
namespace SqliteStepLoop {
struct Times {
    double wholeMs = 0;
    double firstRowsMs = 0;  // until the first range's first rows are copied
};
Times read(const QString& file, int threads, int firstRows);
}  // namespace SqliteStepLoop
