// kelmora-bench-catchup: how long the order screen's record set takes to
// take in one order another counter stored (Normalize after it), on tables
// of growing size, on the embedded database and, with the KELMORA_TEST_PG_*
// variables set, on that PostgreSQL server. The orders are written by one
// statement of the engine's own, not by the demo shop, so that a million
// take seconds. Prints its figures; writes no results file.

#include "benchprocess.h"
#include "benchsupport.h"
#include "connection.h"
#include "datasourceregistration.h"
#include "recordset.h"
#include "settings.h"
#include "shopsetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

using namespace Bench;

namespace {
// A failure ends the program through fail(), with the statement printed after the driver's
// message, so callers have no result to check.
void exec(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        fail(QStringLiteral("statement"), DataError{0, query.lastError().text() + QStringLiteral(": ") + sql});
}

// Normalize after one order stored at another counter, median of the runs,
// on a record set over `orders` orders.
double catchUpMs(const ConnectionSettings& settings, qint64 orders, int runs, const QString& fill, bool install)
{
    {
        // The filling connection lives in this block alone, so it is gone before the screen and
        // the other counter open theirs.
        Connection connection;
        if (const Outcome opened = connection.open(settings); !opened.ok())
            fail(QStringLiteral("connection"), opened.error());
        // Needed for PostgreSQL, where the database was only just created and is empty. The SQLite
        // file comes from createEmbeddedFile and is filled without this step.
        if (install) {
            if (const Outcome installed = ShopSetup::installTables(connection.database()); !installed.ok())
                fail(QStringLiteral("schema"), installed.error());
        }
        exec(connection, fill.arg(orders));
    }
    Connection screen;
    if (const Outcome opened = screen.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    // Declared after the connection it reads through, so it is destroyed before it on the way out.
    RecordSet set;
    if (const Outcome opened = set.open(QStringLiteral("select * from customer"), screen); !opened.ok())
        fail(QStringLiteral("record set"), opened.error());
    // Without this wait the first load could run on into the timed part, and the count taken below
    // could miss rows.
    if (const Outcome loaded = set.waitForLoad(); !loaded.ok())
        fail(QStringLiteral("load"), loaded.error());
    Connection otherCounter;
    if (const Outcome opened = otherCounter.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    std::vector<double> caughtUp;
    const qint64 before = set.recordCount();
    for (int i = 0; i < runs; ++i) {
        // Stored before the timer starts, so the insert itself is not in the time, and through a
        // second connection, so the record set does not learn of the row from a write of its own.
        exec(otherCounter, QStringLiteral("insert into customer (cust_name) values ('Other counter')"));
        QElapsedTimer timer;
        timer.start();
        // The only call inside the timing. It has to bring in the row just inserted, which the
        // count after the loop confirms.
        if (const Outcome cleared = set.clearFilter(); !cleared.ok())
            fail(QStringLiteral("catch-up"), cleared.error());
        caughtUp.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // A catch-up that took in nothing would look very fast, so the count has to back the figure:
    // 10000 orders and 7 runs must end at 10007.
    if (set.recordCount() != before + runs)
        fail(QStringLiteral("catch-up"), DataError{0, QStringLiteral("another counter's orders were not taken in")});
    set.close();
    return median(caughtUp);
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchProcess process;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = optionValue(arguments, QStringLiteral("--runs"), QStringLiteral("7")).toInt();
    QList<qint64> sizes;
    for (const QString& size :
         optionValue(arguments, QStringLiteral("--sizes"), QStringLiteral("10000,100000,1000000")).split(QLatin1Char(',')))
        sizes << size.toLongLong();
    // Qt::endl flushes, so the heading is seen while the first table is still being filled.
    out() << "Normalize after one order stored at another counter, median of " << runs << " (load " << loadAverage()
          << ")" << Qt::endl;

    // The recursion adds a row while the last i is below %1, so it ends exactly at i = %1. The
    // price runs from 0 to 996 and starts over, i = 998 giving 1. The space in "% 997" keeps it
    // from reading as a place marker for arg().
    const QString sqliteFill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO customer (cust_name, address, phone, order_date, price, tot_qty) "
        "SELECT 'Customer ' || i, 'Street ' || i, '0300-' || i, '2024-03-01', i % 997, 1 FROM n");
    // generate_series includes its upper end, so both engines get the same number of rows with the
    // same values.
    const QString postgresFill = QStringLiteral(
        "INSERT INTO customer (cust_name, address, phone, order_date, price, tot_qty) "
        "SELECT 'Customer ' || i, 'Street ' || i, '0300-' || i, DATE '2024-03-01', i % 997, 1 "
        "FROM generate_series(1, %1) AS i");
    const PgServer server;
    // Leads to the database named in the server's settings. The databases for the sizes are
    // dropped and created from there, as PostgreSQL refuses to drop the one a session is connected
    // to.
    const QString adminSource = QStringLiteral("catchuppgadmin");
    if (server.configured()) {
        if (const Outcome registered =
                DataSourceRegistration::registerPostgreSQL(adminSource, server.host, server.port, server.database);
            !registered.ok())
            fail(QStringLiteral("data source"), registered.error());
    }
    for (const qint64 orders : sizes) {
        const QString file = QStringLiteral("%1/catchup-%2.db").arg(process.folder()).arg(orders);
        const QString source = QStringLiteral("catchup%1").arg(orders);
        if (const Outcome made = ShopSetup::createEmbeddedFile(file); !made.ok())
            fail(QStringLiteral("database"), made.error());
        if (const Outcome registered = DataSourceRegistration::registerSqlite(source, file); !registered.ok())
            fail(QStringLiteral("data source"), registered.error());
        out() << "  SQLite " << orders << ": " << number(catchUpMs(ConnectionSettings(source), orders, runs, sqliteFill, false))
              << " ms" << Qt::endl;
        // Removed before the next size, so the files do not pile up on the disk.
        QFile::remove(file);

        if (!server.configured())
            continue;
        const QString database = QStringLiteral("kelmora_catchup_%1").arg(orders);
        {
            Connection admin;
            if (const Outcome opened = admin.open({adminSource, server.user, server.password}); !opened.ok())
                fail(QStringLiteral("connection"), opened.error());
            // Clears what an earlier run of this size left, so the fill starts from an empty
            // database. The new one stays on the server after the run, unlike the SQLite file.
            exec(admin, QStringLiteral("drop database if exists %1").arg(database));
            exec(admin, QStringLiteral("create database %1").arg(database));
        }
        const QString pgSource = QStringLiteral("catchuppg%1").arg(orders);
        if (const Outcome registered =
                DataSourceRegistration::registerPostgreSQL(pgSource, server.host, server.port, database);
            !registered.ok())
            fail(QStringLiteral("data source"), registered.error());
        out() << "  PostgreSQL " << orders << ": "
              << number(catchUpMs({pgSource, server.user, server.password}, orders, runs, postgresFill, true)) << " ms"
              << Qt::endl;
    }
    return 0;
}
