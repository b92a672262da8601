// kelmora-bench-daybook [--orders 1000000] [--years 10] [--runs 3] [--engines sqlite,postgresql]
//
// The day book's lists at the size of a shop's whole life: a demo shop of
// the orders given, over the years given, is written, and then ten years of
// the day book's records for it, in one transaction of a few bulk inserts:
// most orders paid an advance as they were taken and the balance as they
// were collected, marked ready the day before their delivery and collected
// within a week of it; a few never collected, a few never marked ready, some
// collected owing their balance, a few refunded. Then, on the shop's last
// day, each list is read as the day book reads it (the orders with what was
// paid for them): the orders due, the ready ones waiting, the orders taken
// and collected, the day's takings, the whole day, a customer's orders by
// phone and by name, what customers owe, the figures of the day's close
// and the close itself (of an earlier day each run). Each is set against the
// nearest plain SQL of the same rows run by the engine's own client (sqlite3
// or psql) on the same database, then all once more without the indexes the
// day book's set-up makes. Each figure is the median of the runs.

#include "benchprocess.h"
#include "benchsupport.h"
#include "connection.h"
#include "customerorders.h"
#include "datasourceregistration.h"
#include "daybook.h"
#include "daybookschema.h"
#include "dayclose.h"
#include "daylists.h"
#include "demoshop.h"
#include "owedorders.h"
#include "settings.h"
#include "shopsetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <vector>

namespace {
using namespace Bench;


// How each engine writes the few things the records' generation needs.
struct Engine {
    QString name;
    std::function<QString(const QString& day, const QString& days)> dayPlus;
    std::function<QString(const QString& day, const QString& minutes)> stamp;  // UTC text, as the day book keeps times
    QString greatest;
};

Engine sqliteEngine()
{
    return {QStringLiteral("SQLite"),
            [](const QString& day, const QString& days) {
                return QStringLiteral("date(%1, (%2) || ' days')").arg(day, days);
            },
            [](const QString& day, const QString& minutes) {
                return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%SZ', %1, (%2) || ' minutes')").arg(day, minutes);
            },
            QStringLiteral("max")};
}

Engine postgresEngine()
{
    return {QStringLiteral("PostgreSQL"),
            [](const QString& day, const QString& days) { return QStringLiteral("(%1 + (%2)::integer)").arg(day, days); },
            [](const QString& day, const QString& minutes) {
                return QStringLiteral("to_char(%1 + (%2) * interval '1 minute', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')")
                    .arg(day, minutes);
            },
            QStringLiteral("greatest")};
}

void exec(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        fail(QStringLiteral("records"), DataError{0, query.lastError().text() + QStringLiteral("\n") + sql});
}

// Ten years of the day book's records for every order, in one transaction.
// Each order's fate is drawn from its receipt number, so that a run gives
// the same records as the one before it.
void writeRecords(Connection& connection, const Engine& engine)
{
    const QString last = QStringLiteral("'%1'").arg(DemoShop::lastDay().toString(Qt::ISODate));
    // draw(n): a number 0..999 of its own for each n.
    const auto draw = [](int n) {
        return QStringLiteral("((cast(c.receipt_no as bigint) * %1 + %2) % 1000)").arg(7919 + 104 * n).arg(n * 37);
    };
    const QString advance = QStringLiteral("round(c.price * 0.4)");
    const QString hasAdvance = QStringLiteral("(%1 < 850)").arg(draw(1));
    const QString readyDay = QStringLiteral("%1(c.order_date, %2)").arg(engine.greatest, engine.dayPlus(QStringLiteral("c.deliv_date"), QStringLiteral("-1")));
    const QString collectedDay = engine.dayPlus(QStringLiteral("c.deliv_date"), QStringLiteral("c.receipt_no % 7"));
    // Marked ready: all but one in a hundred, once their ready day came.
    const QString ready = QStringLiteral("(%1 < 990 and %2 <= %3)").arg(draw(2), readyDay, last);
    // Collected: all the ready ones but three in a thousand, once the day came.
    const QString collected = QStringLiteral("(%1 and %2 < 997 and %3 <= %4)").arg(ready, draw(3), collectedDay, last);
    const QString collectedAt = engine.stamp(collectedDay, QStringLiteral("16 * 60 + c.receipt_no % 180"));
    // Of the collected, two in a hundred left owing their balance.
    const QString paidBalance = QStringLiteral("(%1 and %2 >= 20)").arg(collected, draw(4));
    exec(connection, QStringLiteral("begin"));
    exec(connection, QStringLiteral("insert into order_status (receipt_no, ready_on, collected_at) "
                                    "select c.receipt_no, %1, case when %2 then %3 end from customer c where %4")
                         .arg(readyDay, collected, collectedAt, ready));
    exec(connection, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind) "
                                    "select c.receipt_no, %1, %2, 'advance' from customer c "
                                    "where c.price > 0 and %3 and %2 > 0")
                         .arg(engine.stamp(QStringLiteral("c.order_date"), QStringLiteral("9 * 60 + c.receipt_no % 540")),
                              advance, hasAdvance));
    exec(connection, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind) "
                                    "select c.receipt_no, %1, c.price - case when %2 then %3 else 0 end, 'balance' "
                                    "from customer c where c.price > 0 and %4 "
                                    "and c.price - case when %2 then %3 else 0 end > 0")
                         .arg(collectedAt, hasAdvance, advance, paidBalance));
    // Five in a thousand of those paid in full got a part back the day after.
    exec(connection, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind) "
                                    "select c.receipt_no, %1, round(c.price * 0.1), 'refund' from customer c "
                                    "where c.price > 0 and %2 and %3 < 5 and round(c.price * 0.1) > 0 and %4 < %5")
                         .arg(engine.stamp(collectedDay, QStringLiteral("24 * 60 + 11 * 60")), paidBalance, draw(5),
                              engine.dayPlus(collectedDay, QStringLiteral("1")), last));
    exec(connection, QStringLiteral("commit"));
}

// The shop measured: its data source and its client.
struct Shop {
    Engine engine;
    ConnectionSettings settings;
    Client client;
    QString file;  // SQLite: the database file, removed at the end
};

void fill(const Shop& shop, qint64 orders, int years)
{
    Connection connection;
    if (const Outcome opened = connection.open(shop.settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    QElapsedTimer timer;
    timer.start();
    if (const Outcome filled = DemoShop({orders, years, 1}).fill(connection); !filled.ok())
        fail(QStringLiteral("demo shop"), filled.error());
    out() << "  demo shop of " << orders << " orders written in " << timer.elapsed() << " ms" << Qt::endl;
    if (const Outcome installed = DayBookSchema::install(connection); !installed.ok())
        fail(QStringLiteral("day book"), installed.error());
    timer.restart();
    writeRecords(connection, shop.engine);
    QSqlQuery counts(connection.database());
    counts.exec(QStringLiteral("select (select count(*) from order_status), (select count(*) from payment)"));
    counts.next();
    out() << "  " << counts.value(0).toLongLong() << " statuses and " << counts.value(1).toLongLong()
          << " payments written in " << timer.elapsed() << " ms" << Qt::endl;
    exec(connection, QStringLiteral("analyze"));
}

Shop sqliteShop(const QString& folder, qint64 orders, int years)
{
    const QString file = QStringLiteral("%1/daybook-%2.db").arg(folder).arg(orders);
    const QString source = QStringLiteral("benchdaybook%1").arg(orders);
    if (const Outcome made = ShopSetup::createEmbeddedFile(file); !made.ok())
        fail(QStringLiteral("database"), made.error());
    if (const Outcome registered = DataSourceRegistration::registerSqlite(source, file); !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    Shop shop{sqliteEngine(), {}, {QStringLiteral("sqlite3"), {file}}, file};
    shop.settings.dataSourceName = source;
    fill(shop, orders, years);
    return shop;
}

Shop postgresShop(const PgServer& server, qint64 orders, int years)
{
    const QString database = QStringLiteral("kelmora_bench_daybook_%1").arg(orders);
    const Client admin = server.psql(server.database);
    admin.ms(1, QStringLiteral("drop database if exists %1").arg(database));
    admin.ms(1, QStringLiteral("create database %1").arg(database));
    const QString source = QStringLiteral("benchdaybookpg%1").arg(orders);
    if (const Outcome registered = DataSourceRegistration::registerPostgreSQL(source, server.host, server.port, database);
        !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    Shop shop{postgresEngine(), {source, server.user, server.password}, server.psql(database), {}};
    {
        Connection connection;
        if (const Outcome opened = connection.open(shop.settings); !opened.ok())
            fail(QStringLiteral("connection"), opened.error());
        if (const Outcome installed = ShopSetup::installTables(connection.database()); !installed.ok())
            fail(QStringLiteral("schema"), installed.error());
    }
    fill(shop, orders, years);
    return shop;
}

const QString OrderColumns = QStringLiteral(
    "c.receipt_no, c.cust_name, c.phone, c.order_date, c.deliv_date, c.price, s.receipt_no, s.ready_on, s.collected_at");
const QString PaymentColumns = QStringLiteral("p.payment_id, p.receipt_no, p.paid_at, p.amount, p.kind");

// A list's orders as the client reads them, each with its payments.
QString ordersWithPayments(const QString& from, const QString& where, const QString& order)
{
    return QStringLiteral("select %1, %2 from %3 left join payment p on p.receipt_no = c.receipt_no where %4 order by %5;")
        .arg(OrderColumns, PaymentColumns, from, where, order);
}

// closedDays: the days closed so far, the last day's first, each close
// taking the day before.
std::vector<Figure> measure(const Shop& shop, int runs, const QString& suffix, int& closedDays)
{
    Connection connection;
    if (const Outcome opened = connection.open(shop.settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    const DayBook book(connection);
    const QDate day = DemoShop::lastDay();
    const QString dayText = QStringLiteral("'%1'").arg(day.toString(Qt::ISODate));
    const QString from = QStringLiteral("'%1'").arg(DayBookText::timeText(QDateTime(day, QTime(0, 0))));
    const QString to = QStringLiteral("'%1'").arg(DayBookText::timeText(QDateTime(day.addDays(1), QTime(0, 0))));
    const QString customerFirst = QStringLiteral("customer c left join order_status s on s.receipt_no = c.receipt_no");
    const QString statusFirst = QStringLiteral("order_status s left join customer c on c.receipt_no = s.receipt_no");
    QString phone;
    {
        QSqlQuery newest(connection.database());
        newest.exec(QStringLiteral("select phone from customer where phone like '03%' order by receipt_no desc limit 1"));
        if (newest.next())
            phone = newest.value(0).toString().left(7);
    }

    const QString dueSql = ordersWithPayments(customerFirst, QStringLiteral("c.deliv_date = %1 and s.collected_at is null").arg(dayText),
                                              QStringLiteral("c.receipt_no"));
    const QString readySql = ordersWithPayments(statusFirst, QStringLiteral("s.ready_on is not null and s.collected_at is null"),
                                                QStringLiteral("s.ready_on, s.receipt_no"));
    const QString takenSql =
        ordersWithPayments(customerFirst, QStringLiteral("c.order_date = %1").arg(dayText), QStringLiteral("c.receipt_no"));
    const QString collectedSql =
        ordersWithPayments(statusFirst, QStringLiteral("s.collected_at >= %1 and s.collected_at < %2").arg(from, to),
                           QStringLiteral("s.collected_at, s.receipt_no"));
    const QString takingsSql = QStringLiteral("select %1, c.receipt_no, c.cust_name from payment p left join customer c "
                                              "on c.receipt_no = p.receipt_no where p.paid_at >= %2 and p.paid_at < %3 "
                                              "order by p.paid_at, p.payment_id;")
                                   .arg(PaymentColumns, from, to);
    const QString newestMatching = QStringLiteral("c.receipt_no in (select receipt_no from (select receipt_no from customer "
                                                  "where %1 order by receipt_no desc limit 200) newest)");
    const QString phoneSql = ordersWithPayments(customerFirst, newestMatching.arg(QStringLiteral("phone like '%1%'").arg(phone)),
                                                QStringLiteral("c.receipt_no desc"));
    const auto nameSql = [&](const QString& part) {
        return ordersWithPayments(customerFirst,
                                  newestMatching.arg(shop.engine.name == QLatin1String("SQLite")
                                                         ? QStringLiteral("cust_name like '%%1%'").arg(part)
                                                         : QStringLiteral("cust_name ilike '%%1%'").arg(part)),
                                  QStringLiteral("c.receipt_no desc"));
    };
    // What each order owes: its charges less what was paid, of the orders
    // the day book has a record of.
    const QString owedSql = QStringLiteral(
        "select %1, paid.amount from %2 left join (select receipt_no, sum(case when kind = 'refund' then -amount else "
        "amount end) as amount from payment group by receipt_no) paid on paid.receipt_no = c.receipt_no "
        "where c.price > coalesce(paid.amount, 0) and (paid.receipt_no is not null or s.receipt_no is not null) "
        "order by c.order_date, c.receipt_no;")
                                .arg(OrderColumns, customerFirst);

    std::vector<Figure> figures;
    const auto figure = [&](const QString& name, const std::function<Outcome()>& read, const QString& sql) {
        const double ours = timed(runs, [&] {
            if (const Outcome done = read(); !done.ok())
                fail(name, done.error());
        });
        figures.push_back({name + suffix, ours, shop.client.ms(runs, sql)});
    };
    const auto list = [&](const QString& name, const std::function<Result<QList<OrderBalance>>()>& read,
                          const QString& sql) {
        qsizetype rows = 0;
        figure(name, [&]() -> Outcome {
            const Result<QList<OrderBalance>> balances = read();
            if (!balances.ok())
                return balances.error();
            rows = balances.value().size();
            return {};
        }, sql);
        figures.back().name += QStringLiteral(" [%1 orders]").arg(rows);
    };
    // The orders as DayLists reads them, with what was paid for each.
    const auto balanced = [&](const Result<QList<DayBookOrder>>& orders) -> Result<QList<OrderBalance>> {
        if (!orders.ok())
            return orders.error();
        return book.balancesOf(orders.value());
    };
    list(QStringLiteral("due on the day"), [&] { return balanced(book.dueOn(day)); }, dueSql);
    list(QStringLiteral("ready and waiting"), [&] { return book.readyWaiting(); }, readySql);
    list(QStringLiteral("taken on the day"), [&] { return balanced(book.takenOn(day)); }, takenSql);
    list(QStringLiteral("collected on the day"), [&] { return balanced(book.collectedOn(day)); }, collectedSql);
    qsizetype payments = 0;
    figure(QStringLiteral("the day's takings"), [&]() -> Outcome {
        const Result<Takings> takings = book.takingsOn(day);
        if (!takings.ok())
            return takings.error();
        payments = takings.value().payments.size();
        return {};
    }, takingsSql);
    figures.back().name += QStringLiteral(" [%1 payments]").arg(payments);
    figure(QStringLiteral("the whole day (DayLists::read)"), [&]() -> Outcome {
        const Result<DayLists> lists = DayLists::read(book, day);
        return lists.ok() ? Outcome() : Outcome(lists.error());
    }, dueSql + readySql + takenSql + collectedSql + takingsSql);
    qsizetype found = 0;
    const auto customer = [&](const QString& name, const std::function<Result<FoundOrders>()>& read, const QString& sql) {
        figure(name, [&]() -> Outcome {
            const Result<FoundOrders> orders = read();
            if (!orders.ok())
                return orders.error();
            found = orders.value().orders.size();
            return {};
        }, sql);
        figures.back().name += QStringLiteral(" [%1 orders]").arg(found);
    };
    customer(QStringLiteral("a customer's orders by phone '%1'").arg(phone),
             [&] { return CustomerOrders::byPhoneBeginning(connection, phone); }, phoneSql);
    customer(QStringLiteral("a customer's orders by name 'ali'"),
             [&] { return CustomerOrders::byName(connection, QStringLiteral("ali")); }, nameSql(QStringLiteral("ali")));
    // A name nobody has: every name is looked at.
    customer(QStringLiteral("a customer's orders by name 'qzx'"),
             [&] { return CustomerOrders::byName(connection, QStringLiteral("qzx")); }, nameSql(QStringLiteral("qzx")));
    qsizetype owing = 0;
    figure(QStringLiteral("what customers owe (OwedOrders::read)"), [&]() -> Outcome {
        const Result<QList<OrderBalance>> owed = OwedOrders::read(connection);
        if (!owed.ok())
            return owed.error();
        owing = owed.value().size();
        return {};
    }, owedSql);
    figures.back().name += QStringLiteral(" [%1 orders]").arg(owing);

    // The close reads the day's payments and the last close before it, and
    // stores the close and each method's total in one transaction; the
    // client's statements do the same and roll back, so that every run
    // stores the same.
    const DayClose close(connection);
    const QString floatSql = QStringLiteral("select counted from day_close where day < %1 order by day desc limit 1;").arg(dayText);
    figure(QStringLiteral("the close's figures (DayClose::figures)"), [&]() -> Outcome {
        const Result<CloseFigures> read = close.figures(day);
        return read.ok() ? Outcome() : Outcome(read.error());
    }, takingsSql + floatSql);
    figure(QStringLiteral("the day closed (DayClose::close)"), [&]() -> Outcome {
        const QDate closing = day.addDays(-++closedDays);
        const Result<StoredClose> stored = close.close(closing, Amount::fromUnits(10000000), QDateTime::currentDateTimeUtc());
        return stored.ok() ? Outcome() : Outcome(stored.error());
    }, QStringLiteral("begin; ") + takingsSql + floatSql
           + QStringLiteral("insert into day_close (day, opening_float, counted, expected, closed_at) values "
                            "('1990-01-01', 0, 1000, 1000, '1990-01-01T20:00:00Z'); "
                            "insert into day_close_method (day, method, total) values ('1990-01-01', 'cash', 1000); rollback;"));
    return figures;
}

void dropDayBookIndexes(const Shop& shop)
{
    Connection connection;
    if (const Outcome opened = connection.open(shop.settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    for (const char* index : {"order_status_waiting", "order_status_collected", "payment_paid_at", "payment_receipt_no",
                              "customer_order_date", "customer_deliv_date", "customer_phone"})
        exec(connection, QStringLiteral("drop index %1").arg(QLatin1String(index)));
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
    const qint64 orders = option(QStringLiteral("--orders"), QStringLiteral("1000000")).toLongLong();
    const int years = option(QStringLiteral("--years"), QStringLiteral("10")).toInt();
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QStringList engines = option(QStringLiteral("--engines"), QStringLiteral("sqlite,postgresql")).split(u',');
    const PgServer server;

    QString report;
    QTextStream md(&report);
    const auto measureShop = [&](const std::function<Shop()>& make) {
        const Shop shop = make();
        md << "\n## " << shop.engine.name << ", " << orders << " orders over " << years << " years\n\n";
        int closedDays = 0;
        write(md, shop.client.program + QStringLiteral(" client"), measure(shop, runs, QString(), closedDays));
        dropDayBookIndexes(shop);
        md << "\n### Without the day book's indexes\n\n";
        write(md, shop.client.program + QStringLiteral(" client"),
              measure(shop, runs, QStringLiteral(" (without the indexes)"), closedDays));
        if (!shop.file.isEmpty())
            QFile::remove(shop.file);
    };
    if (engines.contains(QStringLiteral("sqlite"))) {
        out() << "SQLite, " << orders << " orders:" << Qt::endl;
        measureShop([&] { return sqliteShop(process.folder(), orders, years); });
    }
    if (engines.contains(QStringLiteral("postgresql")) && server.configured()) {
        out() << "PostgreSQL, " << orders << " orders:" << Qt::endl;
        measureShop([&] { return postgresShop(server, orders, years); });
        server.psql(server.database).ms(1, QStringLiteral("drop database if exists kelmora_bench_daybook_%1").arg(orders));
    }
    md.flush();
    return 0;
}
