/*
 * Gives the commands their two output streams, the wording of lists, counts and failures, and the
 * check of a file about to be written. Both fail functions end in the same line on standard error
 * and return the exit status, so a command can end with "return fail(...)".
 */
#include "adminoutput.h"

#include "privatefiles.h"

#include <QFileInfo>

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

QString listed(const QStringList& names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

QString counted(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString joined(const QString& sentence, const QString& clause)
{
    const QString stem = sentence.endsWith(QLatin1Char('.')) ? sentence.chopped(1) : sentence;
    return stem + QStringLiteral("; ") + clause;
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
    // The carriage return without a newline lets the next call overwrite the line. The share is
    // rounded down, 2 of 3 giving 66%, and a total of 0 shows 100% instead of dividing by zero.
    err() << "\r" << doing << ": " << done << " of " << total << " rows (" << (total > 0 ? done * 100 / total : 100)
          << "%)" << Qt::flush;
}

std::optional<QString> refusedTarget(const QString& file, bool overwrite)
{
    // Asked before overwrite is looked at, so --overwrite does not lift this refusal.
    if (const std::optional<DataError> refused = PrivateFiles::refusalToReplace(file))
        return refused->description;
    if (overwrite || !PrivateFiles::refusalToTake(file))
        return std::nullopt;
    const QFileInfo entry(file);
    if (entry.isSymLink())
        return QStringLiteral("%1 is a symbolic link to %2; it is left as it is, and nothing is written where it "
                              "points. Name another file, or add --overwrite to replace the link itself.")
            .arg(file, entry.symLinkTarget());
    return QStringLiteral("%1 exists already; it is left as it is. Name another file, or add --overwrite to replace it.")
        .arg(file);
}
}  // namespace Admin
