// A counter's connections to the shop's server wait for it only so long:
// each session carries the statement and idle-in-transaction timeouts, and a
// server that accepts and never answers is told, naming it, within the
// connect timeout; the log-on then shows the box and stays.

#include "adminprocess.h"
#include "commitdroppingproxy.h"
#include "connection.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "frmlogin.h"
#include "messagerecorder.h"
#include "messageseam.h"
#include "recordset.h"
#include "settings.h"
#include "streamingconnection.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {
// A listener whose connections the system accepts and nobody answers.
class SilentListener {
public:
    SilentListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no listening socket");
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_socket); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

QString shown(Connection& connection, const QString& setting)
{
    QSqlQuery query(connection.database());
    return query.exec(QStringLiteral("SHOW ") + setting) && query.next() ? query.value(0).toString() : QString();
}
}  // namespace

class UnreachableServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("a server's connections");
    }

    void init() { TestDatabase::recreate(); }

    void sessionsCarryTheTimeouts()
    {
        QSettings(AppSettings::filePath(), QSettings::IniFormat).setValue(QStringLiteral("server/statement_timeout"), 45);
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QCOMPARE(shown(connection, QStringLiteral("statement_timeout")), QStringLiteral("45s"));
        QCOMPARE(shown(connection, QStringLiteral("idle_in_transaction_session_timeout")), QStringLiteral("10s"));
        // The reading connections, cloned from it, carry them too.
        StreamingConnection reading(connection.database().connectionName(), QString());
        KELMORA_VERIFY_OK(reading.opened());
        QSqlQuery query(reading.database());
        QVERIFY(query.exec(QStringLiteral("SHOW idle_in_transaction_session_timeout")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("10s"));
    }

    // The network is cut while a counter stores, its transaction holding the
    // order on the server: the server ends that session once it has been
    // idle in its transaction for the timeout, so that another counter's
    // change of the order goes through within its lock wait, and the cut
    // counter's store, once it hears of the cut, stored nothing and says so.
    void cutCountersTransactionIsEndedByTheServer()
    {
        TestDatabase::insert(QStringLiteral("customer"), {{"cust_name", "Ali"}, {"address", "Street"}});
        std::optional<CommitDroppingProxy> proxy;
        proxy.emplace(qEnvironmentVariable("KELMORA_TEST_PG_HOST"), qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT"));
        // A data source of its own through the proxy: the other counter's
        // connections go to the server directly.
        KELMORA_VERIFY_OK(DataSourceRegistration::registerPostgreSQL(
            QStringLiteral("cut"), QStringLiteral("127.0.0.1"), proxy->port(),
            DataSourceRegistry::value(QLatin1String(ConnectionSettings::DefaultDataSourceName), QStringLiteral("Database"))));
        QSettings(AppSettings::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("server/idle_in_transaction_timeout"), 1);
        proxy->armToCutAfterNextLock();
        std::optional<Outcome> stored;
        std::atomic<bool> finished{false};
        ConnectionSettings cutSettings = AppSettings::connection();
        cutSettings.dataSourceName = QStringLiteral("cut");
        std::thread cutCounter([&stored, &finished, cutSettings] {
            Connection connection;
            RecordSet set;
            Outcome step = connection.open(cutSettings);
            if (step.ok())
                step = set.open(QStringLiteral("select * from customer"), connection);
            if (step.ok())
                step = set.waitForLoad();
            if (step.ok())
                step = set.setField(QStringLiteral("address"), QStringLiteral("Cut Street"));
            if (step.ok())
                step = set.update();
            set.close();
            stored = step;
            finished = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(proxy->cut() || finished, 60000);
        if (!proxy->cut()) {
            cutCounter.join();
            QFAIL(qPrintable(stored->ok() ? QStringLiteral("stored before any cut") : stored->error().description));
        }

        // The cut counter's transaction holds the order, idle on the server.
        QTRY_VERIFY_WITH_TIMEOUT(TestDatabase::scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                                     "state = 'idle in transaction' AND query LIKE "
                                                                     "'%FOR UPDATE'"))
                                         .toInt()
                                     == 1,
                                 60000);
        TestDatabase::exec(QStringLiteral("SET lock_timeout = 5000"));
        TestDatabase::exec(QStringLiteral("UPDATE customer SET address = 'Other Street' WHERE cust_name = 'Ali'"));
        TestDatabase::exec(QStringLiteral("RESET lock_timeout"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT address FROM customer")).toString(),
                 QStringLiteral("Other Street"));

        // The cut counter hears of it once the proxy closes its end.
        proxy.reset();
        cutCounter.join();
        QVERIFY(stored && !stored->ok());
        QCOMPARE(stored->error().headline,
                 QStringLiteral("The shop's database server cannot be reached: nothing was stored; try again."));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT address FROM customer")).toString(),
                 QStringLiteral("Other Street"));
    }

    void silentServerIsNamedAndTheLogOnStays()
    {
        const SilentListener listener;
        KELMORA_VERIFY_OK(DataSourceRegistration::registerPostgreSQL(QStringLiteral("silent"), QStringLiteral("127.0.0.1"),
                                                                     listener.port(), QStringLiteral("shop")));
        QSettings(AppSettings::filePath(), QSettings::IniFormat).setValue(QStringLiteral("server/connect_timeout"), 1);
        ConnectionSettings settings = AppSettings::connection();
        settings.dataSourceName = QStringLiteral("silent");
        const QString told = QStringLiteral("The shop's database server 127.0.0.1:%1 (data source silent) cannot be "
                                            "reached.")
                                 .arg(listener.port());

        Connection connection;
        const Outcome opened = connection.open(settings);
        QVERIFY(!opened.ok());
        QCOMPARE(opened.error().headline, told);
        QVERIFY2(!opened.error().description.isEmpty(), "the driver's text is kept");

        // The check ends too, saying so.
        const AdminRun check = runAdmin({QStringLiteral("check"), QStringLiteral("--dsn"), QStringLiteral("silent")});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.output.contains(QStringLiteral("kelmora-admin: the data source silent does not connect: ") + told),
                 qPrintable(check.output));

        AppSettings::store(settings);
        MessageRecorder recorder;
        int menus = 0;
        frmLogin dialog([&menus] { ++menus; });
        dialog.show();
        auto* typedBox = dialog.findChild<QLineEdit*>(QStringLiteral("txtLoginPass"));
        auto* logOn = dialog.findChild<QPushButton*>(QStringLiteral("cmdLogin"));
        typedBox->setText(QStringLiteral("Secret1"));
        // While the server is tried the dialog goes on with its events: a
        // key typed meanwhile reaches the box, and Log On cannot be pressed
        // again.
        bool waitedWithEvents = false;
        QTimer::singleShot(100, &dialog, [&] {
            waitedWithEvents = !logOn->isEnabled();
            QTest::keyClick(typedBox, Qt::Key_2);
        });
        QTest::mouseClick(logOn, Qt::LeftButton);
        QVERIFY(waitedWithEvents);
        QCOMPARE(typedBox->text(), QStringLiteral("Secret12"));
        QVERIFY(logOn->isEnabled());
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages.first().text.startsWith(told + QStringLiteral("\r\n")),
                 qPrintable(recorder.messages.first().text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(menus, 0);
        QCOMPARE(recorder.exitRequests, 0);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(UnreachableServerTest)
#include "tst_countersunreachableserver.moc"
