#include "adminoutput.h"

namespace Admin {
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString& message)
{
    err() << "kelmora-admin: " << message << Qt::endl;
    return Failure;
}

int fail(const DataError& error)
{
    return fail(error.description);
}

void showProgress(const QString& doing, qint64 done, qint64 total)
{
    err() << "\r" << doing << ": " << done << " of " << total << " rows (" << (total > 0 ? done * 100 / total : 100)
          << "%)" << Qt::flush;
}

QString refusedExisting(const QString& file)
{
    return QStringLiteral("%1 exists already; it is left as it is. Name another file, or add --overwrite to replace it.")
        .arg(file);
}
}  // namespace Admin
