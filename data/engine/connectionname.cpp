/*
 * Builds connection names from one process-wide counter.
 */
#include "connectionname.h"

#include <QAtomicInteger>

QString ConnectionName::unique(QLatin1StringView use)
{
    // Atomic, so concurrent calls get different numbers.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-%1-%2").arg(use).arg(++counter);
}
