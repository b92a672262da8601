#include "secretmemory.h"

#include <sodium.h>

#include <sys/prctl.h>
#include <sys/resource.h>

bool SecretMemory::forbidCoreDumps()
{
    const rlimit noCore{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &noCore) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

void SecretMemory::wipe(QString& text)
{
    if (!text.isNull()) {
        // data() detaches a shared text; the capacity covers characters
        // left behind by a shortened text.
        QChar* characters = text.data();
        sodium_memzero(characters, size_t(text.capacity()) * sizeof(QChar));
    }
    text = QString();
}

void SecretMemory::wipe(QByteArray& bytes)
{
    if (!bytes.isNull()) {
        char* data = bytes.data();
        sodium_memzero(data, size_t(bytes.capacity()));
    }
    bytes = QByteArray();
}
