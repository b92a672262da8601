#pragma once

#include <QString>

#include <vector>

// The server's own fastest way out for the whole snapshot: the statements
// of the record set's own plan (one row range each) as COPY ... TO STDOUT
// through libpq, each on a connection and a thread of its own, every byte
// taken. Milliseconds; the benchmark links libpq directly, which the
// program never does.
namespace PgCopyStreams {
// connectionInfo: libpq's "host=... port=... dbname=... user=... password=...".
double readMs(const QString& connectionInfo, const std::vector<QString>& statements);
}  // namespace PgCopyStreams
