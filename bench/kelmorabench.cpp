// kelmora-bench [--sizes 10000,100000,1000000] [--runs 3] [--out bench/results.md]
//
// Builds demo shops of each size in a temporary folder and measures the
// program's data layer side by side with the sqlite3 client on the same
// file: the whole order snapshot, its memory, the record set's moves, a
// store and an Add, the name search and the three performance sums. Each
// figure is the median of several runs; the ratios are to the client.

#include "connection.h"
#include "datasourceregistry.h"
#include "demoshop.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "performancefigures.h"
#include "recordset.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds of one run of the work, median over the runs.
double timed(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

double clientMs(int runs, const QString& file, const QString& sql)
{
    return timed(runs, [&] {
        QProcess client;
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(QStringLiteral("sqlite3"), {file, sql});
        client.waitForFinished(-1);
    });
}

qint64 residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Figure {
    QString name;
    double ours = 0;
    double client = 0;  // 0: no client figure
    QString unit = QStringLiteral("ms");
};

void fail(const QString& what, const DataError& error)
{
    std::fprintf(stderr, "kelmora-bench: %s: %s\n", qPrintable(what), qPrintable(error.description));
    std::exit(1);
}

std::vector<Figure> measure(qint64 orders, int runs, const QString& folder)
{
    const QString file = QStringLiteral("%1/shop-%2.db").arg(folder).arg(orders);
    const QString source = QStringLiteral("bench%1").arg(orders);
    if (const Outcome made = EmbeddedDatabase::create(file); !made.ok())
        fail(QStringLiteral("database"), made.error());
    if (const Outcome registered = DataSourceRegistry::registerSqlite(source, file); !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    ConnectionSettings settings;
    settings.dataSourceName = source;

    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    const DemoShop shop({orders, 10, 1});
    QElapsedTimer fillTimer;
    fillTimer.start();
    if (const Outcome filled = shop.fill(connection); !filled.ok())
        fail(QStringLiteral("demo shop"), filled.error());
    out() << "  demo shop of " << orders << " orders written in " << fillTimer.elapsed() << " ms" << Qt::endl;

    std::vector<Figure> figures;
    const QString all = QStringLiteral("select * from customer");
    const double clientRead = clientMs(runs, file, all);

    // The order screen's record set: open (the first rows in, as the screen
    // shows them), then every row; and what the open set holds per row.
    RecordSet set;
    const qint64 before = residentKiB("VmRSS:");
    std::vector<double> firstTimes;
    const double setLoad = timed(runs, [&] {
        set.close();
        QElapsedTimer first;
        first.start();
        if (const Outcome opened = set.open(all, connection); !opened.ok())
            fail(QStringLiteral("record set"), opened.error());
        firstTimes.push_back(double(first.nsecsElapsed()) / 1e6);
        if (const Outcome loaded = set.waitForLoad(); !loaded.ok())
            fail(QStringLiteral("record set"), loaded.error());
    });
    const double setBytes = double(residentKiB("VmRSS:") - before) * 1024.0;
    figures.push_back({QStringLiteral("order screen's record set: first rows in"), median(firstTimes), clientRead});
    figures.push_back({QStringLiteral("order screen's record set: whole snapshot"), setLoad, clientRead});
    figures.push_back({QStringLiteral("memory per order row, open record set (RSS growth)"),
                       setBytes / double(std::max<qint64>(orders, 1)), 0, QStringLiteral("B")});

    const auto step = [&](const QString& name, const std::function<Outcome()>& move) {
        figures.push_back({name, timed(runs, [&] {
                               if (const Outcome moved = move(); !moved.ok())
                                   fail(name, moved.error());
                           })});
    };
    step(QStringLiteral("MoveLast"), [&] { return set.moveLast(); });
    step(QStringLiteral("MoveFirst"), [&] { return set.moveFirst(); });
    step(QStringLiteral("MoveNext"), [&] { return set.moveNext(); });
    step(QStringLiteral("MovePrevious"), [&] { return set.movePrevious(); });
    step(QStringLiteral("Bookmark jump"), [&] { return set.setBookmark(orders / 2); });
    step(QStringLiteral("store (Update)"), [&] {
        if (const Outcome written = set.setField(QStringLiteral("phone"), QStringLiteral("0300-7654321")); !written.ok())
            return written;
        return set.update();
    });
    step(QStringLiteral("Add and store"), [&] {
        if (const Outcome added = set.addNew(); !added.ok())
            return added;
        if (const Outcome written = set.setField(QStringLiteral("cust_name"), QStringLiteral("Bench")); !written.ok())
            return written;
        return set.update();
    });

    const double search = timed(runs, [&] {
        if (const Outcome filtered = set.setFilter(QStringLiteral("cust_name like '*ali*'")); !filtered.ok())
            fail(QStringLiteral("search"), filtered.error());
        set.clearFilter();
    });
    figures.push_back({QStringLiteral("name search like '*ali*' (and back)"), search,
                       clientMs(runs, file, QStringLiteral("select count(*) from customer where cust_name like '%ali%'"))});

    // The three figures over ten years, as the graph screen sums them.
    const FigurePeriod period =
        FigurePeriod::test(DemoShop::lastDay().addYears(-10).addDays(1).toString(QStringLiteral("MM/dd/yyyy")),
                           DemoShop::lastDay().toString(QStringLiteral("MM/dd/yyyy")));
    const double figuresMs = timed(runs, [&] {
        for (PerformanceFigure figure :
             {PerformanceFigure::Income, PerformanceFigure::Salary, PerformanceFigure::Expenditure}) {
            const FigureTotal total = PerformanceFigures::sum(figure, period, settings);
            if (total.failure)
                fail(QStringLiteral("figure"), *total.failure);
        }
    });
    const QString clientSums =
        QStringLiteral("select sum(price) from customer where order_date between '%1' and '%2';"
                       "select sum(salary) + total(overtime) from emp where date between '%1' and '%2';"
                       "select sum(tot_monthly_expend) from monthly_expend where date between '%1' and '%2';")
            .arg(period.lower.toString(Qt::ISODate), period.upper.toString(Qt::ISODate));
    figures.push_back({QStringLiteral("three performance figures"), figuresMs, clientMs(runs, file, clientSums)});
    set.close();
    return figures;
}

QString number(double value)
{
    return value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}
}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    qputenv("ODBCINI", (folder.path() + QStringLiteral("/odbc.ini")).toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, (folder.path() + QStringLiteral("/kelmora.ini")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const QStringList sizes = option(QStringLiteral("--sizes"), QStringLiteral("10000,100000,1000000")).split(u',');
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QString resultFile = option(QStringLiteral("--out"), QStringLiteral("bench/results.md"));

    QString report;
    QTextStream md(&report);
    md << "# Kelmora DB benchmark\n\n"
       << "Machine: " << QSysInfo::prettyProductName() << ", " << QSysInfo::currentCpuArchitecture() << ", "
       << QThread::idealThreadCount() << " cores. Date: " << QDateTime::currentDateTime().toString(Qt::ISODate)
       << ".\n\nEach figure is the median of " << runs
       << " runs. Ratio: ours / the sqlite3 client on the same file (full read to /dev/null; count like "
          "'%ali%'; the three sums).\n";
    for (const QString& size : sizes) {
        const qint64 orders = size.toLongLong();
        out() << orders << " orders:" << Qt::endl;
        md << "\n## " << orders << " orders\n\n| Figure | Ours | sqlite3 client | Ratio |\n|---|---|---|---|\n";
        for (const Figure& figure : measure(orders, runs, folder.path())) {
            const QString ratio = figure.client > 0 ? number(figure.ours / figure.client) + QLatin1Char('x') : QString();
            out() << "  " << figure.name << ": " << number(figure.ours) << ' ' << figure.unit;
            if (figure.client > 0)
                out() << " (client " << number(figure.client) << " ms, ratio " << ratio << ")";
            out() << Qt::endl;
            md << "| " << figure.name << " | " << number(figure.ours) << ' ' << figure.unit << " | "
               << (figure.client > 0 ? number(figure.client) + QStringLiteral(" ms") : QString()) << " | " << ratio
               << " |\n";
        }
    }
    md << "\nPeak resident memory of the whole run: " << residentKiB("VmHWM:") / 1024 << " MiB.\n";
    md.flush();
    QFile results(resultFile);
    if (results.open(QIODevice::WriteOnly | QIODevice::Truncate))
        results.write(report.toUtf8());
    out() << "Wrote " << resultFile << Qt::endl;
    return 0;
}
