#include "commitdroppingproxy.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "testdatabase.h"

#include <QTest>

#include <memory>

// The network between a counter and the shop's PostgreSQL server loses the
// server's answer to a COMMIT: the server has stored the order, the program
// hears only that the connection is gone. The program asks again on a fresh
// connection, and the screen shows the order stored, once, and says so; a
// change and a deletion alike. A small proxy stands between
// the program and the test server and drops the connection right after the
// server answered the COMMIT, before the answer reaches the program
// (CommitDroppingProxy).

namespace {
enum class Write { NewOrder, Change, Deletion };

QString phoneOf(const QString& name)
{
    return TestDatabase::scalar(QStringLiteral("select phone from customer where cust_name = ?"), {name}).toString();
}
}  // namespace

Q_DECLARE_METATYPE(Write)

class LostAnswerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CommitDroppingProxy> m_proxy;
    std::unique_ptr<MessageRecorder> m_recorder;
    OrderScreenDriver m_driver;

private slots:
    void initTestCase()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("an answer is lost on the way from a database server");
        m_proxy = std::make_unique<CommitDroppingProxy>(qEnvironmentVariable("KELMORA_TEST_PG_HOST"),
                                                        qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT"));
    }

    void init()
    {
        TestDatabase::recreate();
        m_proxy->pointDataSourceHere();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_driver.close();
        m_recorder.reset();
    }

    void writeWhoseCommitAnswerIsLostIsFoundDone_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a new order") << Write::NewOrder << "the new row is stored.";
        QTest::newRow("a change") << Write::Change << "the change is stored.";
        QTest::newRow("a deletion") << Write::Deletion << "the row is deleted.";
    }

    void writeWhoseCommitAnswerIsLostIsFoundDone()
    {
        QFETCH(Write, write);
        QFETCH(QString, notice);
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderFixture::insertOrder(QStringLiteral("Bilal"));
        m_driver.open();
        QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/2"));

        switch (write) {
        case Write::NewOrder:
            m_driver.click(QStringLiteral("lblAdd"));
            m_driver.fillValidOrder(QStringLiteral("Chand"));
            m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("0300"));
            m_proxy->armForNextCommit();
            m_driver.click(QStringLiteral("lblUpdate"));
            break;
        case Write::Change:
            m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("0300"));
            m_proxy->armForNextCommit();
            m_driver.click(QStringLiteral("lblUpdate"));
            break;
        case Write::Deletion:
            m_proxy->armForNextCommit();
            m_recorder->answerNext(MessageSeam::Answer::Yes);
            m_driver.click(QStringLiteral("lblDelete"));
            m_recorder->messages.removeFirst();  // the question
            break;
        }
        QVERIFY(m_proxy->droppedAnAnswer());
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message box = m_recorder->messages.first();
        QVERIFY2(box.text.contains(QLatin1String("answer")) && box.text.endsWith(notice), qPrintable(box.text));
        qInfo("the box says: %s", qPrintable(box.text));
        QCOMPARE(int(box.icon), int(MessageSeam::Icon::Information));
        m_recorder->clear();

        switch (write) {
        case Write::NewOrder:
            QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Bilal:100 Chand:150.5"));
            QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
            QCOMPARE(m_driver.text(QStringLiteral("txtReceiptNo")),
                     TestDatabase::scalar(QStringLiteral("select receipt_no from customer where cust_name = 'Chand'"))
                         .toString());
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("3/3"));
            QVERIFY(!m_driver.screen->addMode());
            break;
        case Write::Change:
            QCOMPARE(phoneOf(QStringLiteral("Ali")), QStringLiteral("0300"));
            QCOMPARE(m_driver.text(QStringLiteral("txtPhone")), QStringLiteral("0300"));
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/2"));
            break;
        case Write::Deletion:
            QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Bilal:100"));
            QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Bilal"));
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/1"));
            return;
        }

        // The screen goes on with the row as stored: Update stores the next
        // change to it, neither a second order nor a stale copy.
        m_driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("Mall Road"));
        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        const QString changed = write == Write::NewOrder ? QStringLiteral("Chand") : QStringLiteral("Ali");
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address from customer where cust_name = ?"), {changed})
                     .toString(),
                 QStringLiteral("Mall Road"));
        QCOMPARE(phoneOf(changed), QStringLiteral("0300"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), write == Write::NewOrder ? 3 : 2);
    }

    // The COMMIT itself is lost on the way, so the server stores nothing:
    // asked again, the database has no such order, and the box says so.
    // The entry stays as typed, and the next Update stores it once.
    void newOrderWhoseCommitIsLostIsStoredOnceAtTheNextUpdate()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        m_driver.open();
        m_driver.click(QStringLiteral("lblAdd"));
        m_driver.fillValidOrder(QStringLiteral("Chand"));
        m_proxy->armForNextCommit(CommitDroppingProxy::Drop::Commit);
        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY(m_proxy->droppedAnAnswer());
        QCOMPARE(m_recorder->messages.size(), 1);
        const QString text = m_recorder->messages.first().text;
        QVERIFY2(text.endsWith(QLatin1String("The program asked the database again: the new row was not stored; "
                                             "store it again.")),
                 qPrintable(text));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100"));
        QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
        m_recorder->clear();

        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Chand:150.5"));
        QCOMPARE(m_driver.recordNumber(), QStringLiteral("2/2"));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(LostAnswerTest)
#include "tst_counterslostanswer.moc"
