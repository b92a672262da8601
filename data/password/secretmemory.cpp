/*
 * Shuts the process's memory off from core dumps and hands the wiping of texts to SecretText.
 */
#include "secretmemory.h"

#include "secrettext.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool SecretMemory::forbidCoreDumps()
{
    const rlimit noCore{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &noCore) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    // Both calls have run by now, whichever failed.
    return limited && undumpable;
}

void SecretMemory::wipe(QString& text)
{
    SecretText::wipe(text);
}

void SecretMemory::wipe(QByteArray& bytes)
{
    SecretText::wipe(bytes);
}
