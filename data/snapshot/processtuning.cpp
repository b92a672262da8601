#include "processtuning.h"

#include <dlfcn.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// SQLite counts every allocation under one process-wide mutex unless told
// otherwise before its first connection, and its ODBC driver allocates for
// every row it steps to: ranges read at once on several connections then
// queue on that mutex and read slower than one stream. The driver uses the
// process's one copy of the library, so switching the count off before any
// connection reaches the driver. Nothing reads the count. Without the
// library (a PostgreSQL-only computer) nothing happens; after the library
// has started, SQLite refuses the change and keeps counting.
void stopSqliteAllocationCount()
{
    constexpr int SqliteConfigMemStatus = 9;  // SQLITE_CONFIG_MEMSTATUS
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using Config = int (*)(int, ...);
    if (const auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config")))
        config(SqliteConfigMemStatus, 0);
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
    stopSqliteAllocationCount();
    keepLargeBuffersMapped();
}
