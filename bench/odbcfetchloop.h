#pragma once

#include <QString>

#include <vector>

// The floor the platform allows for the whole snapshot: the statements of
// the record set's own plan (one row range each) read through the same
// ODBC driver, with the same connection text and streaming options, each
// on a connection and a thread of its own, by a plain loop of SQLFetch and
// SQLGetData that copies every value out as text. Milliseconds.
namespace OdbcFetchLoop {
struct Times {
    double wholeMs = 0;
    double firstRowsMs = 0;  // until the first range's first rows are copied
};
// connectionText: the ODBC connection string (DSN=...;UID=...;PWD=...).
Times read(const QString& connectionText, const std::vector<QString>& statements, int firstRows);
}  // namespace OdbcFetchLoop
