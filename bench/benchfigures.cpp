// Times the three performance figures over a large shop's SQLite database
// against the sqlite3 client's own sums of the same rows on the same file.
//
//   kelmora-bench-figures [--orders N] [--runs N] [--whole-prices] [--keep FOLDER]
//
// The database is made afresh in a temporary folder (or FOLDER) with N
// orders (1,000,000 unless told) spread over ten years, priced in rupees and
// paise (or whole rupees), ten employees and one expenditure row for every
// month; the sums cover the whole ten years.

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
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr const char* FirstDay = "2010-01-01";
constexpr const char* LastDay = "2019-12-31";
constexpr int Days = 3652;
constexpr int Employees = 10;
constexpr int Months = 120;

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "kelmora-bench-figures: %s\n", qPrintable(why));
    std::exit(1);
}

QByteArray sqlite3(const QString& file, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("sqlite3 failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
    return process.readAllStandardOutput().trimmed();
}

// Synthetic rows in one transaction: prices of up to Rs. 999.99, every
// day of the ten years with its share of the orders.
void fill(const QString& file, qint64 orders, bool wholePrices)
{
    const QString price = wholePrices ? QStringLiteral("(i * 7919) % 999 + 1")
                                      : QStringLiteral("((i * 7919) % 99999 + 1) / 100.0");
    const QString sql = QStringLiteral(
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
                            .arg(price);
    sqlite3(file, sql);
}

// The client's three sums, one run of the client each, as each figure
// opens a connection of its own.
QStringList clientStatements()
{
    const QString period = QStringLiteral("between '%1' and '%2'").arg(QLatin1String(FirstDay), QLatin1String(LastDay));
    return {
        QStringLiteral("select sum(price) from customer where order_date %1").arg(period),
        QStringLiteral("select sum(salary) + total(overtime) from emp where \"date\" %1").arg(period),
        QStringLiteral("select sum(tot_monthly_expend) from monthly_expend where \"date\" %1").arg(period),
    };
}

struct Timing {
    double seconds = 0;
    double longestPause = 0;  // between two rounds of pending events
    qint64 eventRounds = 0;
    QStringList figures;
};

Timing timeClient(const QString& file)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    for (const QString& statement : clientStatements())
        timing.figures << QString::fromLocal8Bit(sqlite3(file, statement));
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    return timing;
}

Timing timeFigures(const FigurePeriod& period)
{
    Timing timing;
    const ConnectionSettings settings = AppSettings::connection();
    QElapsedTimer timer;
    QElapsedTimer sinceEvents;
    const auto whileSumming = [&timing, &sinceEvents] {
        ++timing.eventRounds;
        timing.longestPause = std::max(timing.longestPause, double(sinceEvents.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
        sinceEvents.start();
    };
    timer.start();
    sinceEvents.start();
    for (PerformanceFigure figure :
         {PerformanceFigure::Income, PerformanceFigure::Salary, PerformanceFigure::Expenditure}) {
        const FigureTotal total = PerformanceFigures::sum(figure, period, settings, whileSumming);
        if (total.failure)
            fail(QStringLiteral("%1: %2").arg(total.failure->number).arg(total.failure->description));
        timing.figures << total.total.toText();
    }
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    return timing;
}

double best(const std::vector<double>& seconds)
{
    return *std::min_element(seconds.begin(), seconds.end());
}
}  // namespace

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the performance figures on a large shop database."));
    parser.addHelpOption();
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("Orders in the database."),
                                          QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs of each side."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption wholeOption(QStringLiteral("whole-prices"), QStringLiteral("Prices in whole rupees."));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Make the database in FOLDER and keep it."),
                                        QStringLiteral("FOLDER"));
    parser.addOptions({ordersOption, runsOption, wholeOption, keepOption});
    parser.process(app);
    const qint64 orders = parser.value(ordersOption).toLongLong();
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kelmora-bench-XXXXXX"));
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/kelmora-bench.db");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    // A private data source "kelmora" and default settings, as the program sees them.
    qputenv("ODBCINI", (folder + QStringLiteral("/odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", folder.toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, (folder + QStringLiteral("/kelmora.ini")).toLocal8Bit());
    QFile::remove(folder + QStringLiteral("/odbc.ini"));
    QFile::remove(folder + QStringLiteral("/kelmora.ini"));

    const QString driver = QLatin1String(KELMORA_SQLITE_ODBC_DRIVER);
    if (const Outcome created = ShopSetup::createEmbeddedFile(file, driver); !created.ok())
        fail(created.error().description);
    QElapsedTimer filling;
    filling.start();
    fill(file, orders, parser.isSet(wholeOption));
    std::printf("Database: %s\n  %lld orders from %s to %s, %d employee rows, %d expenditure rows (made in %.1f s)\n",
                qPrintable(file), orders, FirstDay, LastDay, Employees * Months, Months,
                double(filling.elapsed()) / 1000);
    if (const Outcome registered = DataSourceRegistration::registerSqlite(QStringLiteral("kelmora"), file, driver);
        !registered.ok())
        fail(registered.error().description);

    const FigurePeriod period = FigurePeriod::test(QStringLiteral("01/01/2010"), QStringLiteral("12/31/2019"));
    // Both sides read the file once before timing, so that both find it cached.
    timeClient(file);
    timeFigures(period);

    std::vector<double> client;
    std::vector<double> figures;
    Timing clientTiming;
    Timing figuresTiming;
    for (int run = 0; run < runs; ++run) {
        clientTiming = timeClient(file);
        client.push_back(clientTiming.seconds);
        const Timing timing = timeFigures(period);
        figures.push_back(timing.seconds);
        if (run == 0 || timing.longestPause > figuresTiming.longestPause)
            figuresTiming = timing;
    }

    const char* names[] = {"income", "salary", "expenditure"};
    std::printf("\n%-12s %22s %22s\n", "figure", "Kelmora DB", "sqlite3 client");
    for (int i = 0; i < 3; ++i)
        std::printf("%-12s %22s %22s\n", names[i], qPrintable(figuresTiming.figures[i]),
                    qPrintable(clientTiming.figures[i]));
    const double ours = best(figures);
    const double theirs = best(client);
    std::printf("\nbest of %d runs: the three figures %.3f s, the sqlite3 client's three sums %.3f s\n", runs, ours,
                theirs);
    std::printf("pending events let run %lld times a run; longest time without them %.0f ms\n",
                figuresTiming.eventRounds, figuresTiming.longestPause * 1000);
    std::printf("ratio (figures / client): %.2f\n", ours / theirs);
    return 0;
}
