#include "frmcustomer.h"
#include "frmlogin.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "ownserver.h"
#include "passwordhash.h"
#include "processtuning.h"
#include "recordscreenprobe.h"
#include "testdatabase.h"
#include "testrun.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// The shop's PostgreSQL server stops while the program is open, and starts
// again. The server is this program's own, started by the project's test
// script: never the one other test programs share.


class StoppedServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // True from a successful stop to a successful start, so that cleanup can tell whether a test
    // ended with the server still down.
    bool m_serverDown = false;
    int m_menusShown = 0;

    void stopServer()
    {
        QVERIFY(ownServer().stop());
        m_serverDown = true;
    }
    void startServer()
    {
        QVERIFY(ownServer().startAgain());
        m_serverDown = false;
        // The fast shutdown ended the test's own session too, so it needs a new one before it can
        // query again.
        TestDatabase::reconnect();
    }

    // One box, the error box with the driver's message.
    void verifyErrorBox(MessageSeam::Icon icon)
    {
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message box = m_recorder->messages.first();
        QCOMPARE(int(box.icon), int(icon));
        // The text must have something on both sides of ":\r\n", which is 3 characters long. In
        // "12:\r\nx" the break is at 2 and the size 6 is more than 5, so it passes; with nothing
        // after the break it would fail.
        const qsizetype lineBreak = box.text.indexOf(QLatin1String(":\r\n"));
        QVERIFY2(lineBreak > 0 && box.text.size() > lineBreak + 3, qPrintable(box.text));
        QVERIFY2(!box.text.startsWith(QLatin1String("3640:")), qPrintable(box.text));
        qInfo("the box says: %s", qPrintable(box.text.simplified()));
        // Emptied so that the next call can again demand exactly one box.
        m_recorder->clear();
    }

private slots:
    void initTestCase()
    {
        if (!ownServer().started())
            QSKIP("no PostgreSQL server binaries on this computer");
    }

    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
    }

    void cleanup()
    {
        m_recorder.reset();
        // A test that fails halfway leaves the server stopped, and the next init needs it to
        // recreate the database.
        if (m_serverDown)
            startServer();
    }

    // Every store fails with the box while the server is down, and nothing
    // is half-stored; walking the rows, Exit and Back go on working. Once
    // the server is back the same screen stores again, on a fresh
    // connection of its own, and opening the screen again shows the row.
    void recordScreenStaysUsableWhileTheServerIsDown()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderFixture::insertOrder(QStringLiteral("Bilal"));
        OrderScreenDriver driver;
        driver.open([this] { ++m_menusShown; });
        stopServer();

        driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("First Street"));
        driver.click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->messages.value(0).text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("The shop's database server cannot be reached: nothing was stored; try again."));
        verifyErrorBox(MessageSeam::Icon::None);  // the store's own box
        driver.click(QStringLiteral("lblUpdate"));  // tries a fresh connection, in vain
        verifyErrorBox(MessageSeam::Icon::None);
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        driver.click(QStringLiteral("lblDelete"));
        m_recorder->messages.removeFirst();  // the question
        verifyErrorBox(MessageSeam::Icon::Information);
        driver.click(QStringLiteral("lblAdd"));
        driver.fillValidOrder(QStringLiteral("Chand"));
        driver.click(QStringLiteral("lblUpdate"));
        verifyErrorBox(MessageSeam::Icon::None);

        driver.click(QStringLiteral("lblFirst"));
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
        driver.click(QStringLiteral("lblNext"));
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Bilal"));
        QCOMPARE(driver.recordNumber(), QStringLiteral("2/2"));
        driver.click(QStringLiteral("lblExit"));
        QCOMPARE(m_recorder->exitRequests, 1);
        QVERIFY(m_recorder->messages.isEmpty());

        startServer();
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Bilal:100"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where address = 'First Street'"))
                     .toInt(),
                 0);

        driver.click(QStringLiteral("lblFirst"));
        driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("First Street"));
        driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address from customer where cust_name = 'Ali'")).toString(),
                 QStringLiteral("First Street"));

        driver.click(QStringLiteral("lblBack"));
        QCOMPARE(m_menusShown, 1);
        QTRY_VERIFY(driver.screen.isNull());
        driver.open();
        QCOMPARE(driver.recordNumber(), QStringLiteral("1/2"));
        QStringList shown{driver.text(QStringLiteral("txtCustName")) + QLatin1Char(':')
                          + driver.text(QStringLiteral("txtAddress"))};
        driver.click(QStringLiteral("lblNext"));
        shown << driver.text(QStringLiteral("txtCustName")) + QLatin1Char(':') + driver.text(QStringLiteral("txtAddress"));
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Ali:First Street"), QStringLiteral("Bilal:Street of Bilal")}));
        QVERIFY(m_recorder->messages.isEmpty());
        driver.close();
    }

    // Another counter stored an order, and the server stopped before this
    // counter searched for it: the search shows the error box, never that
    // no such order exists, and the screen stays on its order. Once the
    // server is back the same search finds it, and so does the full list.
    void searchWhileTheServerIsDownShowsTheErrorBox()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderScreenDriver driver;
        driver.open();
        OrderFixture::insertOrder(QStringLiteral("Outage Test"));
        stopServer();

        driver.screen->FilterRecordSet(QStringLiteral("cust_name = 'Outage Test'"));
        QVERIFY2(!m_recorder->texts().join(QLatin1Char('|')).contains(QLatin1String("No Matching Records")),
                 qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        verifyErrorBox(MessageSeam::Icon::Information);
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
        QCOMPARE(driver.recordNumber(), QStringLiteral("1/1"));

        startServer();
        driver.screen->FilterRecordSet(QStringLiteral("cust_name = 'Outage Test'"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        QCOMPARE(driver.text(QStringLiteral("txtCustName")), QStringLiteral("Outage Test"));
        QCOMPARE(driver.recordNumber(), QStringLiteral("1/1"));
        driver.close();
    }

    // The log-on with the server down shows the box and stays; once the
    // server is back the same dialog logs on.
    void logOnWhileTheServerIsDownShowsTheErrorBoxAndStays()
    {
        // The password row has to be stored before the server stops.
        TestDatabase::exec(QStringLiteral("insert into security (password) values (?)"),
                           {*PasswordHash::hash(QStringLiteral("Secret1"))});
        frmLogin dialog([this] { ++m_menusShown; });
        dialog.show();
        stopServer();
        dialog.findChild<QLineEdit*>(QStringLiteral("txtLoginPass"))->setText(QStringLiteral("Secret1"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        verifyErrorBox(MessageSeam::Icon::Information);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_menusShown, 0);
        QCOMPARE(m_recorder->exitRequests, 0);

        startServer();
        // The password is not typed again: the dialog must have kept it through the failed
        // attempt.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(m_menusShown, 1);
    }
};

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    startOwnServer();
    TestDatabase::prepareProcess();
    QApplication app(argc, argv);
    enableAccessKeys();
    StoppedServerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = TestRun::exec(test, argc, argv);
    removeOwnServer();
    return result;
}

#include "tst_countersstoppedserver.moc"
