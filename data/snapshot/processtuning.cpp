#include "processtuning.h"

#include <dlfcn.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// SQLite's settings for the whole process, made before its first
// connection; after the library has started it refuses them and keeps its
// defaults. The ODBC driver uses the process's one copy of the library, so
// they reach every connection it opens. Without the library (a
// PostgreSQL-only computer) nothing happens.
// - The count of allocated memory off: SQLite counts every allocation
//   under one process-wide mutex, and its driver allocates for every row it
//   steps to, so that ranges read at once queue on that mutex. Nothing
//   reads the count.
// - Multi-thread mode: SQLite then takes no mutex of a connection's own on
//   each call, which the reader's threads paid for every row and column.
//   It requires what the program does anyway: each connection (and its
//   statements) is used by one thread at a time, the thread that opened it
//   (the screens' on the GUI thread, each reading range's on its own).
void tuneSqlite()
{
    constexpr int SqliteConfigMultiThread = 2;  // SQLITE_CONFIG_MULTITHREAD
    constexpr int SqliteConfigMemStatus = 9;    // SQLITE_CONFIG_MEMSTATUS
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using Config = int (*)(int, ...);
    if (const auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"))) {
        config(SqliteConfigMultiThread);
        config(SqliteConfigMemStatus, 0);
    }
    // The library stays loaded, as the driver will load it anyway.
}

// Column buffers are large and live as long as a screen is open. glibc
// serves large blocks from memory mapped for each and unmapped when freed,
// but after the first such free it raises that limit (up to 32 MiB) and
// serves them from its heaps instead, where what a closed snapshot freed
// stays resident (malloc_trim cannot give back the top of a thread's
// heap). A fixed limit keeps every large buffer mapped on its own.
void keepLargeBuffersMapped()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
}  // namespace

void ProcessTuning::apply()
{
    tuneSqlite();
    keepLargeBuffersMapped();
}
