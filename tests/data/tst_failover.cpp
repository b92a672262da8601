/*
 * Runs a PostgreSQL primary and standby from shell scripts and checks what four record-set clients
 * keep when the primary dies. One data source names both hosts and one the standby alone; the
 * tables go in through the first. Orders are stored through the clients' record sets, and a map
 * keeps each name and receipt number reported as stored. Then the primary is killed, the standby
 * promoted, and the same record sets go on storing. At the end the map is compared with the rows
 * on the promoted server. The pair is used up by this, as nothing brings the primary back.
 */
#include "afterfailover.h"
#include "connection.h"
#include "datasourceregistration.h"
#include "recordset.h"
#include "settings.h"
#include "shopsetup.h"
#include "testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {
// The servers start-test-postgres-pair.sh started, from the lines it prints.
struct ServerPair {
    QString folder;
    QString host;
    QString standbyHost;
    QString standbyFolder;
    int port = 0;
    QString database;
    QString user;
    QString password;
};

QString scriptsFolder()
{
    return QStringLiteral(KELMORA_SOURCE_DIR "/scripts");
}

// Waits up to three minutes for the script. On a time-out or a non-zero exit code the result is
// empty and why holds the script's error output, which initTestCase() shows as the reason for
// skipping.
std::optional<ServerPair> startPair(QString& why)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {scriptsFolder() + QStringLiteral("/start-test-postgres-pair.sh")});
    if (!script.waitForFinished(180000) || script.exitCode() != 0) {
        why = QString::fromLocal8Bit(script.readAllStandardError());
        return std::nullopt;
    }
    std::map<QString, QString> exported;
    // The multiline option lets ^ and $ match at every printed line; without it a single match at
    // most would be found. A line export KELMORA_TEST_PG_PORT=5433 gives the key
    // KELMORA_TEST_PG_PORT and the value 5433, taken as it stands up to the end of the line.
    static const QRegularExpression line(QStringLiteral("^export (KELMORA_TEST_PG_\\w+)=(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QString printed = QString::fromLocal8Bit(script.readAllStandardOutput());
    for (auto match = line.globalMatch(printed); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        exported[found.captured(1)] = found.captured(2);
    }
    // Filled by position, so the order here must follow the fields of ServerPair. A name the
    // script did not print reads as an empty string, and as port 0.
    ServerPair pair{exported["KELMORA_TEST_PG_DIR"],          exported["KELMORA_TEST_PG_HOST"],
                    exported["KELMORA_TEST_PG_STANDBY_HOST"], exported["KELMORA_TEST_PG_STANDBY_DIR"],
                    exported["KELMORA_TEST_PG_PORT"].toInt(), exported["KELMORA_TEST_PG_DATABASE"],
                    exported["KELMORA_TEST_PG_USER"],         exported["KELMORA_TEST_PG_PASSWORD"]};
    if (pair.folder.isEmpty() || pair.port == 0) {
        why = QStringLiteral("the pair's script printed no server");
        return std::nullopt;
    }
    return pair;
}

void stopPair(const ServerPair& pair)
{
    // The folder is the one the start script printed, and tells the stop script which servers are
    // meant.
    QProcess::execute(QStringLiteral("bash"), {scriptsFolder() + QStringLiteral("/stop-test-postgres.sh"), pair.folder});
}

// The server's main process, ended at once as a power cut would end it.
bool killPrimary(const ServerPair& pair)
{
    QFile pidFile(pair.folder + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    // The first line of postmaster.pid is the process number of the main server process. Text that
    // is no number converts to 0.
    const qint64 pid = QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong();
    // The test for pid > 0 must come before the call: kill() with 0 signals the caller's whole
    // process group, which would end this test too.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

bool promoteStandby(const ServerPair& pair)
{
    const QString bin = QStringLiteral("/usr/lib/postgresql");
    // Sorted by name, so last() below is the greatest folder name, such as 16 out of 14, 15 and
    // 16.
    QStringList versions = QDir(bin).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (versions.isEmpty())
        return false;
    const QString pgCtl = bin + QLatin1Char('/') + versions.last() + QStringLiteral("/bin/pg_ctl");
    // With -w pg_ctl returns only when the promotion is complete or has failed, so a true result
    // means that the standby takes writes.
    QStringList command{pgCtl, QStringLiteral("promote"), QStringLiteral("-w"), QStringLiteral("-D"), pair.standbyFolder};
    // pg_ctl refuses to run as root, so root goes through runuser as the user postgres. The --
    // ends runuser's own options; without it -w and -D could be taken for them.
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
    // takeFirst() removes pg_ctl from the list while the call is being made up. The list is passed
    // by reference, so the arguments then begin with promote.
    return QProcess::execute(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command) == 0;
}

// One counter: its own connection and order screen's record set.
struct Counter {
    // Declared before the record set that is opened on it: members are destroyed in reverse order,
    // so the record set goes first.
    Connection connection;
    RecordSet orders;
};
}  // namespace

// A shop with a primary server and a synchronous standby, its counters'
// data source naming both: the primary is killed under the counters' load,
// the standby promoted, and the counters carry on without being started
// again. Every order a counter was told was stored is on the promoted
// server, under the receipt number it was given, and no number is given
// twice.
class FailoverTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Counters = 4;
    // Four counters with ten orders each make 40 orders before the failover, and at least 40 are
    // wanted after it.
    static constexpr int OrdersEach = 10;
    static constexpr const char* DataSource = "kelmora_pair";
    // Reaches the standby while the primary still runs, which the data source naming both hosts is
    // not asked to do.
    static constexpr const char* StandbyOnly = "kelmora_standby_only";
    // Empty when the servers did not start. settings() reads it unchecked, so it may be called
    // only after initTestCase() has filled it.
    std::optional<ServerPair> m_pair;

    ConnectionSettings settings(const char* dataSource = DataSource) const
    {
        ConnectionSettings settings;
        settings.dataSourceName = QLatin1String(dataSource);
        settings.user = m_pair->user;
        settings.password = m_pair->password;
        return settings;
    }

    // A new order from the counter: its receipt number when the counter was
    // told it is stored.
    static std::optional<qint64> addOrder(Counter& counter, const QString& name)
    {
        // The steps stop at the first that fails, and the order then counts as not acknowledged,
        // whatever the server has done with it.
        if (!counter.orders.addNew().ok()
            || !counter.orders.setField(QStringLiteral("cust_name"), name).ok()
            || !counter.orders.setField(QStringLiteral("price"), 100).ok() || !counter.orders.update().ok())
            return std::nullopt;
        // The number is never set here, so it is read back from the record set once update() has
        // succeeded.
        const Result<FieldValue> receipt = counter.orders.field(QStringLiteral("receipt_no"));
        return receipt.ok() ? std::optional<qint64>(receipt.value().integerValue()) : std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QString why;
        m_pair = startPair(why);
        if (!m_pair)
            QSKIP(qPrintable(QStringLiteral("no primary and standby could be started: ") + why));
        // Both hosts go in as one comma-separated list, primary first, and share one port.
        const Outcome registered = DataSourceRegistration::registerPostgreSQL(
            QLatin1String(DataSource), m_pair->host + QLatin1Char(',') + m_pair->standbyHost, m_pair->port,
            m_pair->database);
        KELMORA_VERIFY_OK(registered);
        KELMORA_VERIFY_OK(DataSourceRegistration::registerPostgreSQL(QLatin1String(StandbyOnly), m_pair->standbyHost,
                                                                     m_pair->port, m_pair->database));
        Connection setup;
        KELMORA_VERIFY_OK(setup.open(settings()));
        KELMORA_VERIFY_OK(ShopSetup::installTables(setup.database()));
    }

    void cleanupTestCase()
    {
        // Also runs after a skipped initTestCase(), when there is no pair to stop.
        if (m_pair)
            stopPair(*m_pair);
    }

    void acknowledgedOrdersSurviveTheFailover()
    {
        // Held by pointer, so a counter keeps its address when the vector grows and its record set
        // stays beside the connection it was opened on.
        std::vector<std::unique_ptr<Counter>> counters;
        for (int i = 0; i < Counters; ++i) {
            auto& counter = counters.emplace_back(std::make_unique<Counter>());
            KELMORA_VERIFY_OK(counter->connection.open(settings()));
            KELMORA_VERIFY_OK(counter->orders.open(QStringLiteral("select * from customer"), counter->connection));
        }
        std::map<QString, qint64> acknowledged;
        const auto round = [&](const QString& stage, int orders) {
            int failed = 0;
            for (int n = 0; n < orders; ++n) {
                for (int i = 0; i < Counters; ++i) {
                    // The name is the key by which an order is found again, so it must be unique:
                    // stage, counter and turn give for example "before c2 #7".
                    const QString name = QStringLiteral("%1 c%2 #%3").arg(stage).arg(i).arg(n);
                    if (const std::optional<qint64> receipt = addOrder(*counters[std::size_t(i)], name))
                        acknowledged[name] = *receipt;
                    else
                        ++failed;
                }
            }
            return failed;
        };
        QCOMPARE(round(QStringLiteral("before"), OrdersEach), 0);

        // The numbering is set on the promoted server only.
        {
            // The block ends this connection before the servers are touched.
            Connection standby;
            KELMORA_VERIFY_OK(standby.open(settings(StandbyOnly)));
            const Result<std::vector<AfterFailover::Advanced>> refused = AfterFailover::advance(standby, 0);
            QVERIFY(!refused.ok());
            QVERIFY2(refused.error().description.contains(QLatin1String("standby")), qPrintable(refused.error().description));
        }

        QVERIFY(killPrimary(*m_pair));
        QVERIFY(promoteStandby(*m_pair));

        // The counters are told of the lost server while it is gone, and
        // then store on the promoted one, each within a few tries.
        QElapsedTimer clock;
        clock.start();
        int after = 0;
        // A round tries one order for each counter and adds between 0 and 4. Rounds of 3 and then
        // nine times 4 give 39, so one more runs and the count may end above 40.
        while (after < OrdersEach * Counters && clock.elapsed() < 60000) {
            const std::size_t before = acknowledged.size();
            // The elapsed time keeps the names of different rounds apart. A repeated name would
            // overwrite its entry in the map, which would then not grow.
            round(QStringLiteral("after %1").arg(clock.elapsed()), 1);
            after += int(acknowledged.size() - before);
            if (acknowledged.size() == before)
                QTest::qWait(200);
        }
        QVERIFY2(after >= OrdersEach * Counters, qPrintable(QStringLiteral("%1 orders stored after the failover").arg(after)));
        qInfo("first orders after the failover stored within %lld ms", qint64(clock.elapsed()));

        Connection promoted;
        KELMORA_VERIFY_OK(promoted.open(settings()));
        QSqlQuery query(promoted.database());
        QVERIFY(query.exec(QStringLiteral("SELECT pg_is_in_recovery(), inet_server_addr()::text")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toBool(), false);
        // An inet value cast to text carries its netmask, such as /32, so the part before the
        // slash is compared.
        QCOMPARE(query.value(1).toString().section(QLatin1Char('/'), 0, 0), m_pair->standbyHost);
        std::map<QString, qint64> stored;
        QVERIFY(query.exec(QStringLiteral("SELECT cust_name, receipt_no FROM customer")));
        while (query.next())
            stored[query.value(0).toString()] = query.value(1).toLongLong();
        // Checked in this direction only: a row may be stored without being acknowledged, when the
        // connection broke after the commit but before the answer.
        for (const auto& [name, receipt] : acknowledged) {
            const auto found = stored.find(name);
            QVERIFY2(found != stored.end(), qPrintable(name + QStringLiteral(" was acknowledged and is lost")));
            QCOMPARE(found->second, receipt);
        }
        // Covers the unacknowledged rows as well. The set is sorted, so its last element is the
        // highest number used.
        std::set<qint64> numbers;
        for (const auto& [name, receipt] : stored)
            QVERIFY2(numbers.insert(receipt).second, qPrintable(QStringLiteral("receipt %1 twice").arg(receipt)));

        // Set past every number used, and further by the numbers skipped.
        const Result<std::vector<AfterFailover::Advanced>> advanced = AfterFailover::advance(promoted, 1000);
        KELMORA_VERIFY_OK(advanced);
        const auto receipts = std::find_if(advanced.value().begin(), advanced.value().end(), [](const auto& column) {
            return column.table == QLatin1String("customer") && column.column == QLatin1String("receipt_no");
        });
        QVERIFY(receipts != advanced.value().end());
        // With 85 as the highest number, 86 would be next, and skipping 1000 makes it 1086.
        QCOMPARE(receipts->next, *numbers.rbegin() + 1001);
        // Stored through a counter opened before the failover, not through the connection that
        // advanced the numbering, so the new start must hold on the server itself.
        const std::optional<qint64> next = addOrder(*counters.front(), QStringLiteral("after the numbering"));
        QVERIFY(next);
        QCOMPARE(*next, *numbers.rbegin() + 1001);
    }
};

KELMORA_TEST_MAIN_CORE(FailoverTest)
#include "tst_failover.moc"
