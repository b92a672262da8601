// What customers owe: the orders listed and left out, the balance still due
// after a collection that left it due, the list reached from the day book
// with the days since collection, and its printed report.

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybooklistmodel.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "frmowed.h"
#include "listcolumn.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "owedorders.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
// Orders and payments are written on days counted from this fixed date, so the ages and printed
// dates do not depend on when the tests run. Some tests read OwedOrders directly and compare
// receipts and amounts; others go through the day book or frmOwed and read what the screen or the
// printed report shows. They all work on a database made anew by init(). Windows opened by
// openBook() take their time from m_now, which lets a test move to the next day by opening another
// one.
const QDate Today(2026, 12, 24);

// Amounts are made from decimal text, never from a double, so that 0.0001 is exact. The text must
// be valid, as the result is unwrapped unchecked.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

QDateTime at(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 0));
}

// The price is a QVariant so that an order can be stored with none at all: an empty QVariant
// stands for no charges. The due date follows three days after the order.
void insertOrder(qint64 receipt, const QString& name, const QVariant& price, const QDate& ordered)
{
    OrderFixture::insertOrder(name, {{"receipt_no", receipt},
                                     {"phone", "0300 1112223"},
                                     {"order_date", ordered.toString(Qt::ISODate)},
                                     {"deliv_date", ordered.addDays(3).toString(Qt::ISODate)},
                                     {"price", price}});
}

}  // namespace

class OwedOrdersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;
    // The time that the day book's clock returns. The clock reads it at each call, so changing it
    // also moves a window that is already open.
    QDateTime m_now;

    DayBook records() { return DayBook(m_connection); }

    // Keeps the order in which the list was read, so that callers can check the sorting too. A
    // failed read ends the run, and so cannot pass for an empty list.
    QList<qint64> owedReceipts()
    {
        const Result<QList<OrderBalance>> owed = OwedOrders::read(m_connection);
        if (!owed.ok())
            qFatal("%s", qPrintable(owed.error().description));
        QList<qint64> receipts;
        for (const OrderBalance& order : owed.value())
            receipts << order.order.receiptNo;
        return receipts;
    }

    frmDayBook* openBook(const QDate& day)
    {
        m_now = at(day, 15);
        // The second callback returns false and opens nothing. The window is not deleted by the
        // callers; cleanup() clears the windows away.
        auto* book = new frmDayBook([] {}, [](qint64, std::function<void()>) { return false; });
        // The clock is set before Load(), so that the first filling of the window already uses the
        // test's day.
        book->setClock([this] { return m_now; });
        book->Load();
        book->show();
        return book;
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // Windows are deleted while the connection and the members their clocks refer to still
        // exist.
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    // 2002: 1450 charged, 1000 paid, collected with the balance left due:
    // the next day it is owed, one day since its collection.
    void balanceLeftDueAtCollectionIsOwedTheNextDay()
    {
        insertOrder(2002, QStringLiteral("Hamid"), "1450", Today.addDays(-4));
        KELMORA_VERIFY_OK(records().takePayment(2002, rs("1000"), PaymentKind::Advance, at(Today.addDays(-4), 10), Amount()));
        frmDayBook* book = openBook(Today);
        book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->setText(QStringLiteral("2002"));
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblFindOrder")), Qt::LeftButton);
        // Answers are queued before the click and used in turn: No, then Yes. With them the order
        // is collected and its balance stays due.
        m_recorder->answerNext(MessageSeam::Answer::No);
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblCollected")), Qt::LeftButton);
        // Exactly two questions, so both queued answers were used and none is left for a later
        // one.
        QCOMPARE(m_recorder->messages.size(), 2);
        QVERIFY(records().account(2002).value().order.collectedAt.has_value());
        book->close();
        // Forgets the two questions, so that the check for no messages below speaks of the second
        // window alone.
        m_recorder->clear();

        book = openBook(Today.addDays(1));
        QStringList shown;
        QStringList days;
        QString summary;
        // The list is read while the dialog is open, into locals captured by reference. A dialog
        // of another kind leaves them empty, and the comparisons below fail.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            auto* owed = qobject_cast<frmOwed*>(&dialog);
            if (!owed)
                return int(QDialog::Rejected);
            shown = columnIn(owed->list(), QStringLiteral("Balance due"));
            days = columnIn(owed->list(), QStringLiteral("Days since collection"));
            summary = owed->findChild<QLabel*>(QStringLiteral("lblOwedSummary"))->text();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblOwed")), Qt::LeftButton);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(m_recorder->dialogs, QStringList{"frmOwed"});
        // 1450 charged - 1000 paid = 450.
        QCOMPARE(shown, QStringList{"450"});
        // Collected on 24 December and looked at on the 25th: one day.
        QCOMPARE(days, QStringList{"1"});
        QCOMPARE(summary, QStringLiteral("1 order owe Rs.450 in all; 1 of them collected."));
    }

    void everyOrderThatOwesIsListedOldestFirst()
    {
        // The day book's first record is on day -10 (an advance on 10).
        insertOrder(1, QStringLiteral("Before the day book"), "300", Today.addDays(-400));
        insertOrder(2, QStringLiteral("Paid in full"), "200", Today.addDays(-9));
        insertOrder(3, QStringLiteral("Overpaid"), "100", Today.addDays(-8));
        // Without a price there is nothing to owe, so the order is left out although it was taken
        // after the first record.
        insertOrder(4, QStringLiteral("No charges"), QVariant(), Today.addDays(-7));
        insertOrder(5, QStringLiteral("Refunded"), "150", Today.addDays(-6));
        // Taken after the first record and without any payment, so the whole 80.0001 is owed.
        insertOrder(6, QStringLiteral("Taken since"), "80.0001", Today.addDays(-1));
        insertOrder(7, QStringLiteral("Old, ready"), "90", Today.addDays(-500));
        insertOrder(10, QStringLiteral("Advance"), "500", Today.addDays(-10));
        // This advance is the earliest record. Order 1 was taken before it and has no record of
        // its own, so it is left out; an earlier payment would move that limit.
        KELMORA_VERIFY_OK(records().takePayment(10, rs("100"), PaymentKind::Advance, at(Today.addDays(-10), 10), Amount()));
        KELMORA_VERIFY_OK(records().takePayment(2, rs("200"), PaymentKind::Advance, at(Today.addDays(-9), 10), Amount()));
        KELMORA_VERIFY_OK(records().takePayment(3, rs("120"), PaymentKind::Advance, at(Today.addDays(-8), 10), Amount()));
        KELMORA_VERIFY_OK(records().takePayment(5, rs("150"), PaymentKind::Advance, at(Today.addDays(-6), 10), Amount()));
        // The smallest step an amount is given here: giving back 0.0001 of the 150 paid is enough
        // to put order 5 back on the list.
        KELMORA_VERIFY_OK(records().takePayment(5, rs("0.0001"), PaymentKind::Refund, at(Today.addDays(-5), 10), rs("150")));
        // Order 7 is older than order 1 but was marked ready in the day book, and that record
        // brings it in.
        KELMORA_VERIFY_OK(records().markReady(7, Today.addDays(-2)));
        // Sorted by the day the order was taken: 500, 10, 6 and 1 days ago. Orders 2 and 3 have
        // paid 200 of 200 and 120 of 100, so they owe nothing.
        QCOMPARE(owedReceipts(), (QList<qint64>{7, 10, 5, 6}));

        const Result<QList<OrderBalance>> owed = OwedOrders::read(m_connection);
        QCOMPARE(owed.value()[2].balanceDue, std::optional<Amount>(rs("0.0001")));
        QCOMPARE(owed.value()[1].paid, rs("100"));
    }

    // Paise that do not add up exactly in binary fractions: paid in full
    // is not owed, one ten-thousandth short is.
    void decimalPaymentsAreSummedExactly()
    {
        insertOrder(1, QStringLiteral("Paid in parts"), "100.1", Today.addDays(-3));
        insertOrder(2, QStringLiteral("Short by the least"), "0.3", Today.addDays(-3));
        KELMORA_VERIFY_OK(records().takePayment(1, rs("33.37"), PaymentKind::Advance, at(Today.addDays(-3), 10), Amount()));
        // 33.37 + 66.73 = 100.10, the whole price. A sum that came out a fraction short would list
        // this order wrongly.
        KELMORA_VERIFY_OK(records().takePayment(1, rs("66.73"), PaymentKind::Balance, at(Today.addDays(-2), 10), rs("33.37")));
        KELMORA_VERIFY_OK(records().takePayment(2, rs("0.1"), PaymentKind::Advance, at(Today.addDays(-3), 10), Amount()));
        KELMORA_VERIFY_OK(records().takePayment(2, rs("0.2999"), PaymentKind::Balance, at(Today.addDays(-2), 10), rs("0.1")));
        // 0.1 + 0.2999 = 0.3999 paid before the refund; less 0.1 that is 0.2999, and 0.3 - 0.2999
        // leaves 0.0001 due.
        KELMORA_VERIFY_OK(records().takePayment(2, rs("0.1"), PaymentKind::Refund, at(Today.addDays(-1), 10), rs("0.3999")));
        const Result<QList<OrderBalance>> owed = OwedOrders::read(m_connection);
        KELMORA_VERIFY_OK(owed.outcome());
        QCOMPARE(owed.value().size(), 1);
        QCOMPARE(owed.value()[0].order.receiptNo, 2);
        QCOMPARE(owed.value()[0].paid, rs("0.2999"));
        QCOMPARE(owed.value()[0].balanceDue, std::optional<Amount>(rs("0.0001")));
        QVERIFY(owed.value()[0].hasPayments);
    }

    void withoutAnyRecordNothingIsOwed()
    {
        insertOrder(1, QStringLiteral("Before the day book"), "300", Today.addDays(-4));
        // With no record there is no first day to count from. The result is an empty list and not
        // an error, as owedReceipts() would end the run on one.
        QCOMPARE(owedReceipts(), QList<qint64>());
    }

    void theListPrintsWithItsTotal()
    {
        insertOrder(2002, QStringLiteral("Hamid"), "1450", Today.addDays(-4));
        insertOrder(2003, QStringLiteral("Sara"), "250.50", Today.addDays(-2));
        KELMORA_VERIFY_OK(records().takePayment(2002, rs("1000"), PaymentKind::Advance, at(Today.addDays(-4), 10), Amount()));
        // false leaves the balance due at the collection: 1450 - 1000 = 450. The last argument is
        // what had been paid until then.
        KELMORA_VERIFY_OK(records().markCollected(2002, at(Today.addDays(-3), 12), false, rs("1000")));
        KELMORA_VERIFY_OK(records().takePayment(2003, rs("50"), PaymentKind::Advance, at(Today.addDays(-2), 10), Amount()));
        frmOwed owed(Today);
        // The list is loaded before the print label is clicked, as the report is made from it.
        QVERIFY(owed.Load());
        QString printed;
        QString title;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            if (auto* window = qobject_cast<ReportWindow*>(&dialog)) {
                printed = window->document().text();
                title = window->windowTitle();
            }
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(owed.findChild<ActiveLabel*>(QStringLiteral("lblPrint")), Qt::LeftButton);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(title, QStringLiteral("Kelmora DB - What Customers Owe"));
        // The dates are the order's, 20 December, and its collection's, the 21st. The totals are
        // 450 + 200.50 = 650.50 due and 1000 + 50 = 1050.00 paid.
        for (const char* text : {"What Customers Owe", "2002", "Hamid", "12/20/2026", "12/21/2026", "450.00", "2003",
                                 "Sara", "200.50", "Total (2 orders)", "650.50", "1050.00"})
            QVERIFY2(printed.contains(QLatin1String(text)), qPrintable(QLatin1String(text) + QLatin1Char('\n') + printed));
        // The days since collection stand on the collected order's line only.
        const QStringList lines = printed.split(u'\n');
        for (const QString& line : lines) {
            // Collected on 21 December and printed for the 24th: 3 days. The bars around the
            // number keep it from matching a digit inside another value.
            if (line.contains(QLatin1String("Hamid")))
                QVERIFY2(line.contains(QLatin1String("| 3 |")), qPrintable(line));
        }
    }

    void aDatabaseFailureShowsTheErrorBox()
    {
        // The table is dropped after init() has installed it, so the connection is good and it is
        // the reading that fails.
        TestDatabase::exec(QStringLiteral("drop table payment"));
        frmOwed owed(Today);
        QVERIFY(!owed.Load());
        // Load() reports the failure itself, in one box, and returns false, so a caller has no
        // need to show another.
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        // The colon and line break part the box's opening words from the description below them.
        QVERIFY(m_recorder->texts()[0].contains(QLatin1String(":\r\n")));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OwedOrdersTest)

#include "tst_owedorders.moc"
