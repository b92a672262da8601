/*
 * Plans the customer table's row ranges once, then has up to three plain readers go over the table
 * in as many threads as there are ranges, each reader run the given number of times. The medians
 * are paired with the record set's own times, which the caller measured and passes in. The ODBC
 * reference always runs; the other two depend on the build and on a non-empty argument.
 */
#include "snapshotreferences.h"

#include "connection.h"
#include "odbcfetchloop.h"
#include "tablereader.h"
#ifdef KELMORA_BENCH_SQLITE_STEP
#include "sqlitesteploop.h"
#endif
#ifdef KELMORA_BENCH_PG_COPY
#include "pgcopystreams.h"
#endif

#include <QSqlDatabase>

using namespace Bench;

std::vector<Figure> SnapshotReferences::measure(Connection& connection, const QString& sqliteFile, const QString& libpqInfo,
                                                double setFirst, double setLoad, int runs)
{
    std::vector<Figure> figures;
    TableReader planner(connection);
    const Result<TableReader::Plan> plan = planner.plan(QStringLiteral("customer"), QString());
    if (!plan.ok())
        fail(QStringLiteral("plan"), plan.error());
    // A reference into plan, which therefore has to live until the last reader is done.
    const std::vector<QString>& ranges = plan.value().statements;
    const QString threads = QStringLiteral(" on %1 threads").arg(ranges.size());
    constexpr int FirstBlockRows = 1024;
#ifdef KELMORA_BENCH_SQLITE_STEP
    if (!sqliteFile.isEmpty()) {
        std::vector<double> steps;
        std::vector<double> stepFirsts;
        for (int i = 0; i < runs; ++i) {
            // Takes only the number of ranges, not the statements: this loop splits the table by
            // rowid itself.
            const SqliteStepLoop::Times loop = SqliteStepLoop::read(sqliteFile, int(ranges.size()), FirstBlockRows);
            steps.push_back(loop.wholeMs);
            stepFirsts.push_back(loop.firstRowsMs);
        }
        figures.push_back({QStringLiteral("whole snapshot against a C loop of sqlite3_step copying every value") + threads,
                           setLoad, median(steps), QStringLiteral("ms"), QStringLiteral("sqlite3_step")});
        figures.push_back({QStringLiteral("first rows against the C loop's first rows"), setFirst, median(stepFirsts),
                           QStringLiteral("ms"), QStringLiteral("sqlite3_step")});
    }
#endif
    {
        QSqlDatabase database = connection.database();
        // Builds the full connection string, since the plain loop connects without Qt. A database
        // name of orders with a user reader becomes DSN=orders;UID=reader, while one that already
        // holds dsn=orders, in whatever case, gets no second DSN.
        QString text = database.databaseName();
        // As Qt's ODBC driver takes it: a data source's name unless the
        // text names a driver or a data source itself.
        if (!text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
            && !text.contains(QLatin1String("DSN="), Qt::CaseInsensitive))
            text = QStringLiteral("DSN=") + text;
        // An empty user or password is left out rather than sent as an empty value.
        if (!database.userName().isEmpty())
            text += QStringLiteral(";UID=") + database.userName();
        if (!database.password().isEmpty())
            text += QStringLiteral(";PWD=") + database.password();
        // The plan's own streaming options go along, so that both sides read through the driver in
        // the same way.
        if (!plan.value().source.streamingOptions.isEmpty())
            text += QLatin1Char(';') + plan.value().source.streamingOptions;
        std::vector<double> loops;
        std::vector<double> loopFirsts;
        for (int i = 0; i < runs; ++i) {
            const OdbcFetchLoop::Times loop = OdbcFetchLoop::read(text, ranges, FirstBlockRows);
            loops.push_back(loop.wholeMs);
            loopFirsts.push_back(loop.firstRowsMs);
        }
        figures.push_back({QStringLiteral("whole snapshot against the same ODBC driver read in a plain loop") + threads,
                           setLoad, median(loops), QStringLiteral("ms"), QStringLiteral("ODBC loop")});
        figures.push_back({QStringLiteral("first rows against the plain ODBC loop's first rows"), setFirst,
                           median(loopFirsts), QStringLiteral("ms"), QStringLiteral("ODBC loop")});
    }
#ifdef KELMORA_BENCH_PG_COPY
    if (!libpqInfo.isEmpty()) {
        std::vector<double> copies;
        // readMs gives only the whole time, so COPY has no figure for the first rows.
        for (int i = 0; i < runs; ++i)
            copies.push_back(PgCopyStreams::readMs(libpqInfo, ranges));
        figures.push_back({QStringLiteral("whole snapshot against parallel COPY streams") + threads, setLoad,
                           median(copies), QStringLiteral("ms"), QStringLiteral("libpq COPY")});
    }
#endif
    return figures;
}
