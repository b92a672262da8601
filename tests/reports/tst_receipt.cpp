/*
 * Drives the order screen by clicking its labels and checks what a click on lblReport leads to: a
 * report window, whose contents catchReport copies out as it closes it, or an error box kept by
 * the message recorder. A test opens the screen on fifteen numbered orders, queues its catchers,
 * clicks, and then reads the results, so a catcher has to be queued before the click it serves.
 * The database, the recorder and the environment variable are set back around each test, which
 * lets the tests run in any order.
 */
#include "activelabel.h"
#include "errornumbers.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "reportfixture.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;

class ReceiptTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // Turns null by itself once the screen is deleted, so cleanup can delete through it even when
    // a test opened no screen.
    QPointer<frmCustomer> m_screen;

    QString text(const char* box) const { return m_screen->findChild<QLineEdit*>(QLatin1String(box))->text(); }
    void click(const char* label) { QTest::mouseClick(m_screen->findChild<ActiveLabel*>(QLatin1String(label)), Qt::LeftButton); }

    // Order n holds n coats and n pieces, so "Coat | 12" in a receipt can only have come from
    // order 12. The receipt number 0 leaves the numbering to the fresh database, which gives 1 to
    // 15.
    void openScreenOnFifteenOrders()
    {
        for (int receipt = 1; receipt <= 15; ++receipt)
            insertOrder(0, QStringLiteral("Customer %1").arg(receipt), {{"coat", receipt}, {"tot_qty", receipt}});
        m_screen = new frmCustomer([] {});
        QVERIFY(m_screen->Load());
        m_screen->show();
    }

    // The error box's text for a failure with this number.
    void verifyErrorBox(qint64 number, const QString& part)
    {
        // One message and no more since init; its text has the error number on a first line of its
        // own.
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& box = m_recorder->messages[0];
        QVERIFY2(box.text.startsWith(QString::number(number) + QStringLiteral(":\r\n")), qPrintable(box.text));
        QVERIFY2(box.text.contains(part), qPrintable(box.text));
        QCOMPARE(box.icon, MessageSeam::Icon::Information);
        QCOMPARE(box.buttons, MessageSeam::Buttons::Ok);
        QCOMPARE(box.title, QStringLiteral("Kelmora DB"));
        QVERIFY(!m_recorder->dialogs.contains(QStringLiteral("ReportWindow")));
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
        // Without this the empty folder of missingReportFileShowsTheErrorBox would stay in force
        // for the tests after it.
        qunsetenv("KELMORA_REPORTS");
    }

    void receiptOfTheOrderShownUnderTheStoredTitle();
    void receiptTwiceShowsTheSameReceiptTwice();
    void receiptAfterAddShowsTheErrorBox();
    void missingReportFileShowsTheErrorBox();
    void missingDataSourceShowsTheErrorBox();
    void receiptOfANewlyStoredOrder();
};

void ReceiptTest::receiptOfTheOrderShownUnderTheStoredTitle()
{
    openScreenOnFifteenOrders();
    // With a search in force the receipt is the shown order's all the same.
    m_screen->FilterRecordSet(QStringLiteral("receipt_no = 12"));
    QCOMPARE(text("txtReceiptNo"), QStringLiteral("12"));
    // Taken after the search, to show below that printing neither moves the screen to another
    // record nor drops the search.
    const QString recordNumber = text("txtRecordNo");
    const auto shown = catchReport(*m_recorder);
    click("lblReport");
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB         -Tandrel "));
    QVERIFY(shown->text.contains(QLatin1String("Receipt No. | 12\n")));
    QVERIFY(shown->text.contains(QLatin1String("Customer | Customer 12\n")));
    QVERIFY(shown->text.contains(QLatin1String("Coat | 12\n")));
    QVERIFY(!shown->text.contains(QLatin1String("Customer 11")));
    // The line break matters: without it "Customer 1" would also be found in "Customer 12".
    QVERIFY(!shown->text.contains(QLatin1String("Customer 1\n")));
    QCOMPARE(shown->pages, 1);
    QVERIFY(m_recorder->messages.isEmpty());
    QCOMPARE(text("txtRecordNo"), recordNumber);
    QVERIFY(m_screen->filtered());
}

void ReceiptTest::receiptTwiceShowsTheSameReceiptTwice()
{
    openScreenOnFifteenOrders();
    // Both catchers are queued ahead of the clicks; each serves one window, in turn.
    const auto first = catchReport(*m_recorder);
    const auto second = catchReport(*m_recorder);
    click("lblReport");
    click("lblReport");
    QVERIFY(first->shown && second->shown);
    QCOMPARE(second->text, first->text);
    QVERIFY(first->text.contains(QLatin1String("Receipt No. | 1\n")));
}

void ReceiptTest::receiptAfterAddShowsTheErrorBox()
{
    openScreenOnFifteenOrders();
    click("lblAdd");
    QCOMPARE(text("txtReceiptNo"), QString());
    // The receipt number is blank in add mode, so the formula ends where the number should stand
    // and is refused.
    click("lblReport");
    verifyErrorBox(ReportError::FormulaRefused, QStringLiteral("The selection formula cannot be read: at character 24, "
                                                               "the formula ends where a value"));
    QVERIFY(m_screen->addMode());
}

void ReceiptTest::missingReportFileShowsTheErrorBox()
{
    QTemporaryDir emptyFolder;
    // The folder exists but holds no report files, and it lives until the test returns.
    qputenv("KELMORA_REPORTS", emptyFolder.path().toLocal8Bit());
    openScreenOnFifteenOrders();
    click("lblReport");
    verifyErrorBox(ReportError::FileMissing, QStringLiteral("The report file \"cust.rpt\" cannot be found."));
}

void ReceiptTest::missingDataSourceShowsTheErrorBox()
{
    openScreenOnFifteenOrders();
    // Removed only after the screen has loaded its orders, so the failure belongs to the report
    // and not to Load.
    TestDatabase::removeDataSource();
    click("lblReport");
    QCOMPARE(m_recorder->messages.size(), 1);
    QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
    QVERIFY(m_recorder->messages[0].text.contains(QLatin1String(":\r\n")));
    QVERIFY(!m_recorder->messages[0].text.contains(QLatin1String("58zephyrbox")));
    QVERIFY(m_recorder->dialogs.isEmpty());
    // The screen stays usable.
    click("lblNext");
    QCOMPARE(text("txtReceiptNo"), QStringLiteral("2"));
}

void ReceiptTest::receiptOfANewlyStoredOrder()
{
    openScreenOnFifteenOrders();
    click("lblAdd");
    // The name carries a letter beyond ASCII and the characters &, < and >, which must reach the
    // receipt unchanged.
    const std::pair<const char*, const char*> boxes[] = {{"txtCustName", "Zoë & <Sons>"}, {"txtOrderDate", "12/31/2003"},
                                                        {"txtDelivDate", "01/05/2004"},   {"txtPrice", "99.5"},
                                                        {"txtShirt", "2"}};
    for (const auto& [box, value] : boxes)
        m_screen->findChild<QLineEdit*>(QLatin1String(box))->setText(QString::fromUtf8(value));
    click("lblUpdate");
    QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
    const QString receipt = text("txtReceiptNo");
    // Fifteen orders are stored already, so the database numbers this one 16.
    QCOMPARE(receipt, QStringLiteral("16"));
    const auto shown = catchReport(*m_recorder);
    click("lblReport");
    QVERIFY(shown->text.contains(QStringLiteral("Receipt No. | 16\n")));
    QVERIFY(shown->text.contains(QString::fromUtf8("Customer | Zoë & <Sons>\n")));
    QVERIFY(shown->text.contains(QLatin1String("Shirt | 2\n")));
    QVERIFY(shown->text.contains(QLatin1String("Charges (Rs) | 99.50")));
}

KELMORA_TEST_MAIN_EVERY_ENGINE(ReceiptTest)
#include "tst_receipt.moc"
