// Times the three performance figures over large shop databases against the
// engine's own client summing the same rows: an SQLite file with the
// program's indexes and a copy of it without any index (the bare tables of a
// shop database made elsewhere) against the sqlite3 client, and, when a
// PostgreSQL test server is named by the KELMORA_TEST_PG_* variables, the
// same rows on that server, with and then without the indexes, against psql.
//
//   kelmora-bench-figures [--orders N] [--runs N] [--whole-prices] [--keep FOLDER] [--sqlite-only]
//
// The databases are made afresh (in a temporary folder, or FOLDER) with N
// orders (1,000,000 unless told) spread over ten years, priced in rupees and
// paise (or whole rupees), ten employees and one expenditure row for every
// month; the sums cover the whole ten years. Each side is timed in turns,
// the median of the runs given; each client statement runs in a client of
// its own, as each figure opens a connection of its own.

#include "connection.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "performancefigures.h"
#include "processtuning.h"
#include "settings.h"
#include "shopsetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// The fills and the client's sums take the period from here, while measure writes the same two
// days in a form of its own, so both places change together.
constexpr const char* FirstDay = "2010-01-01";
constexpr const char* LastDay = "2019-12-31";
// Both end days counted: ten years of 365 days plus the leap days of 2012 and 2016 make 3652, so
// the offsets run from 0 to 3651, which is LastDay.
constexpr int Days = 3652;
constexpr int Employees = 10;
constexpr int Months = 120;

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "kelmora-bench-figures: %s\n", qPrintable(why));
    std::exit(1);
}

// A client program run on one statement: its output, or the end of the benchmark.
QByteArray runClient(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // No time limit, as filling a large shop can take long. waitForFinished is also false when the
    // program could not be started, so a missing client ends the benchmark too.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError())));
    // Trimmed of the line end the client prints, so that sameAmount can read a sum as a number.
    return process.readAllStandardOutput().trimmed();
}

// One database measured: how the program reaches it and how its client
// runs one statement.
struct Database {
    QString name;
    ConnectionSettings settings;
    // Each call starts a new client process, so the client's time includes that start.
    std::function<QByteArray(const QString& statement)> client;
    // In the order income, salary, expenditure, since measure compares them with the program's
    // totals by position.
    QStringList clientSums;
};

// The overtime total is passed in because each engine has its own way to write it. It has to give
// 0 and not null when no row has overtime, else salary plus overtime would be null as well.
QStringList clientSums(const QString& overtimeTotal)
{
    const QString period = QStringLiteral("between '%1' and '%2'").arg(QLatin1String(FirstDay), QLatin1String(LastDay));
    return {
        QStringLiteral("select sum(price) from customer where order_date %1").arg(period),
        QStringLiteral("select sum(salary) + %1 from emp where \"date\" %2").arg(overtimeTotal, period),
        QStringLiteral("select sum(tot_monthly_expend) from monthly_expend where \"date\" %1").arg(period),
    };
}

// A price worked out from the row number, so that every run holds the same amounts. For row 1 it
// is 7919 % 99999 + 1 = 7920, over 100.0 giving 79.20, or in whole rupees 7919 % 999 + 1 = 927.
// The + 1 keeps a price from being 0, and the .0 keeps the division from dropping the paise.
QString priceOf(bool wholePrices, const QString& number)
{
    return wholePrices ? QStringLiteral("(%1 * 7919) % 999 + 1").arg(number)
                       : QStringLiteral("((%1 * 7919) % 99999 + 1) / 100.0").arg(number);
}

// Synthetic rows in one transaction: prices of up to Rs. 999.99, every day
// of the ten years with its share of the orders.
QString sqliteFill(qint64 orders, bool wholePrices)
{
    // Order i falls on day i * Days / orders in whole numbers, so dates rise with i: of 1,000,000
    // orders, 0 to 273 fall on day 0, 274 on day 1 and 999,999 on day 3651, the last. Employee and
    // expenditure rows are dated the 28th, a day every month has. Employees 0, 3, 6 and 9 have
    // null overtime, so the sums meet nulls. The remainder signs need the space after them, or
    // QString::arg would read them as markers.
    return QStringLiteral(
               "BEGIN;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
               "INSERT INTO customer (cust_name, address, phone, order_date, deliv_date, shirt, pant, tot_qty, price) "
               "SELECT 'Customer ' || (i % 5000), 'Street ' || (i % 300), '555-' || (i % 10000), "
               "date('%2', '+' || (i * %3 / %1) || ' days'), date('%2', '+' || (i * %3 / %1 + 3) || ' days'), "
               "i % 4, i % 3, i % 4 + i % 3, %6 FROM n;"
               "WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM m WHERE j + 1 < %4), "
               "e(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM e WHERE k + 1 < %5) "
               "INSERT INTO emp (emp_name, address, phone, salary, attendance, \"date\", overtime) "
               "SELECT 'Employee ' || k, 'Lane ' || k, '555-01' || k, 8000 + 250 * k, 26, "
               "date('%2', '+' || j || ' months', '+27 days'), CASE WHEN k % 3 = 0 THEN NULL ELSE 150.5 * k END "
               "FROM m, e;"
               "WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM m WHERE j + 1 < %4) "
               "INSERT INTO monthly_expend (\"date\", material, plastic_bag, hanger, printer, elect_bill, phone_bill, "
               "gas_bill, water_bill, maintain, stationary, tot_monthly_expend) "
               "SELECT date('%2', '+' || j || ' months', '+27 days'), 5000, 800, 600, 300, 4200.75, 900, 1100, 450, "
               "700, 250, 14300.75 FROM m;"
               "COMMIT;")
        .arg(orders)
        .arg(QLatin1String(FirstDay))
        .arg(Days)
        .arg(Months)
        .arg(Employees)
        .arg(priceOf(wholePrices, QStringLiteral("i")));
}

// The same rows on PostgreSQL.
QString postgresFill(qint64 orders, bool wholePrices)
{
    // generate_series includes its end, hence orders - 1. It counts in BIGINT because i * Days
    // passes the 32-bit limit of 2,147,483,647: for i = 999,999 it is 3,651,996,348. The quotient
    // is cast back to INTEGER, the type PostgreSQL adds to a date, and a date plus an interval is
    // a timestamp, hence the cast to DATE. ANALYZE follows the commit to give the planner
    // statistics of the filled tables.
    return QStringLiteral(
               "BEGIN;"
               "INSERT INTO customer (cust_name, address, phone, order_date, deliv_date, shirt, pant, tot_qty, price) "
               "SELECT 'Customer ' || (i % 5000), 'Street ' || (i % 300), '555-' || (i % 10000), "
               "DATE '%2' + CAST(i * %3 / %1 AS INTEGER), DATE '%2' + CAST(i * %3 / %1 + 3 AS INTEGER), "
               "i % 4, i % 3, i % 4 + i % 3, %6 FROM generate_series(CAST(0 AS BIGINT), %1 - 1) AS n(i);"
               "INSERT INTO emp (emp_name, address, phone, salary, attendance, \"date\", overtime) "
               "SELECT 'Employee ' || k, 'Lane ' || k, '555-01' || k, 8000 + 250 * k, 26, "
               "CAST(DATE '%2' + make_interval(months => j) + INTERVAL '27 days' AS DATE), "
               "CASE WHEN k % 3 = 0 THEN NULL ELSE 150.5 * k END "
               "FROM generate_series(0, %4 - 1) AS m(j), generate_series(0, %5 - 1) AS e(k);"
               "INSERT INTO monthly_expend (\"date\", material, plastic_bag, hanger, printer, elect_bill, phone_bill, "
               "gas_bill, water_bill, maintain, stationary, tot_monthly_expend) "
               "SELECT CAST(DATE '%2' + make_interval(months => j) + INTERVAL '27 days' AS DATE), 5000, 800, 600, "
               "300, 4200.75, 900, 1100, 450, 700, 250, 14300.75 FROM generate_series(0, %4 - 1) AS m(j);"
               "COMMIT;"
               "ANALYZE;")
        .arg(orders)
        .arg(QLatin1String(FirstDay))
        .arg(Days)
        .arg(Months)
        .arg(Employees)
        .arg(priceOf(wholePrices, QStringLiteral("i")));
}

// Every index that is not a key's, as a shop database made elsewhere lacks them.
const char* const PostgresDropIndexes =
    "DO $$DECLARE i record; BEGIN FOR i IN SELECT indexname FROM pg_indexes x WHERE schemaname = 'public' "
    "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conname = x.indexname) "
    "LOOP EXECUTE 'DROP INDEX ' || quote_ident(i.indexname); END LOOP; END$$; ANALYZE;";

// Takes a copy to sort, so the caller's order is kept. With an even count it gives the upper of
// the middle two: 1, 2, 3, 4 gives index 2, which is 3. No values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What one round of the three sums took. timeClient fills only seconds and figures; the rest stays
// 0.
struct Timing {
    double seconds = 0;
    double longestPause = 0;  // from the start or one round of events to the next
    qint64 eventRounds = 0;
    int statements = 0;  // the largest number one figure sent
    QStringList figures;
};

Timing timeClient(const Database& database)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    for (const QString& statement : database.clientSums)
        timing.figures << QString::fromLocal8Bit(database.client(statement));
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    return timing;
}

// Times the program's three figures in the order of clientSums, processing events while they are
// summed.
Timing timeFigures(const Database& database, const FigurePeriod& period)
{
    Timing timing;
    QElapsedTimer timer;
    QElapsedTimer sinceEvents;
    // Atomic, so the count stays right if the hook is called from more than one thread.
    std::atomic<int> statements{0};
    SumOptions options;
    // The pause is read before events are processed and the timer started again afterwards, so the
    // time the events themselves take is not counted as a pause.
    options.whileSumming = [&timing, &sinceEvents] {
        ++timing.eventRounds;
        timing.longestPause = std::max(timing.longestPause, double(sinceEvents.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
        sinceEvents.start();
    };
    options.statementStarted = [&statements](const QString&) { ++statements; };
    timer.start();
    for (PerformanceFigure figure :
         {PerformanceFigure::Income, PerformanceFigure::Salary, PerformanceFigure::Expenditure}) {
        // Both begin anew for each figure: the count so that timing.statements ends as the largest
        // for one figure and not the sum, the timer so that a pause does not reach back into the
        // figure before.
        statements = 0;
        sinceEvents.start();
        const FigureTotal total = PerformanceFigures::sum(figure, period, database.settings, options);
        if (total.failure)
            fail(QStringLiteral("%1: %2").arg(total.failure->number).arg(total.failure->description));
        timing.figures << total.total.toText();
        timing.statements = std::max(timing.statements, statements.load());
    }
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    return timing;
}

// The client prints "2500.0" or "2500.0000" where the figure reads 2500.
bool sameAmount(const QString& figure, const QString& client)
{
    // Compared as amounts and not as text. If either text cannot be read as an amount, the two
    // count as different.
    const Result<Amount> ours = Amount::fromDecimalText(figure);
    const Result<Amount> theirs = Amount::fromDecimalText(client);
    return ours.ok() && theirs.ok() && ours.value() == theirs.value();
}

// One database's line of results, printed as it is measured and kept for the table.
struct Row {
    QString name;
    double ours = 0;
    double client = 0;
    Timing figures;
};

// Runs both sides once outside the medians, then in turns. The settings and the client have to
// reach the same rows, or totals are marked DIFFERENT.
Row measure(const Database& database, int runs)
{
    // The same days as FirstDay and LastDay, written month first.
    const FigurePeriod period = FigurePeriod::test(QStringLiteral("01/01/2010"), QStringLiteral("12/31/2019"));
    // Both sides read the database once before timing, so that both find it cached.
    const Timing clientTiming = timeClient(database);
    // This first run's time is left out of the medians, but its pause stands as the one to beat.
    Row row{database.name, 0, 0, timeFigures(database, period)};
    std::vector<double> ours;
    std::vector<double> client;
    // Taking turns lets a slow change in the machine's load fall on both sides alike.
    for (int run = 0; run < runs; ++run) {
        client.push_back(timeClient(database).seconds);
        const Timing timing = timeFigures(database, period);
        ours.push_back(timing.seconds);
        // The whole timing is taken over, so the statements, event rounds and pause printed below
        // belong to one and the same run.
        if (timing.longestPause > row.figures.longestPause)
            row.figures = timing;
    }
    row.ours = median(ours);
    row.client = median(client);
    // The order of clientSums and timeFigures; the three are matched by index alone.
    const char* names[] = {"income", "salary", "expenditure"};
    std::printf("\n%s\n%-12s %22s %22s\n", qPrintable(database.name), "figure", "Kelmora DB", "client");
    for (int i = 0; i < 3; ++i) {
        // The client's totals come from its first run, as nothing here writes to the database
        // between runs. A difference is printed but does not stop the benchmark.
        const bool same = sameAmount(row.figures.figures[i], clientTiming.figures[i]);
        std::printf("%-12s %22s %22s%s\n", names[i], qPrintable(row.figures.figures[i]),
                    qPrintable(clientTiming.figures[i]), same ? "" : "  DIFFERENT");
    }
    std::printf("median of %d runs: the three figures %.3f s, the client's three sums %.3f s, ratio %.2f\n", runs,
                row.ours, row.client, row.ours / row.client);
    std::printf("at most %d statements a figure; events let run %lld times a run, at most %.0f ms apart\n",
                row.figures.statements, row.figures.eventRounds, row.figures.longestPause * 1000);
    return row;
}

// Printed before and after the measurements, so that a busy machine shows beside the figures.
QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().trimmed()) : QStringLiteral("unknown");
}

// Read from the environment when the object is made. A port that is unset or no number becomes 0,
// which leaves the server unconfigured.
struct PgServer {
    QString host = qEnvironmentVariable("KELMORA_TEST_PG_HOST");
    int port = qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT");
    QString database = qEnvironmentVariable("KELMORA_TEST_PG_DATABASE");
    QString user = qEnvironmentVariable("KELMORA_TEST_PG_USER");
    QString password = qEnvironmentVariable("KELMORA_TEST_PG_PASSWORD");

    bool configured() const { return !host.isEmpty() && port > 0 && !database.isEmpty() && !user.isEmpty(); }

    QByteArray psql(const QString& onDatabase, const QString& sql) const
    {
        // The password goes in the environment, as psql has no option that takes it and arguments
        // show in the process list.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), password);
        // -X skips the user's psqlrc, and -q, -A and -t leave just the value, unpadded and without
        // headings, for sameAmount to read. -c stays right before the statement, which it takes as
        // its value.
        return runClient(QStringLiteral("psql"),
                         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-h"), host, QStringLiteral("-p"), QString::number(port), QStringLiteral("-U"),
                          user, QStringLiteral("-d"), onDatabase, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-c"), sql},
                         environment);
    }
};

void writeTable(const std::vector<Row>& rows)
{
    std::printf("\n| Database | Three figures | Client's three sums | Ratio | Statements a figure | Longest pause |\n"
                "|---|---|---|---|---|---|\n");
    for (const Row& row : rows)
        std::printf("| %s | %.0f ms | %.0f ms | %.2fx | %d | %.0f ms |\n", qPrintable(row.name), row.ours * 1000,
                    row.client * 1000, row.ours / row.client, row.figures.statements,
                    row.figures.longestPause * 1000);
}
}  // namespace

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    // Filling a large shop takes statements longer than a counter's.
    ServerTimeouts::leaveStatementsUntimed();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the performance figures on large shop databases."));
    parser.addHelpOption();
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("Orders in the database."),
                                          QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs of each side."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption wholeOption(QStringLiteral("whole-prices"), QStringLiteral("Prices in whole rupees."));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Make the databases in FOLDER and keep them."),
                                        QStringLiteral("FOLDER"));
    const QCommandLineOption sqliteOnlyOption(QStringLiteral("sqlite-only"),
                                              QStringLiteral("Leave a PostgreSQL test server unmeasured."));
    parser.addOptions({ordersOption, runsOption, wholeOption, keepOption, sqliteOnlyOption});
    parser.process(app);
    const qint64 orders = parser.value(ordersOption).toLongLong();
    // At least one run, as 0 or text that is no number would leave both medians at 0 and the ratio
    // undefined.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const bool wholePrices = parser.isSet(wholeOption);

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kelmora-bench-XXXXXX"));
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/kelmora-bench.db");
    const QString bareFile = folder + QStringLiteral("/kelmora-bench-bare.db");
    // The files that go with a database are removed too, or SQLite would find an old write-ahead
    // log beside the new file.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(file + suffix);
        QFile::remove(bareFile + suffix);
    }
    // Private data sources and default settings, as the program sees them.
    qputenv("ODBCINI", (folder + QStringLiteral("/odbc.ini")).toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, (folder + QStringLiteral("/kelmora.ini")).toLocal8Bit());
    // A kept folder may hold these from an earlier run; removing them starts this one from default
    // settings.
    QFile::remove(folder + QStringLiteral("/odbc.ini"));
    QFile::remove(folder + QStringLiteral("/kelmora.ini"));

    const QString driver = QLatin1String(KELMORA_SQLITE_ODBC_DRIVER);
    if (const Outcome created = ShopSetup::createEmbeddedFile(file, driver); !created.ok())
        fail(created.error().description);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto sqlite3 = [&environment](const QString& on, const QString& sql) {
        return runClient(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), on, sql}, environment);
    };
    QElapsedTimer filling;
    filling.start();
    sqlite3(file, sqliteFill(orders, wholePrices));
    // The same rows without an index: a copy, its indexes dropped.
    sqlite3(file, QStringLiteral("VACUUM INTO '%1'").arg(QString(bareFile).replace(QLatin1Char('\''), QLatin1String("''"))));
    // Lets SQLite write the DROP statements, one a line. Indexes with null sql are those SQLite
    // made itself for a key or unique constraint, which it refuses to drop.
    const QString drops = QString::fromLocal8Bit(sqlite3(
        bareFile, QStringLiteral("SELECT 'DROP INDEX ' || quote(name) || ';' FROM sqlite_master "
                                 "WHERE type = 'index' AND sql IS NOT NULL")));
    // VACUUM gives back the pages of the dropped indexes, so the bare file is not left larger than
    // its tables need.
    sqlite3(bareFile, drops + QStringLiteral("VACUUM;"));
    std::printf("SQLite: %s and, without indexes, %s\n  %lld orders from %s to %s, %d employee rows, %d expenditure "
                "rows, prices %s (made in %.1f s)\n",
                qPrintable(file), qPrintable(bareFile), orders, FirstDay, LastDay, Employees * Months, Months,
                wholePrices ? "in whole rupees" : "in rupees and paise", double(filling.elapsed()) / 1000);
    for (const auto& [name, path] : {std::pair{QStringLiteral("kelmora"), file}, std::pair{QStringLiteral("bare"), bareFile}}) {
        if (const Outcome registered = DataSourceRegistration::registerSqlite(name, path, driver); !registered.ok())
            fail(registered.error().description);
    }
    std::printf("load average before: %s\n", qPrintable(loadAverage()));

    std::vector<Row> rows;
    // total() gives 0.0 where sum() would give null.
    const QStringList sqliteSums = clientSums(QStringLiteral("total(overtime)"));
    rows.push_back(measure({QStringLiteral("SQLite, our indexes"), {QStringLiteral("kelmora")},
                            [&](const QString& sql) { return sqlite3(file, sql); }, sqliteSums},
                           runs));
    rows.push_back(measure({QStringLiteral("SQLite, no index"), {QStringLiteral("bare")},
                            [&](const QString& sql) { return sqlite3(bareFile, sql); }, sqliteSums},
                           runs));

    const PgServer server;
    if (server.configured() && !parser.isSet(sqliteOnlyOption)) {
        const QString name = QStringLiteral("kelmora_bench_figures");
        // Drops what a run that ended early left behind. Each statement has a psql call of its
        // own, since PostgreSQL refuses to create or drop a database inside a transaction block.
        server.psql(server.database, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        server.psql(server.database, QStringLiteral("CREATE DATABASE %1").arg(name));
        const QString source = QStringLiteral("benchpg");
        if (const Outcome registered = DataSourceRegistration::registerPostgreSQL(source, server.host, server.port, name);
            !registered.ok())
            fail(registered.error().description);
        const ConnectionSettings settings{source, server.user, server.password};
        {
            // Kept to this block so that it is gone before the database is dropped, which
            // PostgreSQL refuses while a session is connected to it.
            Connection connection;
            if (const Outcome opened = connection.open(settings); !opened.ok())
                fail(opened.error().description);
            if (const Outcome installed = ShopSetup::installTables(connection.database()); !installed.ok())
                fail(installed.error().description);
        }
        server.psql(name, postgresFill(orders, wholePrices));
        const auto psql = [&](const QString& sql) { return server.psql(name, sql); };
        // PostgreSQL has no total(), so null overtime is turned to 0 before it is summed.
        const QStringList pgSums = clientSums(QStringLiteral("sum(coalesce(overtime, 0))"));
        rows.push_back(measure({QStringLiteral("PostgreSQL, our indexes"), settings, psql, pgSums}, runs));
        // Dropped in place and not in a copy as for SQLite, so the measurement with indexes has to
        // come first.
        server.psql(name, QLatin1String(PostgresDropIndexes));
        rows.push_back(measure({QStringLiteral("PostgreSQL, no index"), settings, psql, pgSums}, runs));
        // Sent through server.database, as a session cannot drop the database it is connected to.
        // It goes even with --keep, which covers the folder alone.
        server.psql(server.database, QStringLiteral("DROP DATABASE %1").arg(name));
    }
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    writeTable(rows);
    return 0;
}
