// An order's whole life at a counter that prints tags, keeps rack places
// and tells its customers through an HTTP gateway: taken on the order
// screen, its notes written and its tags printed, marked ready on rack B-12
// in the day book with the message sent, scanned at collection, its
// balance paid and collected, and a second scan told it is gone.

#include "activelabel.h"
#include "connection.h"
#include "customermessages.h"
#include "daybook.h"
#include "daybooklists.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "frmgarmentnotes.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "rackplaces.h"
#include "reportwindow.h"
#include "screenlauncher.h"
#include "settings.h"
#include "shopsettings.h"
#include "tagsettings.h"
#include "testdatabase.h"
#include "testgateway.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

// One order is carried through the order screen, the day book window and the gateway, with the
// receipt number read after saving as the thread between the steps. The steps depend on their
// order: settings are written before a window opens, and each later step needs the state that the
// one before it left in the database. Dialogs are answered by handlers armed before the click that
// opens them. An empty message list after a step shows that it met no error or question box, and
// the last scan must add exactly one.
class OrderLifeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;

    // The pages of the next report window, which is closed.
    std::shared_ptr<int> catchPages()
    {
        // The count is shared with the handler, which runs after this function has returned. It
        // stays -1 if the next dialog is not a report window, so a comparison with a real page
        // count then fails.
        auto pages = std::make_shared<int>(-1);
        m_recorder->driveNextDialog([pages](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog))
                *pages = window->document().pageCount();
            return int(QDialog::Accepted);
        });
        return pages;
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        // Shop settings are kept through the connection, so their table is installed in each new
        // database before the test writes to it.
        KELMORA_VERIFY_OK(ShopSettings::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // Windows go first, while the recorder and the connection still stand. The test itself
        // does not delete the day book it makes with new.
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
        // Tag settings are written without the connection, so recreating the database does not
        // reset them. The defaults are put back for whatever runs next.
        KELMORA_VERIFY_OK(TagSettings::write(TagSettings{}));
    }

    void orderFromTakenToCollected()
    {
        // Answers with HTTP status 200, on which the message is recorded as sent. It is declared
        // before the windows so that it outlives the steps that call it.
        TestGateway gateway(200);
        TagSettings tags;
        tags.label = TagSettings::Label::Label50x25;
        KELMORA_VERIFY_OK(TagSettings::write(tags));
        // The gateway's address is known only once it exists, so it is read from the object.
        // {phone} and {text} in the body are filled in for each message.
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{ShopSettings::NameKey, "Kelmora Dry Cleaners"},
                                                            {RackPlaces::SettingKey, "yes"},
                                                            {CustomerMessages::WayKey, "gateway"},
                                                            {CustomerMessages::GatewayUrlKey, gateway.url()},
                                                            {CustomerMessages::GatewayBodyKey, "to={phone}&text={text}"},
                                                            {CustomerMessages::CountryPrefixKey, "92"}}));

        // Taken: two shirts and a coat, for 150.50.
        OrderScreenDriver order;
        order.open();
        order.click(QStringLiteral("lblAdd"));
        // Fills what a valid order needs; the phone and the garment counts set after it replace
        // whatever it put there.
        order.fillValidOrder(QStringLiteral("Sara"));
        order.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("0301-5550101"));
        order.box(QStringLiteral("txtShirt"))->setText(QStringLiteral("2"));
        order.box(QStringLiteral("txtCoat"))->setText(QStringLiteral("1"));
        order.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        const qint64 receipt = order.text(QStringLiteral("txtReceiptNo")).toLongLong();
        // toLongLong() gives 0 for an empty or unreadable box, so a receipt that was never
        // assigned stops the test here.
        QVERIFY(receipt > 0);

        // Tagged, with a note on the coat.
        m_recorder->driveNextDialog([](QDialog& dialog) {
            auto* notes = qobject_cast<frmGarmentNotes*>(&dialog);
            // An unexpected dialog is rejected, so it does not stay open; the coat's note is then
            // not written.
            if (!notes)
                return int(QDialog::Rejected);
            notes->noteBox(QStringLiteral("coat"))->setText(QStringLiteral("a button missing"));
            return int(QDialog::Accepted);
        });
        order.click(QStringLiteral("lblNotes"));
        const auto tagPages = catchPages();
        order.click(QStringLiteral("lblPrintTags"));
        // One page for each garment: 2 shirts + 1 coat = 3.
        QCOMPARE(*tagPages, 3);
        order.close();

        // Marked ready on rack B-12, the customer told through the gateway.
        auto* book = new frmDayBook([] {}, openOrderScreen);
        book->Load();
        book->show();
        book->activateWindow();
        // The window must be active before the scan further down, whose keys go to the window and
        // not to a chosen box.
        QVERIFY(QTest::qWaitForWindowActive(book));
        book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->setText(QString::number(receipt));
        // Marking ready asks for the rack place because rack places were switched on above. The
        // handler is armed before the click.
        m_recorder->driveNextDialog([](QDialog& dialog) {
            auto* question = qobject_cast<QInputDialog*>(&dialog);
            if (!question)
                return int(QDialog::Rejected);
            question->setTextValue(QStringLiteral("B-12"));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblReady")), Qt::LeftButton);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        // The request has arrived by the time the click returns, so nothing is waited for; exactly
        // one shows that the customer is not told twice.
        QCOMPARE(gateway.requests.size(), 1);
        // 0301-5550101 loses its hyphen and leading 0 and gains the prefix 92: 923015550101. The
        // text is percent-encoded, a blank as %20 and a comma as %2C, and 150.50 is written
        // without its last zero.
        QVERIFY2(gateway.requests[0].contains("to=923015550101&text=Dear%20Sara%2C%20your%20order%20"
                                              + QByteArray::number(receipt) + "%20is%20ready.%20Balance%20Rs.150.5.%20Kelmora%20Dry%20Cleaners"),
                 gateway.requests[0].constData());
        QCOMPARE(CustomerMessages::of(m_connection, receipt).value().first().outcome, QStringLiteral("sent"));

        // Scanned at collection: the rack shown large.
        book->lists()->view(DayBookList::Taken)->setFocus();
        // The box still holds the receipt from marking ready. With it cleared and the focus on a
        // list, the number chosen can come only from the keys typed.
        book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->clear();
        for (QChar digit : QString::number(receipt))
            QTest::keyClick(book->windowHandle(), digit.toLatin1());
        // Return ends the scan, as a barcode reader does after the digits.
        QTest::keyClick(book->windowHandle(), Qt::Key_Return);
        QCOMPARE(book->chosenReceipt(), std::optional<qint64>(receipt));
        QCOMPARE(book->findChild<QLabel*>(QStringLiteral("lblRack"))->text(), QStringLiteral("Rack B-12"));
        // A picture of the day book at the scan, to look at (KELMORA_PICTURES names the folder).
        if (const QString pictures = qEnvironmentVariable("KELMORA_PICTURES"); !pictures.isEmpty())
            QVERIFY(book->grab().save(pictures + QStringLiteral("/day-book-scan.png")));

        // Paid and collected.
        book->findChild<QLineEdit*>(QStringLiteral("txtAmount"))->setText(QStringLiteral("150.50"));
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblTakePayment")), Qt::LeftButton);
        // The balance is already paid in full, so collecting raises no question about it and the
        // message list stays empty.
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblCollected")), Qt::LeftButton);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        // Read anew from the database, so the check does not lean on what the window shows.
        const OrderAccount account = DayBook(m_connection).account(receipt).value();
        QVERIFY(account.order.collectedAt);
        // A balance of zero, not an absent one: the optional must hold an Amount.
        QCOMPARE(account.balanceDue, std::optional<Amount>(Amount()));

        // A second scan is only told.
        book->lists()->view(DayBookList::Taken)->setFocus();
        for (QChar digit : QString::number(receipt))
            QTest::keyClick(book->windowHandle(), digit.toLatin1());
        QTest::keyClick(book->windowHandle(), Qt::Key_Return);
        QCOMPARE(m_recorder->messages.size(), 1);
        // Only the start is compared, because the rest depends on the moment of collection, which
        // comes from the real clock here.
        QVERIFY2(m_recorder->messages[0].text.startsWith(QStringLiteral("Receipt %1 was collected on").arg(receipt)),
                 qPrintable(m_recorder->messages[0].text));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderLifeTest)
#include "tst_orderlife.moc"
