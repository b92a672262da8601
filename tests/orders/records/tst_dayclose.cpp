// How each payment was made, the day's takings by method, and the close of
// the day: what it expects, what a payment after it counts to, and two
// counters closing one day at once.

#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "dayclose.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

namespace {
// Pays amounts into a freshly made database through DayBook and checks what DayClose makes of
// them. init() leaves one order, receipt 1 at 5000, which the payments are made on. pay() writes
// payments in turn; the tests then read them back as takings by method, as the figures of a day
// still open, or as a stored close. A close fixes its day, so whether a payment is made before or
// after it decides which day the payment counts to.
const QDate Monday(2027, 1, 4);

QDateTime at(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 0));
}

// Unwraps the parsed result without asking whether it is good, so it is for texts that are plain
// decimal numbers, as the test rows hold them.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

void insertOrder(qint64 receipt, int price)
{
    TestDatabase::insert(QStringLiteral("customer"), {{"receipt_no", receipt},
                                                      {"cust_name", QStringLiteral("Ali")},
                                                      {"order_date", Monday.toString(Qt::ISODate)},
                                                      {"deliv_date", Monday.toString(Qt::ISODate)},
                                                      {"price", price}});
}

// Keeps the order the totals come in, so the expected texts pin the order of the methods too: cash
// stands first in "cash 5, card 100, mobile wallet 40, cheque 10" though it was paid last.
QString methodsOf(const QList<MethodTotal>& totals)
{
    QStringList shown;
    for (const MethodTotal& total : totals)
        shown << total.method + QLatin1Char(' ') + total.total.toText();
    return shown.join(QStringLiteral(", "));
}

class DayCloseTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    // Made anew for each call, so nothing held by one DayBook object carries over to the next; the
    // tests see what went through the connection.
    DayBook book() { return DayBook(m_connection); }

    // "advance 100 cash" for each payment, on receipt 1, paid in turn.
    void pay(const QStringList& payments, const QDate& day)
    {
        // What was paid before the payment at hand, which takePayment() is to be told. For 300 in,
        // 120 refunded and 20 in, the three calls are given 0, 300 and 180.
        Amount paid;
        // One payment an hour from 9:00 on, so their order in time is the order of the list. There
        // is room for fifteen on one day, the last at 23:00; QTime(24, 0) is not a valid time.
        int hour = 9;
        for (const QString& payment : payments) {
            const QStringList parts = payment.split(QLatin1Char(' '));
            // Any first word other than "refund" and "balance" makes an advance.
            const PaymentKind kind = parts[0] == QLatin1String("refund")    ? PaymentKind::Refund
                                     : parts[0] == QLatin1String("balance") ? PaymentKind::Balance
                                                                            : PaymentKind::Advance;
            const Amount amount = rs(qPrintable(parts[1]));
            // The method is all that follows the amount, joined again with blanks, since "balance
            // 40 mobile wallet" splits into four parts.
            KELMORA_VERIFY_OK(book().takePayment(1, amount, kind, at(day, hour++), paid, parts.mid(2).join(QLatin1Char(' '))));
            // The amount of a refund is written without a sign, so its kind decides that it lowers
            // the sum.
            paid = kind == PaymentKind::Refund ? paid.minus(amount).value() : paid.plus(amount).value();
        }
    }

private slots:
    void init()
    {
        // Closed before the database under it is made again, as the member lives on from one test
        // to the next.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        // Needs the tables that install() has just made. It adds a fourth method to cash, card and
        // mobile wallet, which the refusal of "gold" below lists last.
        TestDatabase::exec(QStringLiteral("insert into payment_method (name) values ('cheque')"));
        insertOrder(1, 5000);
    }

    void cleanup() { m_connection.close(); }

    // The last column is the cash the drawer should hold, not the day's total: of the 155 taken in
    // "each method" only the 5 in cash count. Refunds are taken off the method they were paid back
    // by, so 300 less 100 on the card leaves "card 200" and expects no cash at all.
    void takingsShowEachMethod_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("byMethod");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cash only") << QStringList{"advance 100 cash", "balance 50.5 cash"} << "cash 150.5" << "150.5";
        QTest::newRow("each method") << QStringList{"advance 100 card", "balance 40 mobile wallet", "balance 10 cheque", "balance 5 cash"}
                                     << "cash 5, card 100, mobile wallet 40, cheque 10" << "5";
        QTest::newRow("a cash refund") << QStringList{"advance 300 cash", "refund 120 cash", "balance 20 card"}
                                       << "cash 180, card 20" << "180";
        QTest::newRow("a card refund") << QStringList{"advance 300 card", "refund 100 card"} << "card 200" << "0";
    }

    void takingsShowEachMethod()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, byMethod);
        QFETCH(QString, expected);
        pay(payments, Monday);
        // The same payments are read two ways, as the day book's takings and as the figures for a
        // close, without closing the day.
        const Result<Takings> takings = book().takingsOn(Monday);
        KELMORA_VERIFY_OK(takings);
        QCOMPARE(methodsOf(takings.value().byMethod), byMethod);
        const Result<CloseFigures> figures = DayClose(m_connection).figures(Monday);
        KELMORA_VERIFY_OK(figures);
        QCOMPARE(figures.value().expected, rs(qPrintable(expected)));
    }

    void methodTheShopDoesNotTakeIsRefused()
    {
        const Outcome refused = book().takePayment(1, rs("10"), PaymentKind::Advance, at(Monday, 9), Amount(), QStringLiteral("gold"));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().description,
                 QStringLiteral("\"gold\" is not a way of paying this shop takes: cash, card, mobile wallet, cheque."));
        // The refusal must also leave nothing behind: no payment is stored under another method
        // instead.
        QCOMPARE(book().takingsOn(Monday).value().payments.size(), 0);
    }

    void paymentWithoutAMethodIsCash()
    {
        // The method is left out of the call here, so the default argument is what is tested.
        KELMORA_VERIFY_OK(book().takePayment(1, rs("10"), PaymentKind::Advance, at(Monday, 9), Amount()));
        QCOMPARE(book().takingsOn(Monday).value().payments.value(0).method, QStringLiteral("cash"));
    }

    // The difference is the cash counted less the cash expected, negative when money is missing.
    // The payments leave 300 - 120 = 180 in cash, the 20 by card staying out of it, so 170.5
    // counted is -9.5 and 200 counted is 20.
    void closeStoresTheDayAndCarriesTheCountedCash_data()
    {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("difference");
        QTest::newRow("as expected") << "180" << "0";
        QTest::newRow("short") << "170.5" << "-9.5";
        QTest::newRow("over") << "200" << "20";
    }

    void closeStoresTheDayAndCarriesTheCountedCash()
    {
        QFETCH(QString, counted);
        QFETCH(QString, difference);
        pay({"advance 300 cash", "refund 120 cash", "balance 20 card"}, Monday);
        const Result<StoredClose> closed = DayClose(m_connection).close(Monday, rs(qPrintable(counted)), at(Monday, 19));
        KELMORA_VERIFY_OK(closed);
        // Read back from the database rather than taken from what close() returned, so the checks
        // below are on what was stored.
        const Result<std::optional<StoredClose>> stored = DayClose(m_connection).closeOf(Monday);
        KELMORA_VERIFY_OK(stored);
        QVERIFY(stored.value().has_value());
        QCOMPARE(stored.value()->figures.expected, rs("180"));
        QCOMPARE(stored.value()->counted, rs(qPrintable(counted)));
        QCOMPARE(stored.value()->difference().value(), rs(qPrintable(difference)));
        QCOMPARE(methodsOf(stored.value()->figures.byMethod), QStringLiteral("cash 180, card 20"));
        // QDateTime compares moments, so this holds whatever zone the stored time is read back in.
        QCOMPARE(stored.value()->closedAt, at(Monday, 19).toUTC());
        // The next day opens with the cash counted.
        QCOMPARE(DayClose(m_connection).figures(Monday.addDays(1)).value().openingFloat, rs(qPrintable(counted)));
    }

    void paymentAfterTheCloseCountsToTheNextDay()
    {
        pay({"advance 100 cash"}, Monday);
        KELMORA_VERIFY_OK(DayClose(m_connection).close(Monday, rs("100"), at(Monday, 18)));
        // Made on Monday by the clock, at 20:00, but two hours after the close. Monday must stay
        // at the 100 it was closed with, and the 25 go to Tuesday.
        KELMORA_VERIFY_OK(book().takePayment(1, rs("25"), PaymentKind::Balance, at(Monday, 20), rs("100"), QStringLiteral("card")));
        QCOMPARE(book().takingsOn(Monday).value().total, rs("100"));
        const Takings tuesday = book().takingsOn(Monday.addDays(1)).value();
        QCOMPARE(tuesday.total, rs("25"));
        QCOMPARE(methodsOf(tuesday.byMethod), QStringLiteral("card 25"));
        // The stored close is read again after the late payment, to show that it kept its own
        // figures.
        QCOMPARE(methodsOf(DayClose(m_connection).closeOf(Monday).value()->figures.byMethod), QStringLiteral("cash 100"));
    }

    void secondCloseOfOneDayIsRefused()
    {
        pay({"advance 100 cash"}, Monday);
        // A second connection to the same database stands for the other counter. The first close
        // wins: the 90 counted there must not replace the stored 100.
        Connection other;
        KELMORA_VERIFY_OK(other.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayClose(m_connection).close(Monday, rs("100"), at(Monday, 18)));
        const Result<StoredClose> again = DayClose(other).close(Monday, rs("90"), at(Monday, 18));
        QVERIFY(!again.ok());
        // Only the beginning is compared; what follows from the time on is left open.
        QVERIFY2(again.error().description.startsWith(QStringLiteral("The day 01/04/2027 was closed already, at ")),
                 qPrintable(again.error().description));
        QCOMPARE(DayClose(m_connection).closeOf(Monday).value()->counted, rs("100"));
    }
};
}  // namespace

KELMORA_TEST_MAIN_EVERY_ENGINE(DayCloseTest)
#include "tst_dayclose.moc"
