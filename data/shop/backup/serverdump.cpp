/*
 * Backs up a server's shop database by running PostgreSQL's own tools as child processes. pg_dump
 * writes into a partial file beside the target, pg_restore lists that file, and the listing must
 * name the table customer before the file gets its final name. Both runs use one environment built
 * from the store and the settings. The order matters: refusals that need no server come first, and
 * keep() is reached only after the dump has been read back and placed.
 */
#include "serverdump.h"

#include "datasourceregistry.h"
#include "errornumbers.h"
#include "partialfile.h"
#include "privatefiles.h"
#include "shopbackup.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
// Failures made here share one error number, so the description alone tells them apart; errors
// from PartialFile and PrivateFiles pass through as they are.
DataError failure(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

// libpq reads the server, the database and the role from its environment as
// plain values: a database name holding "=" is never read as further
// connection settings, as it would be in --dbname.
QProcessEnvironment serverEnvironment(const ShopStore& store, const ConnectionSettings& settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited libpq variables, PGSERVICE or PGOPTIONS for instance, could send the tools
    // elsewhere or change how they work. keys() returns a list of its own, so removing entries
    // does not disturb the loop.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("PGHOST"), store.host);
    environment.insert(QStringLiteral("PGPORT"), store.port);
    environment.insert(QStringLiteral("PGDATABASE"), store.database);
    environment.insert(QStringLiteral("PGUSER"), store.user);
    environment.insert(QStringLiteral("PGPASSWORD"), settings.password);
    // Seconds allowed for connecting; the dump itself may take longer.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    // Without a mode in the data source libpq uses its default, since an inherited PGSSLMODE was
    // removed above.
    const QString sslMode = DataSourceRegistry::value(store.dataSourceName, QStringLiteral("SSLmode"));
    if (!sslMode.isEmpty())
        environment.insert(QStringLiteral("PGSSLMODE"), sslMode);
    return environment;
}

// exitCode means something only when ran is true: a tool that did not start, or that crashed, has
// no exit status of its own.
struct ToolRun {
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// Blocks until the tool ends. The umask is set in the child alone, so this program's own files
// keep their modes; a file the tool creates with mode 0666 comes out as 0600.
ToolRun runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Whatever the tool writes is its owner's alone from its first byte.
    process.setChildProcessModifier([] { ::umask(077); });
    process.start(program, arguments);
    ToolRun run;
    // -1 lifts QProcess's default limit of 30 seconds, which a large dump would exceed.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return run;
    run.ran = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

QString toolPath(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}
}  // namespace

Result<ServerDump::Made> ServerDump::write(const ShopStore& store, const ConnectionSettings& settings, const QString& target)
{
    const QString dump = toolPath("pg_dump");
    const QString restore = toolPath("pg_restore");
    if (dump.isEmpty() || restore.isEmpty())
        return failure(QStringLiteral("pg_dump and pg_restore, PostgreSQL's own tools, are not installed on this "
                                      "computer; install the Debian package postgresql-client."));
    const QString path = QFileInfo(target).absoluteFilePath();
    // Asked before the long dump; placing with KeepExisting below covers a file that appears under
    // the name meanwhile.
    if (const std::optional<DataError> refused = PrivateFiles::refusalToTake(path))
        return *refused;

    PartialFile::removeLeftovers(QFileInfo(path).absolutePath());
    PartialFile partial;
    if (const Outcome made = partial.create(path, QStringLiteral("partial")); !made.ok())
        return made.error();
    const QProcessEnvironment environment = serverEnvironment(store, settings);
    // The custom format is one pg_restore can read, which plain SQL text is not. With
    // --no-password a missing password ends the run with an error instead of a prompt that would
    // wait without limit.
    const ToolRun dumped = runTool(dump, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                          QStringLiteral("--file=") + partial.path()},
                                   environment);
    if (!dumped.ran)
        return failure(QStringLiteral("pg_dump did not run to its end."));
    if (dumped.exitCode != 0)
        return failure(QStringLiteral("pg_dump of the database %1 on %2:%3 failed (exit status %4): %5")
                           .arg(store.database, store.host, store.port, QString::number(dumped.exitCode), dumped.errors));

    // --list prints the archive's table of contents and connects to no server.
    const ToolRun listed = runTool(restore, {QStringLiteral("--list"), partial.path()}, environment);
    if (!listed.ran || listed.exitCode != 0)
        return failure(QStringLiteral("The dump cannot be read back by pg_restore: %1").arg(listed.errors));
    // Every table whose rows the dump holds has a "TABLE DATA schema name
    // owner" entry; the orders must be among them.
    static const QRegularExpression tableData(QStringLiteral("^\\d+; \\d+ \\d+ TABLE DATA \\S+ (\\S+) "),
                                              QRegularExpression::MultilineOption);
    Made made;
    bool holdsOrders = false;
    // A line such as "3456; 0 16390 TABLE DATA public customer shop" captures "customer"; the
    // multiline option lets ^ match at the start of each line.
    for (auto match = tableData.globalMatch(QString::fromUtf8(listed.output)); match.hasNext();) {
        const QString table = match.next().captured(1);
        ++made.tablesWithData;
        holdsOrders = holdsOrders || table == QLatin1String("customer");
    }
    if (!holdsOrders)
        return failure(QStringLiteral("The dump read back by pg_restore holds no rows of the table customer, so it "
                                      "is not kept."));
    if (const Outcome placed = PrivateFiles::place(partial.path(), path, PrivateFiles::Placing::KeepExisting); !placed.ok())
        return placed.error();
    partial.keep();
    return made;
}
