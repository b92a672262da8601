// A barcode scanner at the day book, and the rack place of a ready order:
// the scanner types a receipt number and Enter wherever the focus is, a
// scan of a collected order is only told, and a shop that keeps rack
// places is asked for one at Ready and shown it large at the scan.

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybooklists.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "frmowed.h"
#include "listcolumn.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "rackplaces.h"
#include "screenlauncher.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>

namespace {
const QDate Today(2026, 12, 24);
const QDateTime Now(Today, QTime(15, 0));

// Both orders of a test are alike but for receipt and name: taken three days ago, due today, 400
// to pay and nothing paid yet.
void insertOrder(qint64 receipt, const QString& name)
{
    OrderFixture::insertOrder(name, {{"receipt_no", receipt},
                                     {"phone", "0301-5550101"},
                                     {"order_date", Today.addDays(-3).toString(Qt::ISODate)},
                                     {"deliv_date", Today.toString(Qt::ISODate)},
                                     {"price", "400"}});
}
}  // namespace

// Keys are sent to the window and not to a chosen box, so the tests exercise the window's own
// handling of a scan. m_connection stores what the tests need beforehand and reads the outcome,
// apart from the window's connection.
class DayBookScanTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmDayBook> m_book;
    Connection m_connection;

    // A wrong name or a wrong type ends the program with the name, so callers use the result
    // without checking it.
    template <typename T>
    T* child(const char* name) const
    {
        T* found = m_book->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    QString text(const char* name) const { return child<QLineEdit>(name)->text(); }

    void openBook()
    {
        // Here the real order screen is passed in, though no test of this class opens it.
        m_book = new frmDayBook([] {}, openOrderScreen);
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
        // Keys sent to the window reach the widget with the focus, and focus works only in an
        // active window, so the test waits for that.
        m_book->activateWindow();
        // On a failure QVERIFY leaves just this helper. The test is marked failed but its caller
        // runs on.
        QVERIFY(QTest::qWaitForWindowActive(m_book));
        // The day box has the focus at first; the operator works in the
        // lists (one that is empty: the focus on a row chooses its order).
        m_book->lists()->view(DayBookList::Taken)->setFocus();
    }

    // What a scanner sends: the digits, then Enter, to the window.
    void scan(const QString& typed)
    {
        // Sent to the window handle, as keys from the system are, so Qt delivers them to whatever
        // has the focus. toLatin1() is enough for digits.
        for (QChar c : typed)
            QTest::keyClick(m_book->windowHandle(), c.toLatin1());
        QTest::keyClick(m_book->windowHandle(), Qt::Key_Return);
    }

    // Stores the setting that makes Ready ask for a rack place. The tests call it before
    // openBook().
    void keepRackPlaces()
    {
        KELMORA_VERIFY_OK(ShopSettings::install(m_connection));
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{QLatin1String(RackPlaces::SettingKey), "yes"}}));
    }

    // Answers the rack place's question with the text, or cancels it.
    void answerRack(const QString& rack, bool accept = true)
    {
        // Queued for a dialog that opens later, and several can be queued in turn. The text is
        // captured by value because this function has returned by then.
        m_recorder->driveNextDialog([rack, accept](QDialog& dialog) {
            auto* question = qobject_cast<QInputDialog*>(&dialog);
            // A dialog of another kind is turned down, so Ready cannot go on by mistake.
            if (!question)
                return int(QDialog::Rejected);
            question->setTextValue(rack);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    }

    // The number is typed but not looked up: Ready acts on what stands in the box.
    void markReadyByButton(qint64 receipt)
    {
        child<QLineEdit>("txtReceiptNo")->setText(QString::number(receipt));
        QTest::mouseClick(child<ActiveLabel>("lblReady"), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
        // Receipts of two and five digits. No test starts with either of them chosen, so a chosen
        // order is the work of the scan.
        insertOrder(12, QStringLiteral("Ali Khan"));
        insertOrder(40961, QStringLiteral("Sara"));
    }

    void cleanup()
    {
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    void scanFindsTheOrderWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("a list") << "list";
        QTest::newRow("the receipt box") << "txtReceiptNo";
        QTest::newRow("nothing in particular") << "";
    }

    void scanFindsTheOrderWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        openBook();
        // The empty list is used again, as the focus on a row would choose an order before the
        // scan.
        if (focus == QLatin1String("list"))
            m_book->lists()->view(DayBookList::Taken)->setFocus();
        else if (!focus.isEmpty())
            child<QLineEdit>(qPrintable(focus))->setFocus();
        else
            m_book->setFocus();
        // With the focus in the receipt box the digits arrive there directly; elsewhere the window
        // has to gather them. The result must be the same.
        scan(QStringLiteral("40961"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(40961));
        QCOMPARE(text("txtName"), QStringLiteral("Sara"));
        QCOMPARE(text("txtReceiptNo"), QStringLiteral("40961"));
    }

    void digitsTypedIntoAnotherBoxAreNoScan_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("the amount") << "txtAmount";
        QTest::newRow("the day") << "txtDay";
    }

    void digitsTypedIntoAnotherBoxAreNoScan()
    {
        QFETCH(QString, box);
        openBook();
        child<QLineEdit>(qPrintable(box))->setFocus();
        // Emptied first, as the day box opens with a day in it and the last check compares the
        // whole text.
        child<QLineEdit>(qPrintable(box))->clear();
        // 12 is a stored receipt, so digits wrongly taken for a scan would choose it and fail the
        // next check.
        scan(QStringLiteral("12"));
        QVERIFY(!m_book->chosenReceipt());
        QCOMPARE(text(qPrintable(box)), QStringLiteral("12"));
    }

    void scanOfACollectedOrderOnlySaysSo()
    {
        KELMORA_VERIFY_OK(DayBook(m_connection).markReady(12, Today.addDays(-1)));
        // The balance of 400 is taken in this step, so one payment is stored before the scans.
        KELMORA_VERIFY_OK(DayBook(m_connection).markCollected(12, QDateTime(Today, QTime(11, 30)), true, Amount()));
        openBook();
        // Another order is chosen first, so that the scan of 12 has something it could wrongly
        // replace.
        scan(QStringLiteral("40961"));
        // Counted just before the scan in question, so the comparison at the end shows that the
        // scan itself stored nothing.
        const qint64 payments = TestDatabase::count(QStringLiteral("payment"));
        scan(QStringLiteral("12"));
        QCOMPARE(m_recorder->texts(), QStringList{"Receipt 12 was collected on 12/24/2026 11:30 already."});
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(40961));
        QCOMPARE(text("txtName"), QStringLiteral("Sara"));
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), payments);
    }

    void scanOfAnUnknownReceiptSaysThereIsNone()
    {
        openBook();
        scan(QStringLiteral("777"));
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->messages[0].text.contains(QLatin1String("777")), qPrintable(m_recorder->texts().join(u'\n')));
        QVERIFY(!m_book->chosenReceipt());
    }

    void rackPlaceTypedAtReadyIsKeptAndShownLargeAtTheScan_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("B-12") << "B-12" << "B-12";
        // Blanks at the ends go, the one inside stays: "  C 3 " is kept as "C 3".
        QTest::newRow("with blanks around it") << "  C 3 " << "C 3";
        // Twenty characters are still accepted; the test below covers twenty-one.
        QTest::newRow("twenty characters") << QString(20, u'R') << QString(20, u'R');
        QTest::newRow("left empty") << "" << "";
    }

    void rackPlaceTypedAtReadyIsKeptAndShownLargeAtTheScan()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        keepRackPlaces();
        openBook();
        answerRack(typed);
        markReadyByButton(12);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        // Read from the database, so it shows what was stored and not what the window remembers.
        // Leaving the question empty gives an empty place and still marks the order ready.
        QCOMPARE(RackPlaces::of(m_connection, 12).value(), kept);
        // The order found shows its rack place large, beside its status.
        QCOMPARE(text("txtStatus"), QStringLiteral("Ready 12/24/2026"));
        QCOMPARE(child<QLabel>("lblRack")->isVisible(), !kept.isEmpty());

        // Receipt 40961 has no rack place, so the label must go. The scan of 12 after it then has
        // to bring the place back from the records.
        scan(QStringLiteral("40961"));
        QVERIFY(!child<QLabel>("lblRack")->isVisible());
        scan(QStringLiteral("12"));
        QCOMPARE(child<QLabel>("lblRack")->isVisible(), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(child<QLabel>("lblRack")->text(), QStringLiteral("Rack ") + kept);
    }

    void rackPlaceTooLongIsAskedAgainAndCancelKeepsTheOrderNotReady()
    {
        keepRackPlaces();
        openBook();
        // One character too many. It brings the message and the question again, which the second
        // queued answer cancels although its text would do.
        answerRack(QString(21, u'R'));
        answerRack(QStringLiteral("B-12"), false);
        markReadyByButton(12);
        QCOMPARE(m_recorder->texts(), QStringList{QLatin1String(RackPlaces::TooLongMessage)});
        // Cancelling gives up the whole action, not just the rack place.
        QVERIFY(!DayBook(m_connection).account(12).value().order.readyOn);
    }

    void rackPlaceStandsInEveryListOfTheOrder()
    {
        // The place is stored directly and the setting stays unset: the lists show a stored place
        // even in a shop that does not ask for one.
        KELMORA_VERIFY_OK(DayBook(m_connection).markReady(12, Today.addDays(-1), QStringLiteral("B-12")));
        openBook();
        const QString status = QStringLiteral("Ready 12/23/2026, rack B-12");
        // Both orders are due today, 12 before 40961, and 40961 is not ready.
        QCOMPARE(columnIn(m_book->lists()->view(DayBookList::Due), "Status"), (QStringList{status, "Not ready"}));
        QCOMPARE(columnIn(m_book->lists()->view(DayBookList::Ready), "Ready on"),
                 QStringList{"12/23/2026, rack B-12"});

        child<QLineEdit>("txtCustomer")->setText(QStringLiteral("Ali"));
        // Enter in the box starts the search for the customer.
        QTest::keyClick(child<QLineEdit>("txtCustomer"), Qt::Key_Return);
        QCOMPARE(columnIn(m_book->lists()->view(DayBookList::Customer), "Status"), QStringList{status});

        QStringList owed;
        // The list is read while the dialog is open, as the click returns only after it has
        // closed. Rejected closes it.
        m_recorder->driveNextDialog([&owed](QDialog& dialog) {
            if (auto* shown = qobject_cast<frmOwed*>(&dialog))
                owed = columnIn(shown->list(), QStringLiteral("Status"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(child<ActiveLabel>("lblOwed"), Qt::LeftButton);
        // The dialog may hold other orders that owe money, so it is enough that this status is
        // among them.
        QVERIFY(owed.contains(status));

        // Once collected the order has left its rack.
        KELMORA_VERIFY_OK(DayBook(m_connection).markCollected(12, QDateTime(Today, QTime(12, 0)), true, Amount()));
        // The order was collected over the test's own connection, so the window has to be told to
        // read the day again.
        QTest::mouseClick(child<ActiveLabel>("lblShowDay"), Qt::LeftButton);
        QVERIFY(columnIn(m_book->lists()->view(DayBookList::Ready), "Ready on").isEmpty());
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
    }

    void withoutTheSettingReadyAsksNothing()
    {
        openBook();
        markReadyByButton(12);
        // The recorder keeps dialogs apart from messages, and both must be empty: Ready goes
        // through at the first click.
        QVERIFY(m_recorder->dialogs.isEmpty());
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(DayBook(m_connection).account(12).value().order.readyOn, std::optional<QDate>(Today));
        QCOMPARE(text("txtStatus"), QStringLiteral("Ready 12/24/2026"));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayBookScanTest)
#include "tst_daybookscan.moc"
