#include "exportcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "csvexport.h"
#include "privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace Admin {
namespace {
QString rowsOf(qint64 rows, const QString& table)
{
    return QStringLiteral("%1 %2 of %3").arg(rows).arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), table);
}
}  // namespace

// Writes the table as CSV into the file, made private beside its place and
// renamed there once complete, or to standard output.
int exportTable(const CommandLine& line)
{
    const QString table = line.argument(0);
    const QString file = line.argument(1);
    const bool overwrite = line.isSet("overwrite");
    const CsvExport::FormulaGuard guard =
        line.isSet("no-formula-guard") ? CsvExport::FormulaGuard::Off : CsvExport::FormulaGuard::On;
    if (const Outcome checked = CsvExport::checkTable(table); !checked.ok())
        return fail(checked.error());
    if (!file.isEmpty() && !overwrite && takenWithoutOverwrite(file))
        return fail(refusedExisting(file));
    Connection connection;
    if (!connectTo(connection, AppSettings::connection()))
        return Failure;

    constexpr qint64 RowsWorthAProgressLine = 10000;
    const bool onTerminal = isatty(STDERR_FILENO);
    bool progressShown = false;
    const auto progress = [&](qint64 written, qint64 total) {
        if (!onTerminal || total < RowsWorthAProgressLine)
            return;
        progressShown = true;
        showProgress(QStringLiteral("Exporting ") + table, written, total);
    };
    const auto exported = [&](QIODevice& device) {
        const Result<qint64> written = CsvExport::write(connection, table, device, progress, guard);
        if (progressShown)
            err() << Qt::endl;
        return written;
    };

    if (file.isEmpty()) {
        QFile standardOutput;
        if (!standardOutput.open(stdout, QIODevice::WriteOnly))
            return fail(QStringLiteral("standard output cannot be written."));
        const Result<qint64> written = exported(standardOutput);
        if (!written.ok())
            return fail(QStringLiteral("the export stopped: %1").arg(written.error().description));
        err() << "Exported " << rowsOf(written.value(), table) << "." << Qt::endl;
        return Success;
    }
    const QFileInfo target(file);
    if (const Outcome folder = PrivateFiles::makeFolder(target.absolutePath()); !folder.ok())
        return fail(folder.error());
    QTemporaryFile partial(QStringLiteral("%1/.%2.partial-XXXXXX").arg(target.absolutePath(), target.fileName()));
    if (!partial.open())
        return fail(QStringLiteral("no file can be made in %1: %2").arg(target.absolutePath(), partial.errorString()));
    const Result<qint64> written = exported(partial);
    if (!written.ok())
        return fail(QStringLiteral("the export stopped, and %1 was not written: %2").arg(file, written.error().description));
    if (!partial.flush())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file, partial.errorString()));
    // A temporary file renamed is still removed with it unless told otherwise.
    const Outcome placed =
        PrivateFiles::place(partial.fileName(), target.absoluteFilePath(),
                            overwrite ? PrivateFiles::Placing::ReplaceExisting : PrivateFiles::Placing::KeepExisting);
    partial.setAutoRemove(!placed.ok());
    if (!placed.ok())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file, placed.error().description));
    out() << "Exported " << rowsOf(written.value(), table) << " to " << target.absoluteFilePath()
          << " (readable by its owner only)." << Qt::endl;
    return Success;
}
}  // namespace Admin
