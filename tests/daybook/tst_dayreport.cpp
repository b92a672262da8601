// The day's end report as the accountant reads it: a Monday printed on the
// Tuesday holds the shop's name, every payment of the Monday, the totals by
// kind and by method, the lists as they stood at the Monday's end, and is
// proposed as a PDF named after the Monday; a closed day prints its close.

#include "connection.h"
#include "dayclose.h"
#include "daybook.h"
#include "daybookschema.h"
#include "daylists.h"
#include "dayreport.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {
// The same four orders are stored afresh for each row, one day is printed through DayLists::read
// and DayReport::show, and the row's string is then sought in what the report window held. init()
// must run first, as storeTheMonday() writes through the open connection into tables that init()
// installs. printDay() takes its text from inside the open dialog, by a handler armed before the
// report is shown. Day and today are passed separately, so a report can be printed later than the
// day it covers.
const QDate Monday(2027, 1, 4);
const QDate Tuesday = Monday.addDays(1);

QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// The result is unwrapped unchecked, so the text must be a valid decimal number.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

void insertOrder(qint64 receipt, const QString& name, const char* price, const QDate& ordered, const QDate& due)
{
    OrderFixture::insertOrder(name, {{"receipt_no", receipt},
                                     {"order_date", ordered.toString(Qt::ISODate)},
                                     {"deliv_date", due.toString(Qt::ISODate)},
                                     {"price", price}});
}

// Both strings stay empty when the dialog that opened was not a report window.
struct Printed {
    QString text;
    QString fileName;
};
}  // namespace

class DayReportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;

    // A DayBook is built on the shared connection at each call, so successive steps meet in the
    // database and not in an object.
    DayBook records() { return DayBook(m_connection); }

    // The Monday:
    // 1 Ali Khan, 400, due Monday, ready since Sunday, collected Tuesday:
    //   waiting and due at Monday's end;
    // 2 Sara Malik, 250, taken Monday, an advance of 100 by card at 09:30,
    //   20 refunded by mobile wallet at 16:00;
    // 3 Omar Farooq, 500, ready since Sunday, collected Monday 15:00 with
    //   its balance of 500 in cash;
    // 4 Nadia Aslam, ready only on Tuesday: not waiting at Monday's end.
    void storeTheMonday()
    {
        // Monday less three days is Friday 1 January. The due date decides the due list: orders 1
        // and 3 fall due on Monday, order 2 on Thursday and order 4 on Tuesday.
        insertOrder(1, QStringLiteral("Ali Khan"), "400", Monday.addDays(-3), Monday);
        insertOrder(2, QStringLiteral("Sara Malik"), "250", Monday, Monday.addDays(3));
        insertOrder(3, QStringLiteral("Omar Farooq"), "500", Monday.addDays(-2), Monday);
        insertOrder(4, QStringLiteral("Nadia Aslam"), "300", Monday.addDays(-2), Tuesday);
        KELMORA_VERIFY_OK(records().markReady(1, Monday.addDays(-1)));
        KELMORA_VERIFY_OK(records().markReady(3, Monday.addDays(-1)));
        KELMORA_VERIFY_OK(records().markReady(4, Tuesday));
        // The Amount after the time is what the order had paid before this payment: nothing here,
        // 100 at the refund below.
        KELMORA_VERIFY_OK(records().takePayment(2, rs("100"), PaymentKind::Advance, at(Monday, 9, 30), Amount(),
                                                QStringLiteral("card")));
        // With true the balance is paid at the collection. No method is named, and the report
        // shows this payment as cash.
        KELMORA_VERIFY_OK(records().markCollected(3, at(Monday, 15), true, Amount()));
        KELMORA_VERIFY_OK(records().takePayment(2, rs("20"), PaymentKind::Refund, at(Monday, 16), rs("100"),
                                                QStringLiteral("mobile wallet")));
        // This collection pays 400 on Tuesday. Counted into Monday it would raise the total from
        // 580 to 980 and empty the waiting list.
        KELMORA_VERIFY_OK(records().markCollected(1, at(Tuesday, 10), true, Amount()));
    }

    Printed printDay(const QDate& day, const QDate& today)
    {
        Printed printed;
        // The handler is armed before show(), which opens the dialog. It writes into the local
        // variable by reference, so it has to run before this function returns.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog)) {
                printed.text = window->document().text();
                printed.fileName = window->document().fileName();
            }
            return int(QDialog::Accepted);
        });
        const Result<DayLists> lists = DayLists::read(records(), day);
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // Printed. qFatal ends the run before value() is asked of a failed result.
        if (!lists.ok())
            qFatal("%s", qPrintable(lists.error().description));
        const Outcome shown = DayReport::show(lists.value(), today, nullptr);
        if (!shown.ok())
            qFatal("%s", qPrintable(shown.error().description));
        return printed;
    }

private slots:
    void init()
    {
        // The connection is closed before the database under it is recreated, and opened again
        // before the day book's tables are installed through it.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        ShopDetails shop;
        // A name other than the default, so that a later row can show that the default is not
        // printed in its place.
        shop.name = QStringLiteral("Hamza Laundry & Dry Cleaners");
        shop.address = QStringLiteral("12 Mall Road, Lahore");
        shop.phone = QStringLiteral("042 1234567");
        KELMORA_VERIFY_OK(AppSettings::writeShopDetails(shop));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->parentWidget())
                delete window;
        }
        // The recorder goes after the windows are deleted, and the connection last.
        m_recorder.reset();
        m_connection.close();
    }

    // The text puts " | " between a label and its value. The newline that ends many rows pins the
    // end of the value: "Payments | 3\n" does not match 30.
    void mondayPrintedOnTuesdayHoldsTheMondaysEnd_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::newRow("shop's name") << QStringLiteral("Hamza Laundry & Dry Cleaners\n");
        QTest::newRow("shop's address") << QStringLiteral("12 Mall Road, Lahore\n");
        QTest::newRow("shop's phone") << QStringLiteral("042 1234567\n");
        QTest::newRow("day") << QStringLiteral("Day | 01/04/2027\n");
        QTest::newRow("weekday") << QStringLiteral("Weekday | Monday\n");
        QTest::newRow("advance by card") << QStringLiteral("09:30  No. 2  Sara Malik  Advance  card  100.00");
        QTest::newRow("balance in cash") << QStringLiteral("15:00  No. 3  Omar Farooq  Balance  cash  500.00");
        QTest::newRow("refund by wallet") << QStringLiteral("16:00  No. 2  Sara Malik  Refund  mobile wallet  -20.00");
        QTest::newRow("advances") << QStringLiteral("Advances (Rs) | 100.00\n");
        QTest::newRow("balances") << QStringLiteral("Balances (Rs) | 500.00\n");
        QTest::newRow("refunds") << QStringLiteral("Refunds (Rs) | 20.00\n");
        // 100 advance + 500 balance - 20 refund = 580.
        QTest::newRow("total") << QStringLiteral("Total (Rs) | 580.00\n");
        // The refund counts as a payment of its own beside the advance and the balance.
        QTest::newRow("payments") << QStringLiteral("Payments | 3\n");
        QTest::newRow("cash") << QStringLiteral("cash  500.00");
        QTest::newRow("card") << QStringLiteral("card  100.00");
        // The wallet's total is negative, as the refund of 20 is all that went through it.
        QTest::newRow("mobile wallet") << QStringLiteral("mobile wallet  -20.00");
        QTest::newRow("taken") << QStringLiteral("2  Sara Malik");
        // Order 3 alone: order 1 was collected on Tuesday.
        QTest::newRow("collected") << QStringLiteral("Collected | 1\n");
        QTest::newRow("collected on Monday") << QStringLiteral("3  Omar Farooq");
        // Orders 1 and 3 were due by Monday, and 3 had been collected at 15:00, which leaves order
        // 1.
        QTest::newRow("due at the day's end") << QStringLiteral("Due, not collected | 1\n");
        QTest::newRow("waiting at the day's end") << QStringLiteral("Ready and waiting | 1\n");
        QTest::newRow("collected on Tuesday, waiting on Monday") << QStringLiteral("1  Ali Khan");
        // Order 1 was ready on Sunday 3 January, one day before the day printed. Counted to
        // Tuesday it would be 2.
        QTest::newRow("longest wait by Monday") << QStringLiteral("The longest wait (days) | 1\n");
    }

    void mondayPrintedOnTuesdayHoldsTheMondaysEnd()
    {
        QFETCH(QString, expected);
        storeTheMonday();
        const Printed printed = printDay(Monday, Tuesday);
        // Messages are checked before the text, so that a failure which raised a message box is
        // reported in its own words.
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QVERIFY2(printed.text.contains(expected), qPrintable(expected + u'\n' + printed.text));
    }

    void mondayPrintedOnTuesdayLeavesOutWhatCameLater_data()
    {
        QTest::addColumn<QString>("absent");
        QTest::newRow("the default shop name") << QStringLiteral("Kelmora Dry Cleaners");
        QTest::newRow("ready only on Tuesday") << QStringLiteral("Nadia Aslam");
        QTest::newRow("Tuesday's balance") << QStringLiteral("300.00");
        // No close is stored for this Monday, so the report must not show the line that
        // closedDayPrintsItsClose() looks for.
        QTest::newRow("a close") << QStringLiteral("Closed at");
    }

    void mondayPrintedOnTuesdayLeavesOutWhatCameLater()
    {
        QFETCH(QString, absent);
        storeTheMonday();
        const Printed printed = printDay(Monday, Tuesday);
        QVERIFY2(!printed.text.contains(absent), qPrintable(absent + u'\n' + printed.text));
    }

    void pdfIsNamedAfterTheDayPrinted_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("Monday on Tuesday") << Monday << Tuesday << QStringLiteral("Day 2027-01-04.pdf");
        QTest::newRow("Tuesday on Tuesday") << Tuesday << Tuesday << QStringLiteral("Day 2027-01-05.pdf");
        // With today a month later the name still carries 2027-01-04, so it follows the day
        // printed and not the day of printing.
        QTest::newRow("Monday a month on") << Monday << Monday.addMonths(1) << QStringLiteral("Day 2027-01-04.pdf");
    }

    void pdfIsNamedAfterTheDayPrinted()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, today);
        QFETCH(QString, fileName);
        storeTheMonday();
        QCOMPARE(printDay(day, today).fileName, fileName);
    }

    void closedDayPrintsItsClose()
    {
        storeTheMonday();
        // The close is stored before the report is read. Expected is the cash of the day, 500,
        // without the card's 100 or the wallet's -20; 490 counted gives 490 - 500 = -10.
        const Result<StoredClose> closed = DayClose(m_connection).close(Monday, rs("490"), at(Monday, 18, 5));
        // error() is read only on failure, as the message may be evaluated even when the check
        // passes.
        QVERIFY2(closed.ok(), qPrintable(closed.ok() ? QString() : closed.error().description));
        const Printed printed = printDay(Monday, Tuesday);
        for (const char* line : {"Closed at | 01/04/2027 18:05\n", "Expected (Rs) | 500.00\n",
                                 "Counted (Rs) | 490.00\n", "Difference (Rs) | -10.00\n"})
            QVERIFY2(printed.text.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + printed.text));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayReportTest)
#include "tst_dayreport.moc"
