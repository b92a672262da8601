// kelmora-bench [--sizes 10000,100000,1000000] [--with-5m] [--pg-sizes LIST]
//               [--report-sizes 10000,100000] [--runs 3] [--out bench/results.md]
//               [--snapshot-only]
//
// Times the program's start to its log-on dialog, then builds demo shops of
// each size in a temporary folder (and, when a test server is named by the
// KELMORA_TEST_PG_* variables, on that server) and measures the program's
// data layer side by side with the engine's own client on the same data:
// the whole order snapshot, its memory, the record set's moves, a store and
// an Add (the first after opening and the median), the name search,
// Normalize catching up with another counter, the three performance sums
// (with the tables' indexes and then without them), the export of the
// orders as CSV, the day book's lists and customer search, with its indexes
// and without them, and the returning customers offered keystroke by
// keystroke as a phone is typed, with the phone's index and without it. On
// SQLite the snapshot is also set against a plain C loop of sqlite3_step
// over the same table on 8 threads, the physical reference. The employee
// report is run over employee tables of the report sizes, each in a process
// of its own (kelmora-bench-report): its first page shown, a page turned to,
// and the PDF. Each figure is the median of several runs; the ratios are to
// the client or the reference.

#include "connection.h"
#include "csvexport.h"
#include "customerlookup.h"
#include "customerorders.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "daybook.h"
#include "daybookschema.h"
#include "daylists.h"
#include "demoshop.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "performancefigures.h"
#include "recordset.h"
#include "schema.h"
#include "settings.h"
#include "shopsetup.h"
#include "snapshotreferences.h"
#include "benchprocess.h"
#include "benchsupport.h"
#include "benchtargets.h"
#include "employeereportfigures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>

#include <malloc.h>


#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {
using namespace Bench;


// The shop measured: its data source and the statements its client runs.
struct Shop {
    QString engineName;
    ConnectionSettings settings;
    Client client;
    QString fullRead;  // every order, to /dev/null
    QString nameCount;
    QString sums;  // the three figures; %1 and %2 the first and last day
    QString indexNames;  // every index that is not a key's, as a shop database made elsewhere lacks them
    QString file;  // SQLite: the database file
    QString libpqInfo;  // PostgreSQL: how libpq reaches the shop's database
};

void fillShop(const Shop& shop, qint64 orders)
{
    Connection connection;
    if (const Outcome opened = connection.open(shop.settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    QElapsedTimer fillTimer;
    fillTimer.start();
    if (const Outcome filled = DemoShop({orders, 10, 1}).fill(connection); !filled.ok())
        fail(QStringLiteral("demo shop"), filled.error());
    out() << "  demo shop of " << orders << " orders written in " << fillTimer.elapsed() << " ms" << Qt::endl;
}

Shop sqliteShop(qint64 orders, const QString& folder)
{
    const QString file = QStringLiteral("%1/shop-%2.db").arg(folder).arg(orders);
    const QString source = QStringLiteral("bench%1").arg(orders);
    if (const Outcome made = ShopSetup::createEmbeddedFile(file); !made.ok())
        fail(QStringLiteral("database"), made.error());
    if (const Outcome registered = DataSourceRegistration::registerSqlite(source, file); !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    // The client waits for a lock another connection holds a moment (the
    // last write's checkpoint) instead of failing at once.
    Shop shop{QStringLiteral("SQLite"), {}, {QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file}},
              QStringLiteral("select * from customer"),
              QStringLiteral("select count(*) from customer where cust_name like '%ali%'"),
              QStringLiteral("select sum(price) from customer where order_date between '%1' and '%2';"
                             "select sum(salary) + total(overtime) from emp where date between '%1' and '%2';"
                             "select sum(tot_monthly_expend) from monthly_expend where date between '%1' and '%2';"),
              QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"),
              file, QString()};
    shop.settings.dataSourceName = source;
    fillShop(shop, orders);
    return shop;
}

void runPsql(const PgServer& server, const QString& sql)
{
    const Client client = server.psql(server.database);
    QProcess psql;
    psql.setProcessEnvironment(client.environment);
    psql.start(client.program, client.arguments + QStringList{sql});
    psql.waitForFinished(-1);
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        fail(QStringLiteral("psql"), DataError{0, QString::fromLocal8Bit(psql.readAllStandardError())});
}

Shop postgresShop(const PgServer& server, qint64 orders)
{
    const QString database = QStringLiteral("kelmora_bench_%1").arg(orders);
    runPsql(server, QStringLiteral("drop database if exists %1").arg(database));
    runPsql(server, QStringLiteral("create database %1").arg(database));
    const QString source = QStringLiteral("benchpg%1").arg(orders);
    if (const Outcome registered = DataSourceRegistration::registerPostgreSQL(source, server.host, server.port, database);
        !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    Shop shop{QStringLiteral("PostgreSQL"), {}, server.psql(database),
              QStringLiteral("copy (select * from customer) to stdout"),
              QStringLiteral("select count(*) from customer where cust_name ilike '%ali%'"),
              QStringLiteral("select sum(price) from customer where order_date between '%1' and '%2';"
                             "select sum(salary) + sum(coalesce(overtime, 0)) from emp where date between '%1' and '%2';"
                             "select sum(tot_monthly_expend) from monthly_expend where date between '%1' and '%2';"),
              QStringLiteral("SELECT indexname FROM pg_indexes x WHERE schemaname = current_schema() AND NOT EXISTS "
                             "(SELECT 1 FROM pg_constraint c WHERE c.conname = x.indexname)"),
              QString(), QString()};
    shop.settings = {source, server.user, server.password};
    shop.libpqInfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                         .arg(server.host)
                         .arg(server.port)
                         .arg(database, server.user, server.password);
    {
        Connection connection;
        if (const Outcome opened = connection.open(shop.settings); !opened.ok())
            fail(QStringLiteral("connection"), opened.error());
        if (const Outcome installed = ShopSetup::installTables(connection.database()); !installed.ok())
            fail(QStringLiteral("schema"), installed.error());
    }
    fillShop(shop, orders);
    return shop;
}

// The three figures over the demo shop's last ten years against the
// client's three sums of the same rows.
Figure figuresRow(const QString& name, const Shop& shop, int runs)
{
    const FigurePeriod period =
        FigurePeriod::test(DemoShop::lastDay().addYears(-10).addDays(1).toString(QStringLiteral("MM/dd/yyyy")),
                           DemoShop::lastDay().toString(QStringLiteral("MM/dd/yyyy")));
    const double figuresMs = timed(runs, [&] {
        for (PerformanceFigure figure :
             {PerformanceFigure::Income, PerformanceFigure::Salary, PerformanceFigure::Expenditure}) {
            const FigureTotal total = PerformanceFigures::sum(figure, period, shop.settings);
            if (total.failure)
                fail(QStringLiteral("figure"), *total.failure);
        }
    });
    const QString clientSums = shop.sums.arg(period.lower.toString(Qt::ISODate), period.upper.toString(Qt::ISODate));
    return {name, figuresMs, shop.client.ms(runs, clientSums)};
}

// The same three figures against one client process per sum, all at once:
// as many at a time as the figures' own connections.
Figure figuresAgainstParallelClients(const Figure& figures, const Shop& shop, int runs)
{
    const FigurePeriod period =
        FigurePeriod::test(DemoShop::lastDay().addYears(-10).addDays(1).toString(QStringLiteral("MM/dd/yyyy")),
                           DemoShop::lastDay().toString(QStringLiteral("MM/dd/yyyy")));
    QStringList sums = shop.sums.arg(period.lower.toString(Qt::ISODate), period.upper.toString(Qt::ISODate))
                           .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {figures.name + QStringLiteral(" against a client process per sum at once"), figures.ours,
            shop.client.parallelMs(runs, sums), QStringLiteral("ms"), QStringLiteral("parallel clients")};
}

void dropIndexes(Connection& connection, const Shop& shop)
{
    QSqlQuery names(connection.database());
    if (!names.exec(shop.indexNames))
        fail(QStringLiteral("indexes"), DataError{0, names.lastError().text()});
    QStringList drops;
    while (names.next())
        drops << QStringLiteral("DROP INDEX ") + connection.dialect().quoted(names.value(0).toString());
    names.finish();
    for (const QString& drop : drops) {
        QSqlQuery query(connection.database());
        if (!query.exec(drop))
            fail(QStringLiteral("indexes"), DataError{0, query.lastError().text()});
    }
}

// The order table exported as CSV to /dev/null, against the client's own
// CSV output of the same table with its header.
void measureExport(const Shop& shop, Connection& connection, int runs, std::vector<Figure>& figures)
{
    Client csv = shop.client;
    QString statement = QStringLiteral("select * from customer");
    if (shop.engineName == QLatin1String("SQLite"))
        csv.arguments = QStringList{QStringLiteral("-csv"), QStringLiteral("-header")} + csv.arguments;
    else
        statement = QStringLiteral("copy (select * from customer) to stdout with (format csv, header)");
    const double ours = timed(runs, [&] {
        QFile nowhere(QProcess::nullDevice());
        if (!nowhere.open(QIODevice::WriteOnly))
            fail(QStringLiteral("export"), DataError{0, QStringLiteral("/dev/null cannot be opened")});
        if (const Result<qint64> written = CsvExport::write(connection, QStringLiteral("customer"), nowhere); !written.ok())
            fail(QStringLiteral("export"), written.error());
    });
    figures.push_back({QStringLiteral("export customer as CSV"), ours,
                       csv.ms(runs, statement)});
}

// The day book on the shop: the lists and takings of its last day, and a
// returning customer's orders by phone and by name; then the same without
// the indexes on the customer table that the day book's set-up makes, as on
// a shop database made elsewhere. The last orders are given a history first:
// ready, paid, half of them collected.
void measureDayBook(Connection& connection, int runs, std::vector<Figure>& figures)
{
    if (const Outcome installed = DayBookSchema::install(connection); !installed.ok())
        fail(QStringLiteral("day book"), installed.error());
    const DayBook book(connection);
    const QDate day = DemoShop::lastDay();
    QList<qint64> recent;
    QString phone;
    {
        QSqlQuery last(connection.database());
        last.exec(QStringLiteral("select receipt_no, phone from customer order by receipt_no desc limit 400"));
        while (last.next()) {
            recent << last.value(0).toLongLong();
            if (phone.isEmpty())
                phone = last.value(1).toString().left(7);
        }
    }
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const Amount advance = Amount::fromUnits(10 * Amount::UnitsPerWhole);
        Outcome done = book.markReady(recent[i], day.addDays(-qint64(i % 30)));
        if (done.ok())
            done = book.takePayment(recent[i], advance, PaymentKind::Advance, QDateTime(day, QTime(10, 0)), Amount());
        if (done.ok() && i % 2 == 1)
            done = book.markCollected(recent[i], QDateTime(day, QTime(12, 0)), true, advance);
        if (!done.ok())
            fail(QStringLiteral("day book history"), done.error());
    }
    const auto measureAll = [&](const QString& suffix) {
        figures.push_back({QStringLiteral("day book: the day's lists and takings") + suffix, timed(runs, [&] {
                               if (const Result<DayLists> lists = DayLists::read(book, day); !lists.ok())
                                   fail(QStringLiteral("day lists"), lists.error());
                           })});
        figures.push_back({QStringLiteral("day book: a customer's orders by phone '%1'").arg(phone) + suffix, timed(runs, [&] {
                               if (const Result<FoundOrders> found = CustomerOrders::byPhoneBeginning(connection, phone);
                                   !found.ok())
                                   fail(QStringLiteral("orders by phone"), found.error());
                           })});
    };
    measureAll(QString());
    figures.push_back({QStringLiteral("day book: a customer's orders by name 'ali' (the engine narrows, the program folds)"), timed(runs, [&] {
                           if (const Result<FoundOrders> found = CustomerOrders::byName(connection, QStringLiteral("ali"));
                               !found.ok())
                               fail(QStringLiteral("orders by name"), found.error());
                       })});
    for (const char* index : {"customer_order_date", "customer_deliv_date", "customer_phone"}) {
        QSqlQuery drop(connection.database());
        drop.exec(QStringLiteral("drop index %1").arg(QLatin1String(index)));
    }
    measureAll(QStringLiteral(" (without the customer's indexes)"));
}

// The returning customers the order screen offers as the phone of the
// newest order is typed, keystroke by keystroke: first with the phone
// column's index the day book's set-up makes, then without it, as on a shop
// database made elsewhere; the index is made again after. The figures are
// the slowest keystroke and the mean of all of them.
void measureCustomerOffer(Connection& connection, int runs, std::vector<Figure>& figures)
{
    if (const Outcome installed = DayBookSchema::install(connection); !installed.ok())
        fail(QStringLiteral("day book"), installed.error());
    QString phone;
    {
        QSqlQuery newest(connection.database());
        newest.exec(QStringLiteral("select phone from customer where phone like '03%' order by receipt_no desc limit 1"));
        if (newest.next())
            phone = newest.value(0).toString();
    }
    if (phone.isEmpty())
        return;
    // Typed as the screen types it: one PhoneTyping for the whole number,
    // which picks the longer texts out of a read that held every match.
    const auto measureTyping = [&](const QString& suffix) {
        std::vector<std::vector<double>> times(std::size_t(phone.size()));
        for (int run = 0; run < runs; ++run) {
            CustomerLookup::PhoneTyping typing;
            for (qsizetype typed = 1; typed <= phone.size(); ++typed) {
                QElapsedTimer timer;
                timer.start();
                if (const Result<QList<KnownCustomer>> offered = typing.offerFor(connection, phone.left(typed));
                    !offered.ok())
                    fail(QStringLiteral("customers offered"), offered.error());
                times[std::size_t(typed - 1)].push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        double slowest = 0;
        double total = 0;
        for (const std::vector<double>& keystroke : times) {
            slowest = std::max(slowest, median(keystroke));
            total += median(keystroke);
        }
        figures.push_back({QStringLiteral("customers offered while '%1' is typed: slowest keystroke").arg(phone) + suffix,
                           slowest});
        figures.push_back({QStringLiteral("customers offered while '%1' is typed: mean keystroke").arg(phone) + suffix,
                           total / double(phone.size())});
    };
    measureTyping(QString());
    QSqlQuery drop(connection.database());
    drop.exec(QStringLiteral("drop index customer_phone"));
    measureTyping(QStringLiteral(" (without the phone index)"));
    if (const Outcome installed = DayBookSchema::install(connection); !installed.ok())
        fail(QStringLiteral("day book"), installed.error());
}

// Only the record set's snapshot and its references: for looking at the
// read alone, under a profiler say.
bool snapshotOnly = false;

std::vector<Figure> measure(const Shop& shop, qint64 orders, int runs)
{
    const ConnectionSettings& settings = shop.settings;
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());

    std::vector<Figure> figures;
    const QString all = QStringLiteral("select * from customer");
    const double clientRead = shop.client.ms(runs, shop.fullRead);

    // The order screen's record set: open (the first rows in, as the screen
    // shows them), then every row; and what the open set holds per row.
    RecordSet set;
    // Memory freed by the shops measured before is not this set's.
    malloc_trim(0);
    const qint64 before = residentKiB("VmRSS:");
    // The first open of the shop in this process is reported on its own:
    // whatever it does once (a driver loaded, a catalogue read) is not in
    // the medians of the opens that follow it.
    std::vector<double> firstTimes;
    std::vector<double> wholeTimes;
    for (int i = 0; i <= runs; ++i) {
        set.close();
        QElapsedTimer clock;
        clock.start();
        if (const Outcome opened = set.open(all, connection); !opened.ok())
            fail(QStringLiteral("record set"), opened.error());
        firstTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (const Outcome loaded = set.waitForLoad(); !loaded.ok())
            fail(QStringLiteral("record set"), loaded.error());
        wholeTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double setBytes = double(residentKiB("VmRSS:") - before) * 1024.0;
    figures.push_back({QStringLiteral("first open of this process: first rows in"), firstTimes.front()});
    figures.push_back({QStringLiteral("first open of this process: whole snapshot"), wholeTimes.front()});
    firstTimes.erase(firstTimes.begin());
    wholeTimes.erase(wholeTimes.begin());
    const double setFirst = median(firstTimes);
    const double setLoad = median(wholeTimes);
    figures.push_back({QStringLiteral("order screen's record set: first rows in"), setFirst, clientRead});
    figures.push_back({QStringLiteral("order screen's record set: whole snapshot"), setLoad, clientRead});

    // Like for like: the references read the same row ranges on as many
    // connections and threads as the record set does.
    for (Figure& figure : SnapshotReferences::measure(connection, shop.file, shop.libpqInfo, setFirst, setLoad, runs))
        figures.push_back(std::move(figure));
    figures.push_back({QStringLiteral("memory per order row, open record set (RSS growth)"),
                       setBytes / double(std::max<qint64>(orders, 1)), 0, QStringLiteral("B")});
    if (snapshotOnly)
        return figures;

    // What the operator may do as soon as the first rows show, timed from
    // the first rows while the rest is still read; each run opens afresh.
    const auto whileReading = [&](const QString& name, const std::function<Outcome()>& work) {
        std::vector<double> times;
        bool readAll = false;
        for (int i = 0; i < runs; ++i) {
            set.close();
            if (const Outcome opened = set.open(all, connection); !opened.ok())
                fail(name, opened.error());
            QElapsedTimer timer;
            timer.start();
            if (const Outcome done = work(); !done.ok())
                fail(name, done.error());
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            readAll = readAll || !set.loading();
        }
        if (readAll)
            out() << "  " << name << ": the read had ended in a run; the figure flatters" << Qt::endl;
        figures.push_back({name, median(times)});
    };
    whileReading(QStringLiteral("MoveLast while the rest is read, from the first rows"), [&] { return set.moveLast(); });
    whileReading(QStringLiteral("Add (MoveLast, AddNew) and store while the rest is read"), [&] {
        if (const Outcome last = set.moveLast(); !last.ok())
            return last;
        if (const Outcome added = set.addNew(); !added.ok())
            return added;
        if (const Outcome written = set.setField(QStringLiteral("cust_name"), QStringLiteral("Bench")); !written.ok())
            return written;
        return set.update();
    });
    whileReading(QStringLiteral("store (Update) of the order shown while the rest is read"), [&] {
        if (const Outcome written = set.setField(QStringLiteral("phone"), QStringLiteral("0300-7654321")); !written.ok())
            return written;
        return set.update();
    });
    whileReading(QStringLiteral("Delete of the order shown while the rest is read"), [&] { return set.deleteCurrent(); });
    set.close();
    if (const Outcome opened = set.open(all, connection); !opened.ok())
        fail(QStringLiteral("record set"), opened.error());
    if (const Outcome loaded = set.waitForLoad(); !loaded.ok())
        fail(QStringLiteral("record set"), loaded.error());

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
    // A write's first call after the set was read is timed on its own: the
    // one that would have to make room beside the rows read.
    const auto write = [&](const QString& name, const std::function<Outcome()>& work) {
        const auto once = [&] {
            if (const Outcome written = work(); !written.ok())
                fail(name, written.error());
        };
        figures.push_back({name + QStringLiteral(", first after opening"), timed(1, once)});
        figures.push_back({name + QStringLiteral(", median after it"), timed(std::max(runs, 5), once)});
    };
    write(QStringLiteral("store (Update)"), [&] {
        if (const Outcome written = set.setField(QStringLiteral("phone"), QStringLiteral("0300-7654321")); !written.ok())
            return written;
        return set.update();
    });
    write(QStringLiteral("Add and store"), [&] {
        if (const Outcome added = set.addNew(); !added.ok())
            return added;
        if (const Outcome written = set.setField(QStringLiteral("cust_name"), QStringLiteral("Bench")); !written.ok())
            return written;
        return set.update();
    });

    const double search = timed(runs, [&] {
        if (const Outcome filtered = set.setFilter(QStringLiteral("cust_name like '*ali*'")); !filtered.ok())
            fail(QStringLiteral("search"), filtered.error());
        (void)set.clearFilter();
    });
    figures.push_back({QStringLiteral("name search like '*ali*' (and back)"), search,
                       shop.client.ms(runs, shop.nameCount)});

    // A search and Normalize first take in what other counters stored since
    // the snapshot was read: with nothing stored the engine's change mark
    // alone is read, with a new order the rows above the highest key read.
    // Normalize also shows every row again.
    figures.push_back({QStringLiteral("Normalize, nothing stored elsewhere (catch-up and every row shown)"),
                       timed(runs, [&] { (void)set.clearFilter(); })});
    Connection otherCounter;
    if (const Outcome opened = otherCounter.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    std::vector<double> caughtUp;
    const qint64 rowsBefore = set.recordCount();
    for (int i = 0; i < runs; ++i) {
        QSqlQuery store(otherCounter.database());
        if (!store.exec(QStringLiteral("insert into customer (cust_name) values ('Other counter')")))
            fail(QStringLiteral("another counter's order"), DataError{0, store.lastError().text()});
        QElapsedTimer timer;
        timer.start();
        (void)set.clearFilter();
        caughtUp.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (set.recordCount() != rowsBefore + runs)
        fail(QStringLiteral("catch-up"), DataError{0, QStringLiteral("another counter's orders were not taken in")});
    figures.push_back({QStringLiteral("Normalize, one order stored at another counter"), median(caughtUp)});

    // The three figures over ten years, as the graph screen sums them, then
    // once more on the same tables without their indexes.
    figures.push_back(figuresRow(QStringLiteral("three performance figures"), shop, runs));
    figures.push_back(figuresAgainstParallelClients(figures.back(), shop, runs));
    set.close();
    measureExport(shop, connection, runs, figures);
    measureCustomerOffer(connection, runs, figures);
    measureDayBook(connection, runs, figures);
    dropIndexes(connection, shop);
    figures.push_back(figuresRow(QStringLiteral("three performance figures, tables without an index"), shop, runs));
    return figures;
}

// From starting the program to its log-on dialog shown: the program writes
// a line to the file KELMORA_REPORT_SHOWN names once the dialog is up (on
// Qt's offscreen platform, under the benchmark's private set-up).
double startToLogOnMs(int runs, const QString& folder)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelmora");
    const QString shown = folder + QStringLiteral("/shown.txt");
    return timed(runs, [&] {
        QFile::remove(shown);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KELMORA_REPORT_SHOWN"), shown);
        QProcess kelmora;
        kelmora.setProcessEnvironment(environment);
        kelmora.setStandardOutputFile(QProcess::nullDevice());
        kelmora.setStandardErrorFile(QProcess::nullDevice());
        kelmora.start(program, {});
        if (!kelmora.waitForStarted())
            fail(QStringLiteral("start"), DataError{0, program + QStringLiteral(" does not start")});
        QElapsedTimer patience;
        patience.start();
        while (QFileInfo(shown).size() == 0) {
            if (kelmora.state() == QProcess::NotRunning || patience.elapsed() > 20000)
                fail(QStringLiteral("start"), DataError{0, QStringLiteral("the log-on dialog was never shown")});
            QThread::usleep(200);
        }
        kelmora.kill();
        kelmora.waitForFinished(-1);
    });
}

QStringList sizesOf(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(u',');
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchProcess process;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        return optionValue(arguments, name, fallback);
    };
    const QString defaultSizes = QStringLiteral("10000,100000,1000000");
    QStringList sizes = sizesOf(option(QStringLiteral("--sizes"), defaultSizes));
    if (arguments.contains(QStringLiteral("--with-5m")) && !sizes.contains(QStringLiteral("5000000")))
        sizes << QStringLiteral("5000000");
    snapshotOnly = arguments.contains(QStringLiteral("--snapshot-only"));
    const QStringList reportSizes = snapshotOnly ? QStringList()
                                                 : sizesOf(option(QStringLiteral("--report-sizes"), QStringLiteral("10000,100000")));
    const PgServer server;
    const QStringList pgSizes =
        server.configured() ? sizesOf(option(QStringLiteral("--pg-sizes"), option(QStringLiteral("--sizes"), defaultSizes)))
                            : QStringList();
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QString resultFile = option(QStringLiteral("--out"), QStringLiteral("bench/results.md"));

    QString report;
    QTextStream md(&report);
    md << "# Kelmora DB benchmark\n\n"
       << "Machine: " << QSysInfo::prettyProductName() << ", " << QSysInfo::currentCpuArchitecture() << ", "
       << QThread::idealThreadCount() << " cores. Date: " << QDateTime::currentDateTime().toString(Qt::ISODate)
       << ". Load average at the start: " << loadAverage()
       << ".\n\nEach figure is the median of " << runs
       << " runs. Ratio: ours / the engine's own client on the same database (sqlite3: full read to /dev/null, "
          "count like '%ali%', the three sums, -csv -header for the export; psql: copy (select * from customer) "
          "to stdout, count ilike '%ali%', the three sums, copy ... to stdout with (format csv, header) for the "
          "export).\n";

    if (!snapshotOnly) {
        out() << "start to log-on dialog:" << Qt::endl;
        md << "\n## Start\n\n";
        write(md, QStringLiteral("client"), {{QStringLiteral("start to log-on dialog shown (offscreen)"),
                                          startToLogOnMs(std::max(runs, 5), process.folder())}});
    }

    const auto measureEach = [&](const QString& engine, const QStringList& list,
                                 const std::function<Shop(qint64)>& makeShop) {
        for (const QString& size : list) {
            const qint64 orders = size.toLongLong();
            out() << engine << ", " << orders << " orders:" << Qt::endl;
            const Shop shop = makeShop(orders);
            md << "\n## " << engine << ", " << orders << " orders\n\nLoad average as these figures began: "
               << loadAverage() << ".\n\n";
            const std::vector<Figure> figures = measure(shop, orders, runs);
            for (const Figure& figure : figures) {
                measured()[key(engine, orders, figure.name)] = figure.ours;
                if (figure.client > 0)
                    measured()[key(engine, orders, figure.name + QStringLiteral(" ratio"))] = figure.ours / figure.client;
            }
            write(md, shop.client.program + QStringLiteral(" client"), figures);
        }
    };
    measureEach(QStringLiteral("SQLite"), sizes, [&](qint64 orders) { return sqliteShop(orders, process.folder()); });
    measureEach(QStringLiteral("PostgreSQL"), pgSizes, [&](qint64 orders) { return postgresShop(server, orders); });
    if (!server.configured())
        md << "\nNo PostgreSQL test server was named (KELMORA_TEST_PG_*): PostgreSQL not measured.\n";
    for (const QString& size : reportSizes) {
        const qint64 entries = size.toLongLong();
        out() << "employee report, " << entries << " entries:" << Qt::endl;
        md << "\n## Employee report, " << entries << " entries (SQLite)\n\n";
        write(md, QStringLiteral("reference"), EmployeeReportFigures::measure(process.folder(), entries, runs));
    }
    md << "\nPeak resident memory of the whole run: " << residentKiB("VmHWM:") / 1024
       << " MiB. Load average at the end: " << loadAverage() << ".\n";
    QString previousResults;
    if (QFile previous(resultFile); previous.open(QIODevice::ReadOnly))
        previousResults = QString::fromUtf8(previous.readAll());
    BenchTargets::write(md, sizes, pgSizes, reportSizes, previousResults);
    md.flush();
    QFile results(resultFile);
    if (results.open(QIODevice::WriteOnly | QIODevice::Truncate))
        results.write(report.toUtf8());
    out() << "Wrote " << resultFile << Qt::endl;
    return 0;
}
