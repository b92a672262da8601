// The advance taken as a new order is typed, on a shop with the day book:
// the order and its advance are stored in one transaction, both or neither,
// and the receipt printed next shows what was paid and what is owed.
// Without the day book's tables the order screen is as it always was.

#include "advancebox.h"
#include "commitdroppingproxy.h"
#include "connection.h"
#include "daybookschema.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "reportwindow.h"
#include "settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QMap>

#include <memory>

namespace {
using Places = QMap<QString, QRect>;  // objectName: geometry

// Opens a connection of its own on the data source the settings name and adds the day book's
// tables there. Most tests call it before open(). The test of the plain screen calls it while the
// screen is already open, and expects the next Add to find the tables.
void installDayBook()
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    KELMORA_VERIFY_OK(DayBookSchema::install(connection));
}

// The payments stored, as "receipt:amount:kind", in the order taken.
QStringList storedPayments()
{
    QStringList payments;
    const qint64 count = TestDatabase::count(QStringLiteral("payment"));
    // Rows are read by offset in payment_id order, so the three values picked for one line come
    // from the same row.
    for (qint64 row = 0; row < count; ++row) {
        const auto pick = [row](const char* column) {
            return TestDatabase::scalar(QStringLiteral("select %1 from payment order by payment_id limit 1 offset %2")
                                            .arg(QLatin1String(column))
                                            .arg(row));
        };
        // The amount goes through a double so that the text doesn't depend on how the column
        // writes its decimals: 150.50 reads as "150.5" and 50.00 as "50". QString::number keeps
        // six significant digits, which is enough for the amounts used here, down to 0.0005.
        payments << QStringLiteral("%1:%2:%3")
                        .arg(pick("receipt_no").toString(), QString::number(pick("amount").toDouble()),
                             pick("kind").toString().trimmed());
    }
    return payments;
}
}  // namespace

// Drives the real order screen through the inherited driver and then checks the tables, the
// message boxes and the printed receipt against each other. init() gives each test a recreated
// database and a new recorder. The test itself decides whether the day book is installed, and
// cleanup() closes the screen.
class OrderAdvanceTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    // Collects the messages the screen shows, and answers the report dialog in printedReceipt(). A
    // test that expects a refusal clears it before the corrected try, so that the second check
    // sees new messages alone.
    std::unique_ptr<MessageRecorder> m_recorder;
    // On a server every test talks to it through a proxy that can lose a
    // COMMIT's answer, since the data source is read once per program.
    std::unique_ptr<CommitDroppingProxy> m_proxy;

    QLabel* advanceCaption() const { return screen->findChild<QLabel*>(QStringLiteral("lblAdvance")); }

    // A new order typed, with this advance and these charges.
    void typeNewOrder(const QString& advance, const QString& charges = QStringLiteral("150.50"))
    {
        // Add has to come first, because it brings up the empty entry and, with the day book, the
        // Advance box. The charges are set after fillValidOrder(), which fills in a price of its
        // own that this one replaces.
        click(QStringLiteral("lblAdd"));
        fillValidOrder(QStringLiteral("Chand"));
        box(QStringLiteral("txtPrice"))->setText(charges);
        box(QStringLiteral("txtAdvance"))->setText(advance);
    }

    QString storedReceiptNo() const
    {
        // The new order is found by its customer's name, so a test must store no more than one
        // order for Chand.
        return TestDatabase::scalar(QStringLiteral("select receipt_no from customer where cust_name = 'Chand'")).toString();
    }

    // The receipt of the order shown, as Report prints it.
    QString printedReceipt()
    {
        QString printed;
        // The callback is handed over before the click that opens the dialog, and it writes to a
        // local by reference, so it has to run before this method returns. If another kind of
        // dialog comes up, the text stays empty and the caller's check of the receipt fails.
        m_recorder->driveNextDialog([&printed](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog))
                printed = window->document().text();
            return int(QDialog::Accepted);
        });
        click(QStringLiteral("lblReport"));
        return printed;
    }

    // The controls shown, where they stand.
    Places shownControls() const
    {
        Places places;
        for (QWidget* child : screen->findChildren<QWidget*>()) {
            // isVisible() also needs the parents to be shown, so this works only on an open
            // screen. The geometry is relative to the parent widget. Controls without a name are
            // left out, as the name is the key for comparing two states.
            if (child->isVisible() && !child->objectName().isEmpty())
                places.insert(child->objectName(), child->geometry());
        }
        return places;
    }

    // The boxes and buttons Tab goes through from the name box, once round.
    QStringList tabOrder() const
    {
        QStringList names;
        QWidget* start = box(QStringLiteral("txtCustName"));
        // Focus moves only in an active window, so the caller waits for the screen to become
        // active first.
        start->setFocus();
        // The walk ends when Tab is back at the name box, which is listed once, at the front. The
        // limit of 100 steps ends it if the focus goes round a ring without that box.
        for (int step = 0; step < 100; ++step) {
            names << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        // On other engines m_proxy stays null, and the test of the lost COMMIT answer skips
        // itself.
        if (TestDatabase::engine() == Engine::PostgreSQL)
            m_proxy = std::make_unique<CommitDroppingProxy>(qEnvironmentVariable("KELMORA_TEST_PG_HOST"),
                                                            qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT"));
    }

    void init()
    {
        // The database is recreated first and the data source pointed at the proxy after it, both
        // before a test opens a connection.
        TestDatabase::recreate();
        if (m_proxy)
            m_proxy->pointDataSourceHere();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The screen closes while the recorder still exists, so a message shown on closing would
        // still be caught.
        close();
        m_recorder.reset();
    }

    void advanceIsStoredWithTheOrder_data()
    {
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("payment");        // as stored; empty: none
        QTest::addColumn<QString>("receiptLines");   // after the charges; empty: none
        // With charges of 150.50, an advance of 50 leaves 150.50 - 50 = 100.50. The payment column
        // holds the number as storedPayments() writes it, the receipt column the amount as
        // printed.
        QTest::newRow("an advance") << "50" << "50" << "Paid (Rs) | 50.00\nBalance (Rs) | 100.50\n";
        QTest::newRow("the whole charges") << "150.50" << "150.5" << "Paid (Rs) | 150.50\nBalance (Rs) | 0.00\n";
        // Amounts are kept to four decimals: 150.50 - 0.0005 = 150.4995. The receipt prints two
        // decimals unless more are needed, so neither figure may be rounded to 0.00 or 150.50.
        QTest::newRow("a part of a paisa") << "0.0005" << "0.0005" << "Paid (Rs) | 0.0005\nBalance (Rs) | 150.4995\n";
        QTest::newRow("typed between blanks") << " 25 " << "25" << "Paid (Rs) | 25.00\nBalance (Rs) | 125.50\n";
        // An empty box and a 0 mean the same: no payment row and no Paid line on the receipt.
        QTest::newRow("no advance") << "" << "" << "";
        QTest::newRow("an advance of 0") << "0" << "" << "";
    }

    void advanceIsStoredWithTheOrder()
    {
        QFETCH(QString, advance);
        QFETCH(QString, payment);
        QFETCH(QString, receiptLines);
        installDayBook();
        // An order stored beforehand gives the screen a record to show on opening, so the next
        // check proves that the Advance box is hidden while browsing.
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        open();
        QVERIFY(!box(QStringLiteral("txtAdvance"))->isVisible());
        typeNewOrder(advance);
        QVERIFY(box(QStringLiteral("txtAdvance"))->isVisible());
        QVERIFY(advanceCaption()->isVisible());
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));

        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Chand:150.5"));
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), storedReceiptNo());
        // The payment must carry the receipt number the new order was stored under, which ties the
        // two rows together. An advance typed as " 25 " gives one entry ending in ":25:advance".
        QCOMPARE(storedPayments(), payment.isEmpty() ? QStringList()
                                                     : QStringList{storedReceiptNo() + u':' + payment + QStringLiteral(":advance")});
        QVERIFY(!screen->addMode());
        QVERIFY(!box(QStringLiteral("txtAdvance"))->isVisible());

        const QString receipt = printedReceipt();
        // The expected lines are joined to the charges line, so nothing may be printed between
        // them.
        QVERIFY2(receipt.contains(QStringLiteral("Charges (Rs) | 150.50\n") + receiptLines), qPrintable(receipt));
        // With no lines expected, the check above passes on whatever follows the charges, so the
        // absence of a Paid line is checked separately.
        if (receiptLines.isEmpty())
            QVERIFY2(!receipt.contains(QLatin1String("Paid")), qPrintable(receipt));
    }

    // The method box offers the shop's methods, cash first and chosen; the
    // advance is stored as paid by the one chosen, and the receipt says so.
    void advanceIsTakenByTheMethodChosen_data()
    {
        QTest::addColumn<QString>("chosen");  // as shown; empty: left as offered
        QTest::addColumn<QString>("stored");
        QTest::newRow("left as offered") << "" << "cash";
        QTest::newRow("card") << "Card" << "card";
        QTest::newRow("a method of the shop's own") << "Cheque" << "cheque";
    }

    void advanceIsTakenByTheMethodChosen()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        installDayBook();
        // The shop's own method is added before the screen opens. It is expected last in the list,
        // shown with a capital although it is stored in lower case.
        TestDatabase::exec(QStringLiteral("insert into payment_method (name) values ('cheque')"));
        open();
        typeNewOrder(QStringLiteral("50"));
        auto* method = screen->findChild<QComboBox*>(QStringLiteral("cboAdvanceMethod"));
        QVERIFY(method->isVisible());
        QStringList offered;
        for (int i = 0; i < method->count(); ++i)
            offered << method->itemText(i);
        QCOMPARE(offered, (QStringList{"Cash", "Card", "Mobile wallet", "Cheque"}));
        QCOMPARE(method->currentText(), QStringLiteral("Cash"));
        if (!chosen.isEmpty())
            method->setCurrentIndex(method->findText(chosen));
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select method from payment")).toString(), stored);
        QVERIFY(!method->isVisible());
        const QString receipt = printedReceipt();
        // The receipt prints the method as stored, so choosing "Card" gives "Paid by | card".
        QVERIFY2(receipt.contains(QStringLiteral("Paid (Rs) | 50.00\nBalance (Rs) | 100.50\nPaid by | %1\n").arg(stored)),
                 qPrintable(receipt));

        // The next order is offered cash again.
        click(QStringLiteral("lblAdd"));
        // This is the same combo box as before, so after "Card" or "Cheque" the check proves that
        // Add resets the choice rather than keeping the last one.
        QCOMPARE(method->currentText(), QStringLiteral("Cash"));
    }

    void refusedAdvanceStoresNothingAndKeepsTheEntry_data()
    {
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("message");
        // The blanks typed round the number are missing from the message, yet the box must still
        // hold them afterwards, as the entry is kept exactly as typed.
        QTest::newRow("above the charges")
            << " 200 "
            << "The advance of Rs.200 is more than the charges of Rs.150.50. An advance is at most the charges.";
        // The excess is 0.0001. A comparison rounded to two decimals would see 150.50 against
        // 150.50 and let it through.
        QTest::newRow("above by a part of a paisa")
            << "150.5001"
            << "The advance of Rs.150.5001 is more than the charges of Rs.150.50. An advance is at most the charges.";
        QTest::newRow("below 0") << "-5" << AdvanceBox::AdvanceMessage;
        QTest::newRow("no number") << "fifty" << AdvanceBox::AdvanceMessage;
        // This reads as a number, but it gets the message for an invalid advance and not the one
        // that compares it with the charges.
        QTest::newRow("beyond every amount") << "1e30" << AdvanceBox::AdvanceMessage;
    }

    void refusedAdvanceStoresNothingAndKeepsTheEntry()
    {
        QFETCH(QString, advance);
        QFETCH(QString, message);
        installDayBook();
        open();
        typeNewOrder(advance);
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 0);
        QVERIFY(box(QStringLiteral("txtAdvance"))->isVisible());
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
        QCOMPARE(text(QStringLiteral("txtAdvance")), advance);

        // Corrected, the order and its advance are stored once.
        m_recorder->clear();
        // Only the advance is typed again. The rest of the order comes from the entry that was
        // kept, and the single payment found below shows that the refused try left nothing behind.
        box(QStringLiteral("txtAdvance"))->setText(QStringLiteral("20"));
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Chand:150.5"));
        QCOMPARE(storedPayments(), QStringList{storedReceiptNo() + QStringLiteral(":20:advance")});
    }

    // The advance's row is refused by the database: the order is not kept
    // without it.
    void failedAdvanceStoresNeitherAndLeavesTheScreenUsable()
    {
        installDayBook();
        // The table has to exist before it can refuse rows, so this follows the installation.
        TestDatabase::refuseNewRowsOf(QStringLiteral("payment"));
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        open();
        typeNewOrder(QStringLiteral("50"));
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->messages.size(), 1);
        // The message must pass on the database's own reason for the refusal.
        QVERIFY2(m_recorder->messages.first().text.contains(QLatin1String("new rows are locked")),
                 qPrintable(m_recorder->messages.first().text));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100"));
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 0);
        QVERIFY(box(QStringLiteral("txtAdvance"))->isVisible());
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.50"));
        QCOMPARE(text(QStringLiteral("txtAdvance")), QStringLiteral("50"));
        // No receipt number may stay on the screen for an order that was not kept.
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), QString());

        // Without the advance the order is stored, once, and the screen
        // walks on.
        m_recorder->clear();
        // The payment table still refuses new rows here, so this store can succeed only if an
        // empty advance writes no payment at all.
        box(QStringLiteral("txtAdvance"))->clear();
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Chand:150.5"));
        // The new order is the second of two records, and First then leads back to Ali, so the
        // failed try left no extra record in the walk.
        QCOMPARE(recordNumber(), QStringLiteral("2/2"));
        click(QStringLiteral("lblFirst"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
    }

    void withoutTheDayBookTheScreenIsAsItWas()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        open();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        const Places shownOnAnOrder = shownControls();
        click(QStringLiteral("lblAdd"));
        const Places shownOnAdd = shownControls();
        const QStringList tabsOnAdd = tabOrder();
        // Without the tables, Add must neither show nor move a control. The map compares names and
        // geometry together.
        QCOMPARE(shownOnAdd, shownOnAnOrder);
        QVERIFY(!shownOnAdd.contains(QStringLiteral("txtAdvance")));
        QVERIFY(!shownOnAdd.contains(QStringLiteral("lblAdvance")));
        fillValidOrder(QStringLiteral("Chand"));
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Chand:150.5"));

        // With the day book the Advance box is the one control added, clear
        // of every other, and Tab reaches it after the charges.
        installDayBook();
        click(QStringLiteral("lblAdd"));
        Places withDayBook = shownControls();
        // take() removes the entry and returns its place. Once the box, its caption and the method
        // box are taken out, the rest must equal the earlier layout, which proves that no older
        // control moved or vanished.
        const QRect advancePlace = withDayBook.take(QStringLiteral("txtAdvance"));
        const QRect captionPlace = withDayBook.take(QStringLiteral("lblAdvance"));
        const QRect methodPlace = withDayBook.take(QStringLiteral("cboAdvanceMethod"));
        QCOMPARE(withDayBook, shownOnAdd);
        for (auto control = withDayBook.cbegin(); control != withDayBook.cend(); ++control) {
            if (control.key() == QLatin1String("shpBorder"))
                continue;  // the window's frame, round everything
            QVERIFY2(!control.value().intersects(advancePlace) && !control.value().intersects(captionPlace)
                         && !control.value().intersects(methodPlace),
                     qPrintable(control.key()));
        }
        QVERIFY(!captionPlace.intersects(advancePlace));
        QVERIFY(!methodPlace.intersects(advancePlace));
        // The caption is measured in its own font, so text too long for the label fails here
        // instead of being cut off on the screen.
        QVERIFY(QFontMetrics(advanceCaption()->font()).horizontalAdvance(advanceCaption()->text()) <= captionPlace.width());
        // Each of the shop's usual methods shows whole in the closed box (a
        // combo box's size hint fits its longest item).
        const int needed = screen->findChild<QComboBox*>(QStringLiteral("cboAdvanceMethod"))->sizeHint().width();
        QVERIFY2(needed <= methodPlace.width(), qPrintable(QString::number(needed)));
        QStringList expectedTabs = tabsOnAdd;
        const qsizetype afterCharges = expectedTabs.indexOf(QStringLiteral("txtPrice")) + 1;
        // Both inserts use the same index, so the second pushes the first along. The order becomes
        // txtPrice, txtAdvance, cboAdvanceMethod.
        expectedTabs.insert(afterCharges, QStringLiteral("cboAdvanceMethod"));
        expectedTabs.insert(afterCharges, QStringLiteral("txtAdvance"));
        QCOMPARE(tabOrder(), expectedTabs);
    }

    // The network loses the server's answer to the COMMIT, or the COMMIT
    // itself: asked again, the database has the order and its advance, or
    // neither, and the box says so of both.
    void advanceWhoseCommitAnswerIsLostIsAskedForWithTheOrder_data()
    {
        QTest::addColumn<bool>("commitReached");
        QTest::addColumn<QString>("said");
        QTest::newRow("answer lost") << true
                                     << "the new row is stored, and the advance of Rs.50 is stored with it, so it "
                                        "must not be taken again.";
        QTest::newRow("commit lost") << false
                                     << "the new row was not stored, and neither was the advance of Rs.50; store it "
                                        "again.";
    }

    void advanceWhoseCommitAnswerIsLostIsAskedForWithTheOrder()
    {
        QFETCH(bool, commitReached);
        QFETCH(QString, said);
        if (!m_proxy)
            QSKIP("an answer is lost on the way from a database server");
        installDayBook();
        open();
        typeNewOrder(QStringLiteral("50"));
        // The proxy is armed after the order is typed and right before Update, so the COMMIT it
        // spoils is the one that stores the order.
        m_proxy->armForNextCommit(commitReached ? CommitDroppingProxy::Drop::Answer : CommitDroppingProxy::Drop::Commit);
        click(QStringLiteral("lblUpdate"));
        // Without this check the test could pass on a store in which nothing was lost.
        QVERIFY(m_proxy->droppedAnAnswer());
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->messages.first().text.endsWith(said), qPrintable(m_recorder->messages.first().text));
        m_recorder->clear();
        // When the COMMIT itself was lost, nothing may be stored and the entry must still stand,
        // so a second Update stores it. When just the answer was lost, the order is already there
        // and Update isn't clicked again. Both ways end with one order and one payment.
        if (!commitReached) {
            QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
            QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 0);
            QCOMPARE(text(QStringLiteral("txtAdvance")), QStringLiteral("50"));
            click(QStringLiteral("lblUpdate"));
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'|')));
        }
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Chand:150.5"));
        QCOMPARE(storedPayments(), QStringList{storedReceiptNo() + QStringLiteral(":50:advance")});
        // The screen must show the stored receipt number even when the answer to the COMMIT didn't
        // arrive.
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), storedReceiptNo());
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderAdvanceTest)
#include "tst_orderadvance.moc"
