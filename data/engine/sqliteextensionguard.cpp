#include "sqliteextensionguard.h"

#include <dlfcn.h>

#include <initializer_list>

namespace {
// The few parts of SQLite's C interface used here, declared by hand: the
// program does not link SQLite itself but reaches the process's one copy,
// the one the ODBC driver uses, so that what it registers reaches the
// driver's connections.
using SqliteFunction = void (*)(void* context, int argumentCount, void** arguments);
using AutoExtension = int (*)(void (*entryPoint)());
using CreateFunction = int (*)(void* database, const char* name, int argumentCount, int textEncoding, void* data,
                               SqliteFunction function, SqliteFunction step, void (*final)(void*),
                               void (*destroy)(void*));
using ResultError = void (*)(void* context, const char* message, int length);
constexpr int SqliteOk = 0;
constexpr int SqliteUtf8 = 1;

CreateFunction createFunction = nullptr;
ResultError resultError = nullptr;

void refuseLoading(void* context, int, void**)
{
    resultError(context, SqliteExtensionGuard::RefusalText, -1);
}

// Run by SQLite for each connection as it opens: a function of the
// connection's own stands before the built-in one of the same name.
int guardConnection(void* database, char**, const void*)
{
    for (const int argumentCount : {1, 2}) {
        const int created = createFunction(database, "load_extension", argumentCount, SqliteUtf8, nullptr,
                                           refuseLoading, nullptr, nullptr, nullptr);
        if (created != SqliteOk)
            return created;
    }
    return SqliteOk;
}

bool installOnce()
{
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    const auto autoExtension = reinterpret_cast<AutoExtension>(dlsym(library, "sqlite3_auto_extension"));
    createFunction = reinterpret_cast<CreateFunction>(dlsym(library, "sqlite3_create_function_v2"));
    resultError = reinterpret_cast<ResultError>(dlsym(library, "sqlite3_result_error"));
    if (!autoExtension || !createFunction || !resultError)
        return false;
    // SQLite calls an automatic extension as an entry point of this shape.
    return autoExtension(reinterpret_cast<void (*)()>(&guardConnection)) == SqliteOk;
}
}  // namespace

bool SqliteExtensionGuard::install()
{
    static const bool installed = installOnce();
    return installed;
}
