#pragma once

#include "benchsupport.h"

#include <QString>

#include <vector>

class Connection;

// The order snapshot's like-for-like references, each reading the order
// table's row ranges as the record set plans them, on as many connections
// and threads: a C loop of sqlite3_step copying every value (sqliteFile,
// when the benchmark links libsqlite3), the same ODBC driver read in a plain
// loop (the floor the platform allows), and parallel COPY streams through
// libpq (libpqInfo, when it links libpq). setFirst and setLoad are the
// record set's first rows and whole snapshot, set against each.
namespace SnapshotReferences {
std::vector<Bench::Figure> measure(Connection& connection, const QString& sqliteFile, const QString& libpqInfo,
                                   double setFirst, double setLoad, int runs);
}  // namespace SnapshotReferences
