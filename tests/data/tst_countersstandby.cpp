// A streaming standby of the shop's server, made from it by the engine's own
// tools: the check names it as read-only and tries no store on it, and it
// may serve the counters' reading (a reading data source) while every store
// goes to the primary. The servers are this program's own.

#include "connection.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "ownserver.h"
#include "performancefigures.h"
#include "processtuning.h"
#include "servercheck.h"
#include "settings.h"
#include "testdatabase.h"
#include "testrun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port no one listens on now, as the system hands one out.
int freePort()
{
    // Binding to port 0 makes the kernel choose an unused port, and getsockname then reads back
    // which one. The address is value-initialised, so sin_port stays 0 for that request.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0
                       && ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    // The port comes back in network byte order, hence ntohs. A failure at any step gives 0, which
    // startStandby rejects.
    return bound ? ntohs(address.sin_port) : 0;
}
}  // namespace

// Each test that needs a standby makes its own with startStandby after init has recreated the
// database, so the copy starts from that fresh state. cleanup then stops it and deletes its
// folder, also when the test failed.
class StandbyTest : public QObject {
    Q_OBJECT

private:
    // Empty means no standby is up or half made, and stopStandby then returns at once.
    QString m_standby;  // its data folder
    int m_standbyPort = 0;

    void startStandby()
    {
        // The folder is noted before any step that can fail, so that cleanup also clears up after
        // a copy or start that broke off.
        const OwnServer& server = ownServer();
        m_standby = server.folder + QStringLiteral("/standby");
        m_standbyPort = freePort();
        QVERIFY(m_standbyPort > 0);
        // -R writes the standby marker and the connection settings into the copy, without which it
        // would start as an independent server. The primary is reached through the socket in its
        // folder.
        QVERIFY(server.run(QStringLiteral("pg_basebackup"),
                           QStringLiteral("-D %1 -R -X stream -c fast -h %2 -p %3").arg(m_standby, server.folder, server.port)));
        // -w waits up to 60 seconds until the server accepts connections. A hot standby needs
        // max_connections at least as high as its primary's. fsync can be off because the data is
        // thrown away after the test.
        const bool started = server.run(QStringLiteral("pg_ctl"),
                                        QStringLiteral("start -D %1 -w -t 60 -l %1.log -o \"-c listen_addresses=127.0.0.1 "
                                                       "-c unix_socket_directories=%1 -c port=%2 -c fsync=off -c max_connections=200\"")
                                            .arg(m_standby)
                                            .arg(m_standbyPort));
        // The end of the server's log, at most 2000 bytes, becomes the failure message, as pg_ctl
        // itself only reports that the start failed.
        if (!started) {
            QFile log(m_standby + QStringLiteral(".log"));
            QVERIFY2(false, log.open(QIODevice::ReadOnly) ? log.readAll().right(2000).constData() : "no log");
        }
        // A standby copies the whole cluster, so the database name of the default data source
        // holds there too; only host and port differ.
        QVERIFY(DataSourceRegistration::registerPostgreSQL(
                    QStringLiteral("standby"), QStringLiteral("127.0.0.1"), m_standbyPort,
                    DataSourceRegistry::value(QLatin1String(ConnectionSettings::DefaultDataSourceName),
                                              QStringLiteral("Database")))
                    .ok());
    }

    void stopStandby()
    {
        // The result is ignored so that the folder goes even if the server never started. An
        // immediate stop skips the shutdown checkpoint, which data about to be deleted doesn't
        // need.
        if (m_standby.isEmpty())
            return;
        (void)ownServer().run(QStringLiteral("pg_ctl"), QStringLiteral("stop -D %1 -m immediate -w -t 60").arg(m_standby));
        QDir(m_standby).removeRecursively();
        m_standby.clear();
    }

private slots:
    void initTestCase()
    {
        if (!ownServer().started())
            QSKIP("no PostgreSQL server binaries on this computer");
    }

    void init() { TestDatabase::recreate(); }
    void cleanup() { stopStandby(); }

    void checkNamesTheStandbyAndThePrimary()
    {
        startStandby();
        ConnectionSettings settings = AppSettings::connection();
        Connection primary;
        KELMORA_VERIFY_OK(primary.open(settings));
        const Result<std::optional<ServerCheckReport>> onPrimary = ServerCheck::run(primary);
        KELMORA_VERIFY_OK(onPrimary);
        QVERIFY(onPrimary.value() && !onPrimary.value()->inRecovery);
        QVERIFY(onPrimary.value()->problems().isEmpty());

        // Only the data source name changes, so both checks run with otherwise equal settings.
        settings.dataSourceName = QStringLiteral("standby");
        Connection standby;
        KELMORA_VERIFY_OK(standby.open(settings));
        const Result<std::optional<ServerCheckReport>> onStandby = ServerCheck::run(standby);
        KELMORA_VERIFY_OK(onStandby);
        // The report is optional, so it is checked before the lines below dereference it.
        QVERIFY(onStandby.value());
        const QString server = QStringLiteral("127.0.0.1:%1").arg(m_standbyPort);
        QCOMPARE(onStandby.value()->lines().value(0),
                 QStringLiteral("server: %1, a standby (read-only, in recovery)").arg(server));
        QCOMPARE(onStandby.value()->problems(),
                 QStringList{QStringLiteral("the server %1 is a read-only standby: every save would fail; point the "
                                            "data source at the primary server")
                                 .arg(server)});
    }

    // The graph's sums read through a reading data source that names the
    // standby, and see what the primary stored once the standby has it;
    // the shop's own data source stores on the primary meanwhile.
    void readingDataSourceOnTheStandbySumsWhatThePrimaryStored()
    {
        startStandby();
        QSettings(AppSettings::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("connection/reading_data_source"), QStringLiteral("standby"));
        // The order is stored after the base backup was taken, so the standby can have it only
        // through streaming.
        TestDatabase::insert(QStringLiteral("customer"),
                             {{"cust_name", "Ali"}, {"order_date", QDate(2024, 3, 5)}, {"price", "250"}, {"tot_qty", 1}});
        const FigurePeriod march = FigurePeriod::test(QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024"));
        // A failure is returned as text, so the retrying comparison below keeps trying and shows
        // the reason if time runs out.
        const auto income = [&march] {
            const FigureTotal total =
                PerformanceFigures::sum(PerformanceFigure::Income, march, AppSettings::readingConnection());
            return total.failure ? QStringLiteral("failed: ") + total.failure->description : total.total.toText();
        };
        // Replay on the standby can lag behind the commit, so the sum is read again until it is
        // 250, for up to 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(income(), QStringLiteral("250"), 60000);

        Connection shops;
        KELMORA_VERIFY_OK(shops.open(AppSettings::connection()));
        QSqlQuery store(shops.database());
        // The cast turns the boolean into 0 or 1; 0 means the server is a primary and takes
        // writes.
        QVERIFY(store.exec(QStringLiteral("SELECT pg_is_in_recovery()::int")) && store.next());
        QCOMPARE(store.value(0).toInt(), 0);
    }
};

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    startOwnServer();
    TestDatabase::prepareProcess();
    QCoreApplication app(argc, argv);
    StandbyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = TestRun::exec(test, argc, argv);
    // The result is kept first so that the server is removed whether the tests passed or failed.
    removeOwnServer();
    return result;
}

#include "tst_countersstandby.moc"
