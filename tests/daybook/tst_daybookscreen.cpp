// The day book screen as the operator works it: the lists of a day with
// every kind of order, choosing an order, the four actions with their
// questions answered, what another counter did meanwhile, a customer's
// orders, the day's report, and a shop database without the day book.

#include "activelabel.h"
#include "connection.h"
#include "datasourceregistry.h"
#include "daybook.h"
#include "daybooklistmodel.h"
#include "daybooklists.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "listcolumn.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "reportwindow.h"
#include "screenlauncher.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
const QDate Today(2026, 12, 24);
// The window's clock always gives this time, so a payment or collection made on the screen comes
// after those storeTheDay() puts at 9, 10 and 11 o'clock.
const QDateTime Now(Today, QTime(15, 0));  // the counter's local time

// Gives a full hour of a day in local time, like Now.
QDateTime at(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 0));
}

Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// Orders share one phone number unless another is given; the search by phone relies on that.
void insertOrder(qint64 receipt, const QString& name, const char* price, const QDate& ordered, const QDate& due,
                 const QString& phone = QStringLiteral("+92 300 1234567"))
{
    OrderFixture::insertOrder(name, {{"receipt_no", receipt},
                                     {"phone", phone},
                                     {"order_date", ordered.toString(Qt::ISODate)},
                                     {"deliv_date", due.toString(Qt::ISODate)},
                                     {"price", price}});
}

// What a list shows: its receipt numbers, top to bottom.
QList<qint64> receiptsIn(QTreeView* view)
{
    // Read from the view's own model, so the receipts come in the order shown, also after sorting.
    QList<qint64> receipts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        receipts << view->model()->index(row, 0).data(DayBookListModel::ReceiptRole).toLongLong();
    return receipts;
}

}  // namespace

// Each test fills the database through m_connection, works the window with clicks and keys, then
// compares three things: the messages recorded, what the window shows and what is stored. The
// window has its own connection, so a change made through m_connection is another counter's to it
// and shows only when the window reads again.
class DayBookScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmDayBook> m_book;
    Connection m_connection;
    // Counts the calls of the callback that shows the menu. Set back in init(), so each test
    // starts at 0.
    int m_menusShown = 0;

    DayBook records() { return DayBook(m_connection); }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = m_book->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QString text(const char* name) const { return box(name)->text(); }
    QTreeView* list(DayBookList which) const { return m_book->lists()->view(which); }
    QString summary(DayBookList which) const { return m_book->lists()->summary(which)->text(); }
    void click(const char* label) { QTest::mouseClick(child<ActiveLabel>(label), Qt::LeftButton); }

    // The real order screen is passed in, so Open Order makes a window that the test can work. The
    // clock is set before Load(), which reads the lists of today.
    void openBook()
    {
        m_book = new frmDayBook([this] { ++m_menusShown; }, openOrderScreen);
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
    }

    // Goes the operator's way, the box and then Find Order, so the amount on offer and the kind of
    // payment are set as in daily work.
    void chooseByTyping(qint64 receipt)
    {
        box("txtReceiptNo")->setText(QString::number(receipt));
        click("lblFindOrder");
    }

    // Read from the database at each call, so two calls around a click show the change. A failed
    // read ends the program, which lets callers use the value at once.
    OrderAccount account(qint64 receipt)
    {
        const Result<OrderAccount> found = records().account(receipt);
        if (!found.ok())
            qFatal("%s", qPrintable(found.error().description));
        return found.value();
    }

    // A day with one order of each kind:
    // 1 due today, not ready, 100 paid of 400 yesterday;
    // 2 due today and ready since yesterday, nothing paid of 250;
    // 3 taken today (120.50, an advance of 20 this morning);
    // 4 ready for 35 days, waiting;
    // 5 collected today at 11:00, its balance of 180 taken then;
    // 6 paid 50 today, then deleted on the order screen;
    // 7 collected yesterday.
    void storeTheDay()
    {
        insertOrder(1, QStringLiteral("Ali Khan"), "400", Today.addDays(-3), Today);
        insertOrder(2, QStringLiteral("Sara"), "250", Today.addDays(-2), Today);
        insertOrder(3, QStringLiteral("Zoë"), "120.50", Today, Today.addDays(4), QStringLiteral("0321 7654321"));
        insertOrder(4, QStringLiteral("Bilal"), "300", Today.addDays(-40), Today.addDays(-36));
        insertOrder(5, QStringLiteral("Nadia"), "180", Today.addDays(-5), Today.addDays(-1));
        insertOrder(6, QStringLiteral("Gone"), "90", Today.addDays(-1), Today.addDays(2));
        insertOrder(7, QStringLiteral("Omar"), "60", Today.addDays(-9), Today.addDays(-2));
        // Dated yesterday, so these 100 belong to yesterday's takings and not to today's.
        KELMORA_VERIFY_OK(records().takePayment(1, rs("100"), PaymentKind::Advance, at(Today.addDays(-1), 10), Amount()));
        KELMORA_VERIFY_OK(records().markReady(2, Today.addDays(-1)));
        KELMORA_VERIFY_OK(records().takePayment(3, rs("20"), PaymentKind::Advance, at(Today, 9), Amount()));
        KELMORA_VERIFY_OK(records().markReady(4, Today.addDays(-35)));
        KELMORA_VERIFY_OK(records().markReady(5, Today.addDays(-1)));
        // "true" takes the balance in the same step: nothing was paid before, so the 180 is stored
        // as a payment at 11:00.
        KELMORA_VERIFY_OK(records().markCollected(5, at(Today, 11), true, Amount()));
        KELMORA_VERIFY_OK(records().takePayment(6, rs("50"), PaymentKind::Advance, at(Today, 10), Amount()));
        // The payment is stored first, as it needs the order. Deleting the order by SQL then
        // leaves the payment standing alone.
        TestDatabase::exec(QStringLiteral("delete from customer where receipt_no = 6"));
        KELMORA_VERIFY_OK(records().markReady(7, Today.addDays(-3)));
        // "false" leaves the 60 due and stores no payment. The day so has four payments, of
        // receipts 1, 3, 5 and 6, the 4 that other tests compare with.
        KELMORA_VERIFY_OK(records().markCollected(7, at(Today.addDays(-1), 16), false, Amount()));
    }

    qint64 payments() { return TestDatabase::count(QStringLiteral("payment")); }

private slots:
    void init()
    {
        // The connection must not outlive the database it was opened on, so it is closed before
        // that one is replaced.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
    }

    void cleanup()
    {
        // Takes down the order screen as well as the day book, so no window of one test is found
        // by the next.
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    void listsOfADayWithEachKindOfOrder()
    {
        storeTheDay();
        openBook();
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(text("txtDay"), QStringLiteral("12/24/2026"));
        QCOMPARE(child<QLabel>("lblDayName")->text(), QStringLiteral("Thursday"));
        QVERIFY(!child<QLabel>("lblNoDayBook")->isVisible());

        // Receipt 5 was due yesterday and 7 before that, so just 1 and 2 are due on this day.
        QCOMPARE(receiptsIn(list(DayBookList::Due)), (QList<qint64>{1, 2}));
        QCOMPARE(columnIn(list(DayBookList::Due), "Status"), (QStringList{"Not ready", "Ready 12/23/2026"}));
        // 400 - 100 = 300 on receipt 1, and the whole 250 on receipt 2.
        QCOMPARE(columnIn(list(DayBookList::Due), "Balance due"), (QStringList{"300", "250"}));
        QCOMPARE(summary(DayBookList::Due), QStringLiteral("2 orders due, 1 of them ready."));

        // Oldest first, whatever the day, with the days each waited.
        QCOMPARE(receiptsIn(list(DayBookList::Ready)), (QList<qint64>{4, 2}));
        // Receipt 4 has been ready since 19 November, 35 days before 24 December; receipt 2 since
        // the day before. The summary quotes the longer wait.
        QCOMPARE(columnIn(list(DayBookList::Ready), "Days waited"), (QStringList{"35", "1"}));
        QCOMPARE(summary(DayBookList::Ready),
                 QStringLiteral("2 orders ready and not collected; the longest has waited 35 days."));

        QCOMPARE(receiptsIn(list(DayBookList::Taken)), (QList<qint64>{3}));
        // The price was stored as 120.50. The lists drop the zero at the end, while the printed
        // report writes two decimals.
        QCOMPARE(columnIn(list(DayBookList::Taken), "Charges"), QStringList{"120.5"});
        QCOMPARE(summary(DayBookList::Taken), QStringLiteral("1 order taken, charges Rs.120.5."));

        QCOMPARE(receiptsIn(list(DayBookList::Collected)), (QList<qint64>{5}));
        QCOMPARE(columnIn(list(DayBookList::Collected), "Collected at"), QStringList{"12/24/2026 11:00"});
        // Its 180 was taken when it was collected, so nothing is left due.
        QCOMPARE(columnIn(list(DayBookList::Collected), "Balance due"), QStringList{"0"});

        // The deleted order's payment stays in the day's takings, as such.
        QCOMPARE(receiptsIn(list(DayBookList::Takings)), (QList<qint64>{3, 6, 5}));
        // In the order of the time paid: 9:00, 10:00 and 11:00. A deleted order has no name left,
        // so a fixed text takes its place.
        QCOMPARE(columnIn(list(DayBookList::Takings), "Customer"), (QStringList{"Zoë", "(order deleted)", "Nadia"}));
        QCOMPARE(columnIn(list(DayBookList::Takings), "Kind"), (QStringList{"Advance", "Advance", "Balance"}));
        QCOMPARE(columnIn(list(DayBookList::Takings), "Amount"), (QStringList{"20", "50", "180"}));
        // 20 + 50 = 70 in advances and 180 in balances make 250. No method was given when the
        // payments were stored, and they count as cash.
        QCOMPARE(summary(DayBookList::Takings),
                 QStringLiteral("Advances Rs.70   Balances Rs.180   Refunds Rs.0   Total Rs.250\n"
                                "By method: Cash Rs.250\n"
                                "1 of the payments belongs to an order deleted since."));

        auto* tabs = static_cast<QTabWidget*>(m_book->lists());
        // The number in brackets is that of the rows in the list. The tabs are addressed by
        // position, so a new order of the tabs must be followed here.
        QCOMPARE(tabs->tabText(0), QStringLiteral("Due today (2)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Ready, not collected (2)"));
        QCOMPARE(tabs->tabText(4), QStringLiteral("Takings (3)"));
        QCOMPARE(child<QLabel>("lblDayTakings")->text(), QStringLiteral("Takings of 12/24/2026: Rs.250"));

        // Amounts stand right-aligned, texts left.
        QAbstractItemModel* due = list(DayBookList::Due)->model();
        // The role holds the vertical alignment as well, so the mask leaves just the horizontal
        // part to compare.
        const auto alignment = [due](int column) {
            return Qt::Alignment(due->index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment(6), Qt::AlignRight);
        QCOMPARE(alignment(1), Qt::AlignLeft);
    }

    void listsSortByValueAndTakeTheKeys()
    {
        // By text these prices would sort as 1000, 250, 99.5; by value they sort as 99.5, 250,
        // 1000.
        insertOrder(1, QStringLiteral("b"), "1000", Today, Today);
        insertOrder(2, QStringLiteral("A"), "99.5", Today, Today);
        insertOrder(3, QStringLiteral("c"), "250", Today, Today);
        openBook();
        QTreeView* due = list(DayBookList::Due);
        QCOMPARE(receiptsIn(due), (QList<qint64>{1, 2, 3}));
        // By the amount, not its text; by the name, letter case aside.
        QTest::mouseClick(due->header()->viewport(), Qt::LeftButton, {},
                          QPoint(due->header()->sectionViewportPosition(5) + 5, 5));
        QCOMPARE(due->header()->sortIndicatorSection(), 5);
        due->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(receiptsIn(due), (QList<qint64>{2, 3, 1}));
        due->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(receiptsIn(due), (QList<qint64>{2, 1, 3}));

        // The keys walk the list, and the order under the cursor is chosen.
        m_book->activateWindow();
        // Keys go to the list only while it has the focus in an active window.
        due->setFocus();
        // The list is still sorted by name, so Home lands on receipt 2 and Down on receipt 1.
        // Moving the cursor is enough to choose the order; no click or Enter is needed.
        QTest::keyClick(due, Qt::Key_Home);
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(2));
        QTest::keyClick(due, Qt::Key_Down);
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(1));
        QCOMPARE(text("txtName"), QStringLiteral("b"));
        QCOMPARE(text("txtBalanceDue"), QStringLiteral("1000"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void theDayMovesByTheButtonsAndTheTypedDay()
    {
        storeTheDay();
        openBook();
        click("lblPreviousDay");
        QCOMPARE(m_book->shownDay(), Today.addDays(-1));
        QCOMPARE(text("txtDay"), QStringLiteral("12/23/2026"));
        // The one payment of the 23rd is the advance on receipt 1; that day's collection of
        // receipt 7 took no money.
        QCOMPARE(columnIn(list(DayBookList::Takings), "Amount"), QStringList{"100"});
        QCOMPARE(receiptsIn(list(DayBookList::Collected)), QList<qint64>{7});

        box("txtDay")->setText(QStringLiteral("2/28/2027"));
        // The step starts from the day typed, though it was never shown: 28 February 2027 and one
        // day more is 1 March, as 2027 is no leap year.
        click("lblNextDay");
        QCOMPARE(m_book->shownDay(), QDate(2027, 3, 1));
        QCOMPARE(receiptsIn(list(DayBookList::Takings)), QList<qint64>());

        box("txtDay")->setText(QStringLiteral("12/24/2026"));
        // Enter in the day box does the work of Show Day.
        QTest::keyClick(box("txtDay"), Qt::Key_Return);
        QCOMPARE(m_book->shownDay(), Today);
        QCOMPARE(receiptsIn(list(DayBookList::Due)), (QList<qint64>{1, 2}));
        QVERIFY(m_recorder->messages.isEmpty());

        // There is no month 24, February has no 30th, and an empty box is no day. Each gets the
        // same message and leaves the shown day alone.
        for (const char* notADay : {"24/12/2026", "02/30/2026", ""}) {
            // The recorder keeps adding up messages, so it is emptied for each text to compare one
            // message at a time.
            m_recorder->clear();
            box("txtDay")->setText(QLatin1String(notADay));
            click("lblShowDay");
            QCOMPARE(m_recorder->texts(), QStringList{QLatin1String(frmDayBook::DayMessage)});
            QCOMPARE(m_book->shownDay(), Today);
        }
    }

    void takePaymentOffersTheBalanceDue()
    {
        storeTheDay();
        openBook();
        chooseByTyping(1);
        QCOMPARE(text("txtName"), QStringLiteral("Ali Khan"));
        QCOMPARE(text("txtPaid"), QStringLiteral("100"));
        QCOMPARE(text("txtBalanceDue"), QStringLiteral("300"));
        // The balance is filled in as the amount, 400 - 100 = 300. With something paid before, the
        // kind stands at Balance.
        QCOMPARE(text("txtAmount"), QStringLiteral("300"));
        QVERIFY(child<QRadioButton>("optBalance")->isChecked());

        // Nothing is typed: what is on offer is taken as it stands.
        click("lblTakePayment");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(account(1).paid, rs("400"));
        const Payment taken = account(1).payments.last();
        QCOMPARE(taken.kind, PaymentKind::Balance);
        // The window's clock gives local time, and the record holds the same moment in UTC.
        QCOMPARE(taken.paidAt, Now.toUTC());
        // The lists and the order read again.
        QCOMPARE(text("txtBalanceDue"), QStringLiteral("0"));
        // With nothing due there is nothing to offer, so the box is empty and not "0".
        QCOMPARE(text("txtAmount"), QString());
        QCOMPARE(columnIn(list(DayBookList::Due), "Balance due"), (QStringList{"0", "250"}));
        // 250 from the stored day and the 300 just taken.
        QVERIFY(summary(DayBookList::Takings).contains(QLatin1String("Total Rs.550")));

        // An advance on an order with nothing paid yet, typed exactly.
        chooseByTyping(2);
        // Nothing is paid on receipt 2 yet, so the kind stands at Advance.
        QVERIFY(child<QRadioButton>("optAdvance")->isChecked());
        // Blanks around the amount are ignored and four decimals are kept exactly: 250 - 100.0005
        // = 149.9995.
        box("txtAmount")->setText(QStringLiteral(" 100.0005 "));
        click("lblTakePayment");
        QCOMPARE(account(2).paid, rs("100.0005"));
        QCOMPARE(text("txtBalanceDue"), QStringLiteral("149.9995"));

        // A refund of part of what was paid.
        child<QRadioButton>("optRefund")->setChecked(true);
        // A refund is typed as a positive amount; the kind makes it count against what was paid:
        // 100.0005 - 0.0005 = 100.
        box("txtAmount")->setText(QStringLiteral("0.0005"));
        click("lblTakePayment");
        QCOMPARE(account(2).paid, rs("100"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // Five texts that cannot be a payment. Zero and below are numbers but refused alike, as the
    // kind and not a minus sign says which way the money goes.
    void amountsThatAreNoPaymentAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("a word") << "ten";
        QTest::newRow("zero") << "0";
        QTest::newRow("below zero") << "-5";
        QTest::newRow("two points") << "1.2.3";
    }

    void amountsThatAreNoPaymentAreRefused()
    {
        QFETCH(QString, typed);
        storeTheDay();
        openBook();
        chooseByTyping(2);
        box("txtAmount")->setText(typed);
        click("lblTakePayment");
        QCOMPARE(m_recorder->texts(), QStringList{QLatin1String(frmDayBook::AmountMessage)});
        // No icon marks this as an operator's slip; a refusal by the records comes with the
        // Information icon.
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::None);
        QCOMPARE(account(2).paid, Amount());
        // What was typed stays in the box for the operator to correct.
        QCOMPARE(text("txtAmount"), typed);
    }

    void moreThanTheBalanceIsTakenOnlyWhenConfirmed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("paid");
        // The answer travels as an int, for which QTest needs no metatype declaration, and is cast
        // back before use.
        QTest::newRow("No") << int(MessageSeam::Answer::No) << "100";
        // 100 paid before and 500 now make 600, more than the price of 400, which is allowed once
        // confirmed.
        QTest::newRow("Yes") << int(MessageSeam::Answer::Yes) << "600";
    }

    void moreThanTheBalanceIsTakenOnlyWhenConfirmed()
    {
        QFETCH(int, answer);
        QFETCH(QString, paid);
        storeTheDay();
        openBook();
        chooseByTyping(1);
        box("txtAmount")->setText(QStringLiteral("500"));
        // Queued before the click, because the question is asked and answered inside it.
        m_recorder->answerNext(MessageSeam::Answer(answer));
        click("lblTakePayment");
        QCOMPARE(m_recorder->texts(),
                 QStringList{QStringLiteral("Rs.500 is more than the Rs.300 due on receipt 1. Take it all the same?")});
        QCOMPARE(m_recorder->messages[0].buttons, MessageSeam::Buttons::YesNo);
        // No is the default, so Enter pressed out of habit takes no money too much.
        QCOMPARE(m_recorder->messages[0].defaultButton, MessageSeam::Answer::No);
        QCOMPARE(account(1).paid.toText(), paid);
    }

    void collectedTakesTheBalanceOrAsksBeforeLeavingItDue_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<QString>("paid");
        using A = MessageSeam::Answer;
        // Yes to the first question settles everything, so the second is not asked.
        QTest::newRow("balance taken") << QList<int>{int(A::Yes)} << 1 << true << "250";
        // The first No refuses the money, the second question asks whether the order may go with
        // 250 due. Two times No changes nothing.
        QTest::newRow("collected with money due") << QList<int>{int(A::No), int(A::Yes)} << 2 << true << "0";
        QTest::newRow("not collected") << QList<int>{int(A::No), int(A::No)} << 2 << false << "0";
    }

    void collectedTakesTheBalanceOrAsksBeforeLeavingItDue()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, collected);
        QFETCH(QString, paid);
        storeTheDay();
        openBook();
        chooseByTyping(2);
        for (int answer : answers)
            m_recorder->answerNext(MessageSeam::Answer(answer));
        click("lblCollected");
        // The number of questions is checked too, so that an answer left over or a question too
        // many does not pass unseen.
        QCOMPARE(m_recorder->messages.size(), questions);
        QCOMPARE(m_recorder->texts().first(), QStringLiteral("Rs.250 is still due on receipt 2. Take it now as the balance?"));
        if (questions == 2) {
            QCOMPARE(m_recorder->texts()[1], QStringLiteral("Mark receipt 2 collected with Rs.250 still due?"));
            QCOMPARE(m_recorder->messages[1].defaultButton, MessageSeam::Answer::No);
        }
        QCOMPARE(account(2).order.collectedAt.has_value(), collected);
        QCOMPARE(account(2).paid.toText(), paid);
        // Receipt 5 was collected at 11:00 and 2 at 15:00 by the window's clock, hence this order.
        // Collecting also takes 2 off the Ready list.
        QCOMPARE(receiptsIn(list(DayBookList::Collected)), collected ? (QList<qint64>{5, 2}) : QList<qint64>{5});
        QCOMPARE(receiptsIn(list(DayBookList::Ready)), collected ? QList<qint64>{4} : (QList<qint64>{4, 2}));
    }

    void collectedWhenPaidAsksNothing()
    {
        storeTheDay();
        openBook();
        chooseByTyping(1);
        box("txtAmount")->setText(QStringLiteral("300"));
        // This brings the balance to 0, so Collected has nothing to ask about.
        click("lblTakePayment");
        click("lblCollected");
        QVERIFY(m_recorder->messages.isEmpty());
        QVERIFY(account(1).order.collectedAt.has_value());
        QCOMPARE(account(1).paid, rs("400"));
        // Just the beginning is compared, as the status may say more after the time.
        QVERIFY(text("txtStatus").startsWith(QLatin1String("Collected 12/24/2026 15:00")));

        // Collected twice: the records refuse, in the error box.
        click("lblCollected");
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        QVERIFY(m_recorder->texts()[0].contains(QLatin1String("collected already")));
    }

    void readyMarksTheOrderReadyToday()
    {
        storeTheDay();
        openBook();
        chooseByTyping(3);
        QCOMPARE(text("txtStatus"), QStringLiteral("Not ready"));
        click("lblReady");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(account(3).order.readyOn, std::optional<QDate>(Today));
        QCOMPARE(text("txtStatus"), QStringLiteral("Ready 12/24/2026"));
        // The list runs from the longest wait to the shortest, so an order marked ready today
        // comes last.
        QCOMPARE(receiptsIn(list(DayBookList::Ready)), (QList<qint64>{4, 2, 3}));

        // A second Ready is refused and names the day already stored.
        click("lblReady");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Receipt 3 is ready since 12/24/2026 already.")});
    }

    void actionsNeedAChosenOrder_data()
    {
        QTest::addColumn<QString>("action");
        // The label's object name serves as the row's name and as its data.
        for (const char* action : {"lblReady", "lblTakePayment", "lblCollected", "lblOpenOrder"})
            QTest::newRow(action) << action;
    }

    void actionsNeedAChosenOrder()
    {
        QFETCH(QString, action);
        storeTheDay();
        openBook();
        // The temporary byte array lives until the end of this statement, long enough for click()
        // to use the pointer into it.
        click(action.toLatin1().constData());
        QCOMPARE(m_recorder->texts(), QStringList{QLatin1String(frmDayBook::ChooseMessage)});
        // The four payments of storeTheDay(), of receipts 1, 3, 5 and 6: nothing was added.
        QCOMPARE(payments(), 4);
    }

    void receiptNumbersThatFindNoOrderAreTold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such order") << "99" << "There is no order with the receipt number 99.";
        QTest::newRow("not a number") << "12a" << frmDayBook::ReceiptMessage;
        QTest::newRow("below 1") << "-3" << frmDayBook::ReceiptMessage;
        // Blanks alone count as nothing typed, so Enter does nothing and says nothing.
        QTest::newRow("nothing typed") << "  " << "";
    }

    void receiptNumbersThatFindNoOrderAreTold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        storeTheDay();
        openBook();
        // An order is chosen first, so that a failed search has something it could wrongly clear.
        chooseByTyping(2);
        box("txtReceiptNo")->setText(typed);
        QTest::keyClick(box("txtReceiptNo"), Qt::Key_Return);
        QCOMPARE(m_recorder->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The order chosen before stays chosen.
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(2));
    }

    // What was paid for an order deleted since can still be given back;
    // nothing else is done to it.
    void deletedOrdersPaymentIsFoundAndGivenBack_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        // The refusal is the same whether the order is to be marked or money is to be taken; Open
        // Order has its own.
        const QString refused = QStringLiteral("Receipt 6 was deleted: only a refund of what was paid for it can be taken.");
        QTest::newRow("Ready") << "lblReady" << refused;
        QTest::newRow("Collected") << "lblCollected" << refused;
        QTest::newRow("Open Order") << "lblOpenOrder" << "Receipt 6 was deleted: there is no order to open.";
    }

    void deletedOrdersPaymentIsFoundAndGivenBack()
    {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        storeTheDay();
        openBook();
        // Receipt 6 has no order row any more. It is found by the payment still stored under its
        // number.
        chooseByTyping(6);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(text("txtName"), QStringLiteral("(order deleted)"));
        // The price went with the order, so the box is empty; what was paid is known from the
        // payments.
        QCOMPARE(text("txtCharges"), QString());
        QCOMPARE(text("txtPaid"), QStringLiteral("50"));
        // The whole 50 is offered with the kind at Refund, the one thing still allowed.
        QCOMPARE(text("txtAmount"), QStringLiteral("50"));
        QVERIFY(child<QRadioButton>("optRefund")->isChecked());

        click(action.toLatin1().constData());
        QCOMPARE(m_recorder->messages.size(), 1);
        // Only the end is compared, as something may stand before the refusal.
        QVERIFY2(m_recorder->texts().first().endsWith(refusal), qPrintable(m_recorder->texts().first()));
        m_recorder->clear();
        // The kind is turned away from Refund to show that an advance is refused as well.
        child<QRadioButton>("optAdvance")->setChecked(true);
        click("lblTakePayment");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->texts().first().endsWith(
                     QStringLiteral("Receipt 6 was deleted: only a refund of what was paid for it can be taken.")),
                 qPrintable(m_recorder->texts().first()));
        // Emptied, so that the check after the refund sees that step's messages alone.
        m_recorder->clear();
        QCOMPARE(payments(), 4);
        QCOMPARE(account(6).order.readyOn, std::nullopt);

        // Kind and amount are set again, so the refund does not depend on what the refusal left in
        // the boxes.
        child<QRadioButton>("optRefund")->setChecked(true);
        box("txtAmount")->setText(QStringLiteral("50"));
        click("lblTakePayment");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(account(6).paid, Amount());
        QCOMPARE(account(6).payments.last().kind, PaymentKind::Refund);
        QCOMPARE(text("txtPaid"), QStringLiteral("0"));
        // The refund is a payment at 15:00 of its own, so receipt 6 stands in the list twice.
        QCOMPARE(columnIn(list(DayBookList::Takings), "Customer"),
                 (QStringList{"Zoë", "(order deleted)", "Nadia", "(order deleted)"}));
        // 70 + 180 - 50 = 200. Two payments now belong to the deleted order, the advance and its
        // refund.
        QCOMPARE(summary(DayBookList::Takings),
                 QStringLiteral("Advances Rs.70   Balances Rs.180   Refunds Rs.50   Total Rs.200\n"
                                "By method: Cash Rs.200\n"
                                "2 of the payments belong to orders deleted since."));
        QCOMPARE(child<QLabel>("lblDayTakings")->text(), QStringLiteral("Takings of 12/24/2026: Rs.200"));
    }

    void whatAnotherCounterDidMeanwhileIsShownAndReadAgain()
    {
        storeTheDay();
        openBook();
        chooseByTyping(1);
        QCOMPARE(text("txtPaid"), QStringLiteral("100"));
        // Another counter takes the balance while this one shows 100 paid.
        KELMORA_VERIFY_OK(records().takePayment(1, rs("300"), PaymentKind::Balance, at(Today, 14), rs("100")));

        // The window sends along the 100 it showed as paid. The database now holds 400, so the
        // payment is refused.
        click("lblTakePayment");
        QCOMPARE(m_recorder->messages.size(), 1);
        // A reference into the recorder's list, to be used only before the list is cleared below.
        // Its name hides the box() method for the rest of this function.
        const MessageSeam::Message& box = m_recorder->messages[0];
        QVERIFY2(box.text.startsWith(QString::number(ErrorNumber::RowChangedByOtherUser) + QStringLiteral(":\r\n")),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QLatin1String("Another counter")));
        QCOMPARE(box.icon, MessageSeam::Icon::Information);
        QCOMPARE(account(1).paid, rs("400"));
        // Read again: what is paid now, and nothing more offered.
        QCOMPARE(text("txtPaid"), QStringLiteral("400"));
        // After the refusal the order is read again, and with 400 of 400 paid there is no amount
        // left to offer.
        QCOMPARE(text("txtAmount"), QString());
        QCOMPARE(columnIn(list(DayBookList::Takings), "Amount"), (QStringList{"20", "50", "180", "300"}));

        // Collected on what it showed before: refused the same way.
        m_recorder->clear();
        // 400 - 5 = 395 paid, so 5 is due, while the window still shows the order as paid in full.
        KELMORA_VERIFY_OK(records().takePayment(1, rs("5"), PaymentKind::Refund, at(Today, 14), rs("400")));
        // By what the window shows nothing is due, so it asks no question; the check of the amount
        // paid stops it before the order is marked.
        click("lblCollected");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->texts()[0].contains(QLatin1String("Another counter")));
        QVERIFY(!account(1).order.collectedAt.has_value());
        QCOMPARE(text("txtBalanceDue"), QStringLiteral("5"));
    }

    void openOrderShowsTheOrderScreenAndBackReturnsHere()
    {
        storeTheDay();
        openBook();
        // Setting the current row chooses the order, as the cursor keys do.
        list(DayBookList::Taken)->setCurrentIndex(list(DayBookList::Taken)->model()->index(0, 0));
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(3));
        click("lblOpenOrder");
        QVERIFY(m_book->isHidden());
        frmCustomer* orders = nullptr;
        // The test holds no pointer to the order screen, so it looks for a visible top-level
        // window of that name. The cast rests on the object name alone.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("frmCustomer") && window->isVisible())
                orders = static_cast<frmCustomer*>(window);
        }
        QVERIFY(orders);
        QCOMPARE(orders->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->text(), QStringLiteral("3"));
        QCOMPARE(orders->findChild<QLineEdit*>(QStringLiteral("txtCustName"))->text(), QStringLiteral("Zoë"));
        QVERIFY(orders->filtered());

        // The order changed on its screen shows changed when Back returns.
        TestDatabase::exec(QStringLiteral("update customer set cust_name = 'Zoë Shah' where receipt_no = 3"));
        QTest::mouseClick(orders->findChild<ActiveLabel*>(QStringLiteral("lblBack")), Qt::LeftButton);
        // Deletions put off with deleteLater() wait for an event loop, which does not run between
        // these lines, so they are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_book->isVisible());
        QCOMPARE(text("txtName"), QStringLiteral("Zoë Shah"));
        // Back on the order screen leads to the day book and does not pass through the menu. The
        // day book's own Back, below, shows it.
        QCOMPARE(m_menusShown, 0);
        QCOMPARE(m_recorder->exitRequests, 0);

        click("lblBack");
        QCOMPARE(m_menusShown, 1);
    }

    void customersOrdersByPhoneOrName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("receipts");
        QTest::addColumn<QString>("summary");
        // "Newest" goes by the receipt number, so 12 comes before 11.
        QTest::newRow("a phone's beginning") << "0311 1" << QList<qint64>{12, 11} << "2 orders found by phone, the newest first.";
        QTest::newRow("more of it") << "0311 19" << QList<qint64>{11} << "1 order found by phone, the newest first.";
        // Receipts 7, 5, 4, 2 and 1 share the default phone. The order is that of the numbers, not
        // of the dates: 4 was taken 40 days ago and still stands before 2. Receipt 6 is deleted
        // and not found.
        QTest::newRow("a shared phone") << "+92 300" << QList<qint64>{7, 5, 4, 2, 1}
                                        << "5 orders found by phone, the newest first.";
        QTest::newRow("another phone") << "0321" << QList<qint64>{3} << "1 order found by phone, the newest first.";
        // A phone matches from its beginning only, though each default number has 1234 inside.
        QTest::newRow("the middle of a phone") << "1234" << QList<qint64>{} << "No orders found by phone.";
        // Letter case does not count: both "Ali Khan" and "ali raza" are found.
        QTest::newRow("a name in capitals") << "ALI" << QList<qint64>{11, 1} << "2 orders found by name, the newest first.";
        QTest::newRow("accented capitals") << "ZOË" << QList<qint64>{3} << "1 order found by name, the newest first.";
        // Small sigma has a second form at the end of a word, and both must match the capital in
        // the stored name.
        QTest::newRow("Greek, final sigma") << "όσος" << QList<qint64>{13} << "1 order found by name, the newest first.";
        QTest::newRow("Cyrillic") << "анна" << QList<qint64>{12} << "1 order found by name, the newest first.";
        // The stored name is "Hauptstraße". It is found by its second half, so a name matches in
        // the middle too, and ß counts as ss.
        QTest::newRow("sharp s") << "STRASSE" << QList<qint64>{14} << "1 order found by name, the newest first.";
    }

    void customersOrdersByPhoneOrName()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, receipts);
        QFETCH(QString, summary);
        storeTheDay();
        insertOrder(11, QStringLiteral("ali raza"), "70", Today.addDays(-20), Today.addDays(-18), QStringLiteral("0311 1999"));
        insertOrder(12, QStringLiteral("АННА"), "80", Today.addDays(-10), Today.addDays(-8), QStringLiteral("0311 1000"));
        insertOrder(13, QStringLiteral("ΌΣΟΣ"), "10", Today, Today, QStringLiteral("555"));
        insertOrder(14, QStringLiteral("Hauptstraße"), "10", Today, Today, QStringLiteral("556"));
        openBook();
        box("txtCustomer")->setText(typed);
        click("lblFindCustomer");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(receiptsIn(list(DayBookList::Customer)), receipts);
        // "this->" is needed because the fetched column of the same name hides the method.
        QCOMPARE(this->summary(DayBookList::Customer), summary);
        // Where receipt 1 is among those found, its row must show the same balance and status as
        // the day's lists: 400 - 100 = 300.
        if (receipts.contains(1)) {
            const int row = int(receipts.indexOf(1));
            QCOMPARE(columnIn(list(DayBookList::Customer), "Balance due")[row], QStringLiteral("300"));
            QCOMPARE(columnIn(list(DayBookList::Customer), "Status")[row], QStringLiteral("Not ready"));
        }
    }

    void printTheDayShowsTheDaysFigures()
    {
        storeTheDay();
        openBook();
        QString shown;
        QString title;
        int pages = 0;
        // Capturing by reference is fine here, as the dialog opens and closes inside the click
        // below, while these variables live.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog)) {
                shown = window->document().text();
                title = window->windowTitle();
                pages = window->document().pageCount();
            }
            return int(QDialog::Accepted);
        });
        click("lblPrintDay");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(title, QStringLiteral("Kelmora DB - The Counter's Day"));
        QCOMPARE(pages, 1);
        // Each expected text ends with its line feed, so that "Payments | 3" cannot match a longer
        // number. The figures are those of the lists, with two decimals.
        for (const char* line : {"Day | 12/24/2026\n", "Weekday | Thursday\n", "Advances (Rs) | 70.00\n",
                                 "Balances (Rs) | 180.00\n", "Refunds (Rs) | 0.00\n", "Total (Rs) | 250.00\n",
                                 "Payments | 3\n", "Of orders deleted since | 1\n", "Taken | 1\n",
                                 "Charges of those taken (Rs) | 120.50\n", "Collected | 1\n",
                                 "Charges of those collected (Rs) | 180.00\n", "Due, not collected | 2\n",
                                 "Ready and waiting | 2\n", "The longest wait (days) | 35\n"})
            QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + shown));

        // A day without deleted orders' payments leaves that line out.
        click("lblNextDay");
        // The recorder drives one dialog per call, so the second report needs its own.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog))
                shown = window->document().text();
            return int(QDialog::Accepted);
        });
        click("lblPrintDay");
        // The 25th has no payments. Had no report opened, the text of the first would still be
        // here with its 250.00 and this check would fail.
        QVERIFY(shown.contains(QLatin1String("Total (Rs) | 0.00\n")));
        QVERIFY(!shown.contains(QLatin1String("deleted")));
    }

    void shopDatabaseWithoutTheDayBookIsToldHowToAddIt()
    {
        m_connection.close();
        // init() has installed the day book already, so the database is made anew without it.
        TestDatabase::recreate();
        insertOrder(1, QStringLiteral("Ali"), "400", Today, Today);
        openBook();
        QVERIFY(m_recorder->messages.isEmpty());
        auto* howTo = child<QLabel>("lblNoDayBook");
        QVERIFY(howTo->isVisible());
        QCOMPARE(howTo->text(), DayBookSchema::howToAdd());
        QVERIFY(!m_book->lists()->isVisible());
        QVERIFY(!m_book->dayBookInstalled());

        box("txtReceiptNo")->setText(QStringLiteral("1"));
        // Searching and changing the day bring no box, as the notice on the screen already tells
        // what is wanting. Printing is answered with the same text in a box.
        QTest::keyClick(box("txtReceiptNo"), Qt::Key_Return);
        click("lblNextDay");
        QVERIFY(m_recorder->messages.isEmpty());
        click("lblPrintDay");
        QCOMPARE(m_recorder->texts(), QStringList{DayBookSchema::howToAdd()});
        // Nothing of the day book was made, and the order is as it was.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
        // m_connection was closed above, so the test opens another to look and to install.
        Connection own;
        KELMORA_VERIFY_OK(own.open(AppSettings::connection()));
        QCOMPARE(DayBookSchema::isInstalled(own).value(), false);

        // Added by another counter meanwhile: the next day shown finds it.
        KELMORA_VERIFY_OK(DayBookSchema::install(own));
        // Next Day had moved on to the 25th, so this comes back to the 24th, the day order 1 was
        // taken. Each change of day looks again whether the day book is installed.
        click("lblPreviousDay");
        QVERIFY(m_book->dayBookInstalled());
        QVERIFY(!howTo->isVisible());
        QCOMPARE(receiptsIn(list(DayBookList::Taken)), QList<qint64>{1});
    }

    void missingDataSourceShowsTheErrorBoxAndStaysUsable()
    {
        storeTheDay();
        openBook();
        // Taken away while the window is open, so the next reading of the lists fails.
        TestDatabase::removeDataSource();
        click("lblNextDay");
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        // A number and a colon before the text mark it as a failure and not an operator's slip.
        QVERIFY(m_recorder->texts()[0].contains(QLatin1String(":\r\n")));
        QVERIFY(m_book->isVisible());
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    // A shop that reads its lists from a standby: the lists come through
    // the reading data source (a session that takes no writes here), and
    // Ready is stored through the shop's own; a reading data source that
    // cannot be had shows the error box on the lists alone.
    void listsComeThroughTheReadingDataSourceAndStoresNever()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("a standby of the shop's server");
        storeTheDay();
        const QString shops = QLatin1String(ConnectionSettings::DefaultDataSourceName);
        // The new data source goes into the same file that defines the shop's own.
        QFile sources(DataSourceRegistry::definingFile(shops));
        QVERIFY(sources.open(QIODevice::Append | QIODevice::Text));
        // Starts with a line feed, so the section's name stands on its own line even if the file
        // does not end with one.
        QString section = QStringLiteral("\n[standby]\n");
        // Copied from the shop's data source, so "standby" reaches the same database and sees each
        // change at once.
        for (const char* key : {"Driver", "Servername", "Port", "Database", "SSLmode"})
            section += QLatin1String(key) + QLatin1Char('=') + DataSourceRegistry::value(shops, QLatin1String(key))
                       + QLatin1Char('\n');
        // Makes each session of this data source read-only by default in PostgreSQL, so a write
        // sent through it by mistake would fail.
        section += QStringLiteral("pqopt=options='-c default_transaction_read_only=on'\n");
        QVERIFY(sources.write(section.toUtf8()) > 0);
        // Closed before the window opens, so that the whole section is in the file when it is
        // read.
        sources.close();
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, before openBook().
        QSettings(AppSettings::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("connection/reading_data_source"), QStringLiteral("standby"));

        openBook();
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        QCOMPARE(receiptsIn(list(DayBookList::Due)), (QList<qint64>{1, 2}));
        chooseByTyping(3);
        // This succeeds only if the write takes the shop's own data source, as the reading one
        // would refuse it.
        click("lblReady");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        QCOMPARE(account(3).order.readyOn, std::optional<QDate>(Today));
        QCOMPARE(receiptsIn(list(DayBookList::Ready)), (QList<qint64>{4, 2, 3}));

        QSettings(AppSettings::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("connection/reading_data_source"), QStringLiteral("no-such-standby"));
        // The name is changed while the window is open. The next reading of the lists uses the new
        // one, cannot connect and shows one box.
        click("lblNextDay");
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        QVERIFY(m_book->isVisible());
    }

    void closedByTheWindowSystemShowsTheMenu()
    {
        openBook();
        // Closing by the window's frame must lead back to the menu just as Back does, or the
        // operator would be left without a screen.
        m_book->close();
        QCOMPARE(m_menusShown, 1);
    }

    // A picture of the screen for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfTheCountersDay()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        // An ordinary run sets no folder, so this is skipped and no files are written.
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        storeTheDay();
        // An order with a balance that is not round, for the picture: 1350.75 - 500 = 850.75.
        insertOrder(8, QStringLiteral("Farah Iqbal"), "1350.75", Today.addDays(-4), Today);
        KELMORA_VERIFY_OK(records().takePayment(8, rs("500"), PaymentKind::Advance, at(Today.addDays(-4), 12), Amount()));
        openBook();
        chooseByTyping(8);
        // The window has to be on the screen and painted before it is grabbed, hence the wait and
        // the short pause after it.
        QVERIFY(QTest::qWaitForWindowExposed(m_book));
        QTest::qWait(200);
        QVERIFY(m_book->grab().save(QDir(folder).filePath(QStringLiteral("day-book.png"))));

        QImage page;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            // The page is drawn while the report is open, as its document belongs to the window.
            if (auto* window = qobject_cast<ReportWindow*>(&dialog))
                page = window->document().pageImage(0, 60);
            return int(QDialog::Accepted);
        });
        click("lblPrintDay");
        // Saving an empty image returns false, so the test also fails here if the report never
        // opened.
        QVERIFY(page.save(QDir(folder).filePath(QStringLiteral("report-day.png"))));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayBookScreenTest)
#include "tst_daybookscreen.moc"
