// The order screen on a busy shop server: one that refuses the counter most
// of the connections it would read with, and one where another counter
// holds the order being stored.

#include "connection.h"
#include "limitedrole.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "shopsettings.h"
#include "tablereader.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Enough orders for the table to be read in several ranges at once.
constexpr int ManyOrders = 60000;

void insertManyOrders()
{
    QString counts;
    QString zeros;
    for (const GarmentKind& kind : GarmentCatalogue::kinds()) {
        counts += QStringLiteral(", ") + QLatin1String(kind.column);
        zeros += QStringLiteral(", 0");
    }
    TestDatabase::exec(QStringLiteral("INSERT INTO customer (cust_name, address, phone, order_date, deliv_date, "
                                      "other1, other2, other3, tot_qty, price%1) "
                                      "SELECT 'Customer ' || i, 'Street ' || i, '555', ?, ?, ':0', ':0', ':0', 0, 100%2 "
                                      "FROM generate_series(1, %3) AS i ORDER BY i")
                           .arg(counts, zeros)
                           .arg(ManyOrders),
                       {QDate(2003, 12, 31), QDate(2004, 1, 5)});
}

// The ranges a counter would read the order table in with the shop's
// budget, on a connection of its own.
int rangesPlanned()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return -1;
    TableReader reader(connection);
    const Result<TableReader::Plan> plan = reader.plan(QStringLiteral("customer"), {});
    return plan.ok() ? reader.streamsUsed() : -1;
}
}  // namespace

class OrderScreenBusyServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void initTestCase()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("only a server limits a counter's connections or holds an order for another counter");
    }

    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup() { m_recorder.reset(); }

    void readsWithTheShopsBudgetOfConnections_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("ranges");
        QTest::newRow("none stored") << QString() << ShopSettings::DefaultReadingConnections;
        QTest::newRow("two") << "2" << 2;
        QTest::newRow("not a number") << "many" << ShopSettings::DefaultReadingConnections;
    }

    void readsWithTheShopsBudgetOfConnections()
    {
        QFETCH(QString, stored);
        QFETCH(int, ranges);
        insertManyOrders();
        if (!stored.isEmpty()) {
            Connection connection;
            KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(ShopSettings::install(connection));
            // As a shop's database made or edited elsewhere may hold it.
            TestDatabase::exec(QStringLiteral("INSERT INTO shop_setting (name, value) VALUES (?, ?)"),
                               {QLatin1String(ShopSettings::ReadingConnectionsKey), stored});
        }
        QCOMPARE(rangesPlanned(), ranges);
    }

    // The server gives the counter its own connection and two reading ones
    // of the four it asks for: the screen opens, shows every order, and
    // stores, with no box.
    void orderScreenOpensOnARoleOfThreeConnections()
    {
        insertManyOrders();
        QVERIFY2(rangesPlanned() > 2, "the fixture no longer reads in more ranges than the server gives");
        const LimitedRole role(3);
        AppSettings::store(role.settings());

        OrderScreenDriver driver;
        driver.open();
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Customer 1"));
        driver.click(QStringLiteral("lblLast"));
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Customer %1").arg(ManyOrders));
        // The last order shows at once; its number once every row is in.
        QTRY_COMPARE_WITH_TIMEOUT(driver.recordNumber(), QStringLiteral("%1/%1").arg(ManyOrders), 30000);
        driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("Last Street"));
        driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT address FROM customer WHERE cust_name = ?"),
                                      {QStringLiteral("Customer %1").arg(ManyOrders)})
                     .toString(),
                 QStringLiteral("Last Street"));
        driver.close();
    }

    // Another counter holds the order in its transaction past the wait: the
    // store's box says so in words above the number and the server's text,
    // nothing is stored, and once the other lets go the same store works.
    void storeOfAnOrderAnotherCounterHoldsSaysSo()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderScreenDriver driver;
        driver.open();
        Connection otherCounter;
        KELMORA_VERIFY_OK(otherCounter.open(AppSettings::connection()));
        QVERIFY(otherCounter.database().transaction());
        QSqlQuery hold(otherCounter.database());
        QVERIFY(hold.exec(QStringLiteral("SELECT * FROM customer WHERE cust_name = 'Ali' FOR UPDATE")));

        driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("First Street"));
        driver.click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->messages.size(), 1);
        const QStringList lines = m_recorder->messages.first().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("Another counter is working on this order: nothing was stored; try again."));
        QVERIFY2(lines.value(1).endsWith(QLatin1Char(':')) && lines.value(2).contains(QLatin1String("lock timeout")),
                 qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY(otherCounter.database().rollback());
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT address FROM customer")).toString(),
                 QStringLiteral("Street of Ali"));

        m_recorder->clear();
        driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT address FROM customer")).toString(),
                 QStringLiteral("First Street"));
        driver.close();
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderScreenBusyServerTest)
#include "tst_orderscreenbusyserver.moc"
