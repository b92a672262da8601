#pragma once

// SQLite's load_extension() runs a library's code inside the process, and
// the SQLite ODBC driver leaves it callable on every connection it opens:
// any statement could name a file to run. Once installed, every SQLite
// connection the process opens afterwards refuses it (the driver's own
// LoadExt setting, which a data source's owner chooses, still loads).
namespace SqliteExtensionGuard {
// The text a refused call fails with.
constexpr const char* RefusalText = "load_extension is not allowed on this connection";

// Installs the guard once for the process; later calls do nothing. False
// when the SQLite library is not at hand (no SQLite connection can open then).
bool install();
}  // namespace SqliteExtensionGuard
