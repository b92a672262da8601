// kelmora-bench-move [--orders 10000,100000] [--runs 3]
//
// Moving a shop from its embedded database to a PostgreSQL server, as
// kelmora-admin move does it: the shop's four tables copied in one
// transaction on the server, verified against the file and committed. Set
// against the nearest plain tools on the same data: each table written out
// by `sqlite3 -csv` and piped into `psql \copy`, with nothing verified. A
// demo shop of each size is made in a file, and the server's tables are
// emptied before every run. Needs the test server of
// scripts/start-test-postgres.sh (the KELMORA_TEST_PG_* variables); each
// figure is the median of the runs. It prints its figures and writes no file.

#include "benchservershop.h"
#include "benchprocess.h"
#include "benchsupport.h"
#include "connection.h"
#include "copytransaction.h"
#include "demoshop.h"
#include "embeddeddatabase.h"
#include "schema.h"
#include "shopcopy.h"
#include "shopsetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <vector>

namespace {
using namespace Bench;

const QString TargetDatabase = QStringLiteral("kelmora_bench_move");

QStringList shopTables()
{
    QStringList tables;
    for (const TableSpec& table : Schema::tables())
        tables << QLatin1String(table.name);
    return tables;
}

void emptyTarget(const PgServer& server)
{
    server.psql(TargetDatabase).ms(1, QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(shopTables().join(u',')));
}

// The plain tools: every table out of the file as CSV and into the server.
void copyWithTheClients(const PgServer& server, const QString& file)
{
    for (const QString& table : shopTables()) {
        QProcess pipeline;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), server.password);
        pipeline.setProcessEnvironment(environment);
        pipeline.start(QStringLiteral("bash"),
                       {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                        QStringLiteral("sqlite3 -csv \"$1\" \"SELECT * FROM $2\" | psql -X -q -h \"$3\" -p \"$4\" -U \"$5\" "
                                       "-d \"$6\" -v ON_ERROR_STOP=1 -c \"\\\\copy $2 FROM STDIN WITH (FORMAT csv)\""),
                        QStringLiteral("pipeline"), file, table, server.host, QString::number(server.port), server.user,
                        TargetDatabase});
        pipeline.waitForFinished(-1);
        if (pipeline.exitStatus() != QProcess::NormalExit || pipeline.exitCode() != 0)
            fail(QStringLiteral("sqlite3 | psql"), DataError{0, QString::fromLocal8Bit(pipeline.readAllStandardError())});
    }
}

void copyAsTheMoveDoes(const QString& file, const ConnectionSettings& target, bool verified)
{
    Connection from;
    if (const Outcome opened = from.openDriverText(EmbeddedDatabase::connectionText(file)); !opened.ok())
        fail(QStringLiteral("source"), opened.error());
    Connection to;
    if (const Outcome opened = to.open(target); !opened.ok())
        fail(QStringLiteral("target"), opened.error());
    CopyTransaction copy(to);
    if (const Result<QList<TableSummary>> copied = ShopCopy::copy(from, copy); !copied.ok())
        fail(QStringLiteral("copy"), copied.error());
    if (verified) {
        if (const Outcome same = ShopCopy::verify(from, copy.connection()); !same.ok())
            fail(QStringLiteral("verify"), same.error());
    }
    if (const Outcome committed = copy.commit(); !committed.ok())
        fail(QStringLiteral("commit"), committed.error());
}

double timedFromEmpty(const PgServer& server, int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        emptyTarget(server);
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchProcess process;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = std::max(1, optionValue(arguments, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QStringList sizes = optionValue(arguments, QStringLiteral("--orders"), QStringLiteral("10000,100000")).split(u',');
    const PgServer server;
    if (!server.configured()) {
        out() << "kelmora-bench-move needs a PostgreSQL test server: eval \"$(bash scripts/start-test-postgres.sh)\""
              << Qt::endl;
        return 1;
    }
    const ConnectionSettings target = freshServerShop(server, TargetDatabase, QStringLiteral("benchmove"));

    out() << "load average " << loadAverage() << Qt::endl;
    QString report;
    QTextStream md(&report);
    for (const QString& size : sizes) {
        const qint64 orders = size.toLongLong();
        const QString file = QStringLiteral("%1/move-%2.db").arg(process.folder()).arg(orders);
        if (const Outcome made = ShopSetup::createEmbeddedFile(file); !made.ok())
            fail(QStringLiteral("database"), made.error());
        {
            Connection shop;
            if (const Outcome opened = shop.openDriverText(EmbeddedDatabase::connectionText(file)); !opened.ok())
                fail(QStringLiteral("connection"), opened.error());
            if (const Outcome filled = DemoShop({orders, 10, 1}).fill(shop); !filled.ok())
                fail(QStringLiteral("demo shop"), filled.error());
        }
        out() << "PostgreSQL, " << orders << " orders from a file:" << Qt::endl;
        const double clients = timedFromEmpty(server, runs, [&] { copyWithTheClients(server, file); });
        const double copied = timedFromEmpty(server, runs, [&] { copyAsTheMoveDoes(file, target, false); });
        const double moved = timedFromEmpty(server, runs, [&] { copyAsTheMoveDoes(file, target, true); });
        const QString reference = QStringLiteral("sqlite3 -csv | psql \\copy");
        write(md, reference,
              {Figure(QStringLiteral("copy and commit, %1 orders").arg(orders), copied, clients, QStringLiteral("ms"), reference),
               Figure(QStringLiteral("copy, verify and commit, %1 orders").arg(orders), moved, clients, QStringLiteral("ms"),
                      reference),
               Figure(QStringLiteral("per order, copy and commit"), copied * 1000 / double(orders), 0, QStringLiteral("µs"))});
        QFile::remove(file);
    }
    server.psql(server.database).ms(1, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(TargetDatabase));
    return 0;
}
