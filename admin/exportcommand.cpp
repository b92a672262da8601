/*
 * Exports one table as CSV, either to standard output or to a file that takes its final name only
 * when complete. The table name and the target are checked before the connection is opened, so a
 * refusal costs no database work. Both routes share one lambda that writes the rows and ends the
 * progress line; the file route then closes the partial file, places it and only after that calls
 * keep.
 */
#include "exportcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "csvexport.h"
#include "partialfile.h"
#include "privatefiles.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace Admin {
namespace {
QString rowsOf(qint64 rows, const QString& table)
{
    return counted(rows, "row", "rows") + QStringLiteral(" of ") + table;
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
    if (!file.isEmpty()) {
        if (const std::optional<QString> refused = refusedTarget(file, overwrite))
            return fail(*refused);
    }
    Connection connection;
    if (!connectTo(connection, AppSettings::connection()))
        return Failure;

    // A total of 9999 rows shows no progress, 10000 does, provided standard error is a terminal.
    constexpr qint64 RowsWorthAProgressLine = 10000;
    const bool onTerminal = isatty(STDERR_FILENO);
    bool progressShown = false;
    const auto progress = [&](qint64 written, qint64 total) {
        if (!onTerminal || total < RowsWorthAProgressLine)
            return;
        // Remembered so that the closing line break is written only after a progress line;
        // otherwise a redirected error stream would get a stray blank line.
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
        // The count goes to standard error, since on standard output it would land in the CSV.
        err() << "Exported " << rowsOf(written.value(), table) << "." << Qt::endl;
        return Success;
    }
    const QFileInfo target(file);
    PartialFile::removeLeftovers(target.absolutePath());
    PartialFile partial;
    if (const Outcome made = partial.create(target.absoluteFilePath(), QStringLiteral("partial")); !made.ok())
        return fail(made.error());
    QFile device(partial.path());
    if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(partial.path(), device.errorString()));
    const Result<qint64> written = exported(device);
    if (!written.ok())
        return fail(QStringLiteral("the export stopped, and %1 was not written: %2").arg(file, written.error().description));
    // Closing flushes what is still buffered, so a full disk may show only here. The error is
    // therefore read after the close and before the file takes its final name.
    device.close();
    if (device.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file, device.errorString()));
    // The target was looked at before the export began, and a file may have turned up there since,
    // so the choice made by --overwrite is passed on again for the moment of placing.
    const Outcome placed =
        PrivateFiles::place(partial.path(), target.absoluteFilePath(),
                            overwrite ? PrivateFiles::Placing::ReplaceExisting : PrivateFiles::Placing::KeepExisting);
    if (!placed.ok())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file, placed.error().description));
    // Reached only once placing has succeeded; every failure above returns without it.
    partial.keep();
    out() << "Exported " << rowsOf(written.value(), table) << " to " << target.absoluteFilePath()
          << " (readable by its owner only)." << Qt::endl;
    return Success;
}
}  // namespace Admin
