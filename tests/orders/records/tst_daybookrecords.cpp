// The day book's records: what an order owes and what was paid, the lists
// and takings of a day, and two counters acting on one order at once.

#include "connection.h"
#include "customerlookup.h"
#include "customerorders.h"
#include "daybook.h"
#include "daybookschema.h"
#include "settings.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <limits>
#include <thread>

namespace {
// A fixed day instead of the clock's, so offsets give the same dates on every run:
// Today.addDays(-35) is 19 November 2026.
const QDate Today(2026, 12, 24);

// Built without a time zone, so Qt takes it as local time. The tests at the edges of a day
// therefore mean local midnight.
QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));  // the counter's local time
}

// Reads decimal text rather than a double, so 0.1 or 299.7499 carries no binary rounding into a
// comparison. The result is unwrapped without a check, so the text must be a plain decimal number.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// Writes the row straight into the customer table, past DayBook, with ISO text for both dates. The
// price is a QVariant so that a test can store Null charges or exact decimal text. The phone is
// the same for every order made here.
void insertOrder(qint64 receipt, const QString& name, const QVariant& price, const QDate& ordered, const QDate& due)
{
    TestDatabase::insert(QStringLiteral("customer"), {{"receipt_no", receipt},
                                                      {"cust_name", name},
                                                      {"phone", "0300 1234567"},
                                                      {"order_date", ordered.toString(Qt::ISODate)},
                                                      {"deliv_date", due.toString(Qt::ISODate)},
                                                      {"price", price}});
}
}  // namespace

// Each test starts on a recreated database with the day book's tables installed, puts its orders
// in through TestDatabase, then acts and reads back through DayBook on m_connection. The last
// amount handed to takePayment and markCollected is what the operator believes is paid so far, so
// a test that takes several payments must pass the current sum each time or the call is refused.
class DayBookRecordsTest : public QObject {
    Q_OBJECT

private:
    // Open from init to cleanup. A test that recreates the database itself closes it first and
    // opens it again afterwards.
    Connection m_connection;

    // A new DayBook for each call, so what a test reads back cannot come from something an earlier
    // DayBook object remembered.
    DayBook book() { return DayBook(m_connection); }

    OrderAccount account(qint64 receipt)
    {
        const Result<OrderAccount> found = book().account(receipt);
        // QVERIFY and QCOMPARE leave a function with a plain return, which one that returns a
        // value cannot use. A failed read therefore ends the whole test program through qFatal.
        if (!found.ok())
            qFatal("%s", qPrintable(found.error().description));
        return found.value();
    }

    // Keeps the order of the list, so comparing the numbers checks the sorting as well as the
    // contents. Unwraps the list without a check, so it is for calls expected to succeed.
    static QList<qint64> receipts(const Result<QList<DayBookOrder>>& orders)
    {
        QList<qint64> numbers;
        for (const DayBookOrder& order : orders.value())
            numbers << order.receiptNo;
        return numbers;
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so rows never
    // see each other's orders. The connection closes before the database is recreated, and the
    // tables can only be installed once it is open again.
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
    }

    // Qt Test runs this after a failed test too.
    void cleanup() { m_connection.close(); }

    void shopWithoutTheTablesIsToldHowToAddThem()
    {
        // init has already installed the tables, so the database is recreated here and opened
        // without install.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        QCOMPARE(DayBookSchema::isInstalled(m_connection).value(), false);
        QCOMPARE(DayBookSchema::missingTables(m_connection).value(), DayBookSchema::tables());
        QVERIFY(DayBookSchema::howToAdd().contains(QLatin1String("kelmora-admin add-day-book")));
    }

    void addingToAShopMadeElsewhereChangesNoneOfItsTables()
    {
        m_connection.close();
        TestDatabase::recreate();
        // An unknown column stands first and no key is declared, so anything that reads by column
        // position or counts on the usual table definition would show up here.
        TestDatabase::replaceTable(QStringLiteral("customer"),
                                   QStringLiteral("extra TEXT, receipt_no INTEGER, cust_name TEXT, address TEXT, phone TEXT, "
                                                  "order_date DATE, deliv_date DATE, price NUMERIC(19,4)"));
        insertOrder(7, QStringLiteral("Zoë"), 250, Today, Today);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        // Flattens the column names, then all values, into one list. An added, renamed or moved
        // column or a changed value makes the lists differ; column types are not compared. Without
        // an order by, it relies on the table holding a single row.
        const auto shape = [this] {
            QSqlQuery query(m_connection.database());
            query.exec(QStringLiteral("select * from customer"));
            QStringList seen;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                seen << record.fieldName(i);
            while (query.next())
                for (int i = 0; i < record.count(); ++i)
                    seen << query.value(i).toString();
            return seen;
        };
        const QStringList before = shape();
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));  // a second time finds them there
        QCOMPARE(shape(), before);
        QCOMPARE(DayBookSchema::isInstalled(m_connection).value(), true);
        // The day book must also work on such a table: charges of 250 with no payments leave 250
        // due.
        QCOMPARE(account(7).balanceDue, std::optional<Amount>(rs("250")));
    }

    void paymentsLowerTheBalanceAndRefundsRaiseIt()
    {
        insertOrder(1, QStringLiteral("Ali"), 400, Today, Today);
        QCOMPARE(account(1).balanceDue, std::optional<Amount>(rs("400")));
        KELMORA_VERIFY_OK(book().takePayment(1, rs("100.25"), PaymentKind::Advance, at(Today, 9), Amount()));
        QCOMPARE(account(1).paid, rs("100.25"));
        QCOMPARE(account(1).balanceDue, std::optional<Amount>(rs("299.75")));
        // The refund is given as a positive amount and its kind turns it round: 100.25 - 50 leaves
        // 50.25 paid, and 400 - 50.25 leaves 349.75 due.
        KELMORA_VERIFY_OK(book().takePayment(1, rs("50"), PaymentKind::Refund, at(Today, 10), rs("100.25")));
        QCOMPARE(account(1).balanceDue, std::optional<Amount>(rs("349.75")));

        // The sum seen, 50.25, is the true one, so the refusal must come from refunding 60 out of
        // 50.25 and not from a stale figure.
        const Outcome tooMuch = book().takePayment(1, rs("60"), PaymentKind::Refund, at(Today, 11), rs("50.25"));
        QVERIFY(!tooMuch.ok());
        QVERIFY2(tooMuch.error().description.contains(QLatin1String("more than")), qPrintable(tooMuch.error().description));
        QVERIFY(!book().takePayment(1, Amount(), PaymentKind::Advance, at(Today, 11), rs("50.25")).ok());
        // Neither the refund that was too large nor the payment of nothing may leave a row behind:
        // only the advance and the first refund are stored.
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 2);
    }

    // What an order owes reads the same from its account and from the
    // lists, which read many orders' payments at once.
    void accountAndListsOweAlike_data()
    {
        // A QVariant so that one row can carry a number, another exact text and another Null.
        QTest::addColumn<QVariant>("charges");
        QTest::addColumn<QStringList>("payments");  // kind and amount, in the order taken
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("due");  // empty: none
        QTest::newRow("nothing paid") << QVariant(400) << QStringList{} << "0" << "400";
        QTest::newRow("refund after an advance") << QVariant(400) << QStringList{"advance 150", "refund 50"} << "100"
                                                 << "300";
        // Overpaying is allowed and shows as a negative balance, 400 - 450 = -50; it is not cut
        // off at zero.
        QTest::newRow("paid more than the charges") << QVariant(400) << QStringList{"advance 450"} << "450" << "-50";
        // With doubles, 0.1 + 0.1 + 0.1 is not exactly 0.3 and a tiny balance would remain. The
        // charges are text for the same reason.
        QTest::newRow("tenths add up exactly") << QVariant(QStringLiteral("0.3"))
                                               << QStringList{"advance 0.1", "advance 0.1", "balance 0.1"} << "0.3"
                                               << "0";
        // Without charges there is no balance to state, but the 100 paid still counts.
        QTest::newRow("charges Null") << QVariant(QMetaType(QMetaType::QString)) << QStringList{"advance 100"} << "100"
                                      << "";
    }

    void accountAndListsOweAlike()
    {
        QFETCH(QVariant, charges);
        QFETCH(QStringList, payments);
        QFETCH(QString, paid);
        QFETCH(QString, due);
        insertOrder(1, QStringLiteral("Ali"), charges, Today, Today);
        for (const QString& payment : payments) {
            // The first word picks the kind; whatever is neither advance nor balance becomes a
            // refund, so a misspelt word in a row would be taken as one.
            const PaymentKind kind = payment.startsWith(QLatin1String("advance")) ? PaymentKind::Advance
                                     : payment.startsWith(QLatin1String("balance")) ? PaymentKind::Balance
                                                                                     : PaymentKind::Refund;
            // section from field 1 drops the kind: "advance 0.1" gives "0.1". The sum paid is read
            // afresh before each payment because the next call must state it.
            KELMORA_VERIFY_OK(book().takePayment(1, rs(qPrintable(payment.section(u' ', 1))), kind, at(Today, 9),
                                                 account(1).paid));
        }
        const std::optional<Amount> expectedDue = due.isEmpty() ? std::nullopt : std::optional<Amount>(rs(qPrintable(due)));
        QCOMPARE(account(1).paid, rs(qPrintable(paid)));
        QCOMPARE(account(1).balanceDue, expectedDue);
        // The order comes from the account, but paid and due are worked out again by balancesOf,
        // which is the path compared here.
        const Result<QList<OrderBalance>> listed = book().balancesOf({account(1).order});
        KELMORA_VERIFY_OK(listed);
        QCOMPARE(listed.value().first().paid, rs(qPrintable(paid)));
        QCOMPARE(listed.value().first().balanceDue, expectedDue);
    }

    // A balance outside the range of amounts is an error, not a wrapped figure.
    void balanceBeyondTheRangeOfAmountsIsAnError()
    {
        // One unit below the lowest qint64 would wrap round to the highest, turning a huge debt
        // the other way into a huge amount owed. Nothing is stored; the sum is worked out from
        // values alone.
        const Amount lowest = Amount::fromUnits(std::numeric_limits<qint64>::min());
        const Payment advance{0, 1, at(Today, 9), Amount::fromUnits(1), PaymentKind::Advance, false, QString()};
        const Result<PaidAndDue> owed = PaidAndDue::of(lowest, {advance});
        QVERIFY(!owed.ok());
        QCOMPARE(owed.error().number, ErrorNumber::Overflow);
        // The same payment with no charges needs no subtraction from them, so it must succeed.
        KELMORA_VERIFY_OK(PaidAndDue::of(std::nullopt, {advance}));
    }

    void collectingTakesTheBalanceOrLeavesItDue_data()
    {
        QTest::addColumn<bool>("takeBalance");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("due");
        // Of 400 charged, 150 is paid beforehand. Taking the balance adds the other 250; otherwise
        // 250 stays due although the order is collected.
        QTest::newRow("balance taken") << true << "400" << "0";
        QTest::newRow("collected with money due") << false << "150" << "250";
    }

    void collectingTakesTheBalanceOrLeavesItDue()
    {
        QFETCH(bool, takeBalance);
        QFETCH(QString, paid);
        QFETCH(QString, due);
        insertOrder(1, QStringLiteral("Ali"), 400, Today, Today);
        KELMORA_VERIFY_OK(book().takePayment(1, rs("150"), PaymentKind::Advance, at(Today, 9), Amount()));
        KELMORA_VERIFY_OK(book().markCollected(1, at(Today, 17), takeBalance, rs("150")));
        QCOMPARE(account(1).paid.toText(), paid);
        QCOMPARE(account(1).balanceDue->toText(), due);
        QVERIFY(account(1).order.collectedAt.has_value());

        // Passes the sum now paid, so that only the earlier collection can be the reason for the
        // refusal.
        const Outcome again = book().markCollected(1, at(Today, 18), true, account(1).paid);
        QVERIFY(!again.ok());
        QVERIFY(again.error().description.contains(QLatin1String("collected already")));
    }

    void aDeletedOrdersPaymentsStayInTheTakings()
    {
        insertOrder(1, QStringLiteral("Ali"), 400, Today, Today);
        KELMORA_VERIFY_OK(book().takePayment(1, rs("100"), PaymentKind::Advance, at(Today, 9), Amount()));
        // Deletes the row directly, as another program on the same database might, leaving the
        // payment without its order.
        TestDatabase::exec(QStringLiteral("delete from customer where receipt_no = 1"));
        const Result<Takings> takings = book().takingsOn(Today);
        KELMORA_VERIFY_OK(takings);
        QCOMPARE(takings.value().total, rs("100"));
        QCOMPARE(takings.value().payments.size(), 1);
        QVERIFY(takings.value().payments.first().orderDeleted);
        // The 100 given matches what is still stored for the receipt, so it is the missing order
        // that must refuse the payment.
        QVERIFY(!book().takePayment(1, rs("5"), PaymentKind::Balance, at(Today, 10), rs("100")).ok());
    }

    void takingsOfADayAreItsPaymentsByKind()
    {
        insertOrder(1, QStringLiteral("Ali"), 1000, Today.addDays(-1), Today);
        // The times sit on both edges of the day: 0:00 and 23:59 of Today count, while 23:59 the
        // day before and 0:00 the day after do not.
        const QList<std::tuple<QDateTime, const char*, PaymentKind>> payments{
            {at(Today.addDays(-1), 23, 59), "1", PaymentKind::Advance},
            {at(Today, 0, 0), "20", PaymentKind::Advance},
            {at(Today, 12), "300", PaymentKind::Balance},
            {at(Today, 23, 59), "4.5", PaymentKind::Refund},
            {at(Today.addDays(1), 0, 0), "50000", PaymentKind::Advance},
        };
        // The sum the next call has to state. It runs 0, 1, 21, 321 and 316.5, across all days,
        // while the takings cover one day only.
        Amount paid;
        for (const auto& [when, amount, kind] : payments) {
            if (kind == PaymentKind::Advance && rs(amount) > rs("100"))
                TestDatabase::exec(QStringLiteral("update customer set price = 100000 where receipt_no = 1"));
            KELMORA_VERIFY_OK(book().takePayment(1, rs(amount), kind, when, paid));
            paid = account(1).paid;
        }
        const Result<Takings> takings = book().takingsOn(Today);
        KELMORA_VERIFY_OK(takings);
        QCOMPARE(takings.value().advance, rs("20"));
        QCOMPARE(takings.value().balance, rs("300"));
        QCOMPARE(takings.value().refund, rs("4.5"));
        // Refunds are taken off: 20 + 300 - 4.5 = 315.5.
        QCOMPARE(takings.value().total, rs("315.5"));
        QCOMPARE(takings.value().payments.size(), 3);
    }

    void listsOfADay()
    {
        insertOrder(1, QStringLiteral("due, waiting"), 100, Today.addDays(-3), Today);
        insertOrder(2, QStringLiteral("due, collected"), 100, Today.addDays(-3), Today);
        insertOrder(3, QStringLiteral("taken today"), 100, Today, Today.addDays(4));
        insertOrder(4, QStringLiteral("ready long ago"), 100, Today.addDays(-40), Today.addDays(-35));
        insertOrder(5, QStringLiteral("ready yesterday"), 100, Today.addDays(-2), Today.addDays(-1));
        // Order 5 is marked before order 4, so the list expected below, 4 then 5, cannot simply be
        // the order of marking.
        KELMORA_VERIFY_OK(book().markReady(5, Today.addDays(-1)));
        KELMORA_VERIFY_OK(book().markReady(4, Today.addDays(-35)));
        KELMORA_VERIFY_OK(book().markReady(2, Today));
        KELMORA_VERIFY_OK(book().markCollected(2, at(Today, 15), true, Amount()));

        // Order 2 is due the same day but already collected, so it drops out here and from the
        // ready list, and appears under collectedOn instead.
        QCOMPARE(receipts(book().dueOn(Today)), (QList<qint64>{1}));
        QCOMPARE(receipts(book().readyNotCollected()), (QList<qint64>{4, 5}));
        QCOMPARE(receipts(book().takenOn(Today)), (QList<qint64>{3}));
        QCOMPARE(receipts(book().collectedOn(Today)), (QList<qint64>{2}));
        QCOMPARE(receipts(book().collectedOn(Today.addDays(1))), QList<qint64>());
        QCOMPARE(book().readyNotCollected().value().first().readyOn, std::optional<QDate>(Today.addDays(-35)));
    }

    // The ready orders with what was paid for each read the same in one
    // statement as order by order: decimals, refunds, an order without
    // payments and one deleted since it was paid for.
    void readyOrdersWithTheirBalances()
    {
        insertOrder(1, QStringLiteral("paid in part"), 400, Today.addDays(-5), Today.addDays(-1));
        insertOrder(2, QStringLiteral("refunded"), 300, Today.addDays(-6), Today.addDays(-2));
        insertOrder(3, QStringLiteral("nothing paid"), 100, Today.addDays(-3), Today);
        insertOrder(4, QStringLiteral("deleted"), 200, Today.addDays(-7), Today.addDays(-3));
        insertOrder(5, QStringLiteral("collected"), 100, Today.addDays(-7), Today.addDays(-3));
        KELMORA_VERIFY_OK(book().takePayment(1, rs("100.25"), PaymentKind::Advance, at(Today.addDays(-5), 9), Amount()));
        KELMORA_VERIFY_OK(book().takePayment(1, rs("0.0001"), PaymentKind::Balance, at(Today, 9), rs("100.25")));
        KELMORA_VERIFY_OK(book().takePayment(2, rs("300"), PaymentKind::Advance, at(Today.addDays(-6), 9), Amount()));
        KELMORA_VERIFY_OK(book().takePayment(2, rs("50.5"), PaymentKind::Refund, at(Today, 10), rs("300")));
        KELMORA_VERIFY_OK(book().takePayment(4, rs("20"), PaymentKind::Advance, at(Today.addDays(-7), 9), Amount()));
        // A higher receipt number is ready earlier, so the list expected runs 4, 3, 2, 1. Order 5
        // leaves it by being collected just below.
        for (qint64 receipt : {1, 2, 3, 4, 5})
            KELMORA_VERIFY_OK(book().markReady(receipt, Today.addDays(-qint64(receipt))));
        KELMORA_VERIFY_OK(book().markCollected(5, at(Today, 15), true, Amount()));
        // Deleted only after it was marked ready. It must stay in the list, flagged as deleted,
        // which is why four orders are expected.
        TestDatabase::exec(QStringLiteral("delete from customer where receipt_no = 4"));

        const Result<QList<DayBookOrder>> ready = book().readyNotCollected();
        KELMORA_VERIFY_OK(ready);
        const Result<QList<OrderBalance>> oneByOne = book().balancesOf(ready.value());
        KELMORA_VERIFY_OK(oneByOne);
        const Result<QList<OrderBalance>> together = book().readyWaiting();
        KELMORA_VERIFY_OK(together);
        QCOMPARE(together.value().size(), 4);
        QCOMPARE(together.value().size(), oneByOne.value().size());
        // Inside this loop the index hides the helper function at().
        for (qsizetype at = 0; at < together.value().size(); ++at) {
            const OrderBalance& read = together.value().at(at);
            const OrderBalance& expected = oneByOne.value().at(at);
            QCOMPARE(read.order.receiptNo, expected.order.receiptNo);
            QCOMPARE(read.order.deleted, expected.order.deleted);
            QCOMPARE(read.order.readyOn, expected.order.readyOn);
            QCOMPARE(read.order.charges, expected.order.charges);
            QCOMPARE(read.paid, expected.paid);
            QCOMPARE(read.hasPayments, expected.hasPayments);
            QCOMPARE(read.balanceDue, expected.balanceDue);
        }
        QCOMPARE(together.value().first().order.receiptNo, 4);
        // Position 2 is receipt 2, 300 - 50.5 = 249.5 paid. Position 3 is receipt 1, 400 - 100.25
        // - 0.0001 = 299.7499 due.
        QCOMPARE(together.value().at(2).paid, rs("249.5"));
        QCOMPARE(together.value().at(3).balanceDue, std::optional<Amount>(rs("299.7499")));
    }

    void whatTheOperatorSawChangedMeanwhileIsRefused()
    {
        insertOrder(1, QStringLiteral("Ali"), 400, Today, Today);
        KELMORA_VERIFY_OK(book().takePayment(1, rs("100"), PaymentKind::Advance, at(Today, 9), Amount()));
        // A second counter decided on the order while it showed nothing paid.
        const Outcome stale = book().takePayment(1, rs("100"), PaymentKind::Advance, at(Today, 9), Amount());
        QCOMPARE(stale.error().number, ErrorNumber::RowChangedByOtherUser);
        // Collecting makes the same check of the sum seen. Had it gone through with the balance
        // taken, a second payment would be counted below.
        QVERIFY(!book().markCollected(1, at(Today, 10), true, Amount()).ok());
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 1);
    }

    void returningCustomerIsFoundByTheBeginningOfThePhone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // An empty beginning would fit every phone, so it must offer nobody.
        QTest::newRow("nothing typed") << "" << QStringList();
        QTest::newRow("the start of two phones") << "0300" << QStringList{"Ali|0300 111", "Sara|0300 222"};
        QTest::newRow("one phone") << "0300 2" << QStringList{"Sara|0300 222"};
        QTest::newRow("the middle of a phone") << "111" << QStringList();
        QTest::newRow("pattern characters taken literally") << "+92*" << QStringList{"Zoë|+92*5"};
        // In a LIKE pattern an underscore stands for any one character, so unescaped it would also
        // find Nobody's "4x1". An unescaped percent sign in the next row would find everyone.
        QTest::newRow("underscore taken literally") << "4_" << QStringList{"Öz|4_1"};
        QTest::newRow("percent taken literally") << "%" << QStringList();
    }

    void returningCustomerIsFoundByTheBeginningOfThePhone()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        int receipt = 0;
        // Ali has two orders with the same name and phone, 3 and 9 days old, and must be offered
        // once.
        for (const auto& [name, phone, day] : QList<std::tuple<QString, QString, int>>{
                 {"Ali", "0300 111", 3}, {"Ali", "0300 111", 9}, {"Sara", "0300 222", 1}, {"Zoë", "+92*5", 2},
                 {"Öz", "4_1", 4}, {"Nobody", "4x1", 4}}) {
            TestDatabase::insert(QStringLiteral("customer"), {{"receipt_no", ++receipt}, {"cust_name", name},
                                                              {"address", name + QStringLiteral(" Street")},
                                                              {"phone", phone},
                                                              {"order_date", Today.addDays(-day).toString(Qt::ISODate)}});
        }
        const Result<QList<KnownCustomer>> found = CustomerLookup::byPhoneBeginning(m_connection, typed);
        KELMORA_VERIFY_OK(found);
        QStringList seen;
        for (const KnownCustomer& customer : found.value())
            seen << customer.name + QLatin1Char('|') + customer.phone;
        QCOMPARE(seen, offered);
        if (!found.value().isEmpty() && found.value().first().name == QLatin1String("Ali")) {
            // Of the two orders, the later one, 3 days back, gives the date.
            QCOMPARE(found.value().first().lastOrderDate, Today.addDays(-3));
            QCOMPARE(found.value().first().address, QStringLiteral("Ali Street"));
        }
    }

    // More orders than one statement takes: every balance its own, in the
    // order asked, a receipt without an order left out.
    void balancesOfManyOrdersAtOnce()
    {
        const int orders = 450;
        QList<qint64> asked;
        // Stored and asked from 450 down to 1, so results that came back in ascending order would
        // fail the check of the first receipt.
        for (int receipt = orders; receipt >= 1; --receipt) {
            TestDatabase::insert(QStringLiteral("customer"), {{"receipt_no", receipt},
                                                              {"cust_name", QStringLiteral("Customer %1").arg(receipt)},
                                                              {"phone", receipt <= 210 ? "0300" : "0400"},
                                                              {"order_date", Today.toString(Qt::ISODate)},
                                                              {"price", QStringLiteral("%1.25").arg(receipt)}});
            asked << receipt;
        }
        // No order has this number. It must be skipped without an error and without shifting the
        // others.
        asked.insert(100, 99999);
        for (int receipt : {1, 200, 201, 449})
            KELMORA_VERIFY_OK(book().takePayment(receipt, rs("0.25"), PaymentKind::Advance, at(Today, 9), Amount()));
        const Result<QList<DayBookOrder>> found = book().ordersByReceipt(asked);
        KELMORA_VERIFY_OK(found);
        QCOMPARE(found.value().size(), orders);
        QCOMPARE(found.value().first().receiptNo, orders);
        const Result<QList<OrderBalance>> balances = book().balancesOf(found.value());
        KELMORA_VERIFY_OK(balances);
        for (const OrderBalance& balance : balances.value()) {
            const qint64 receipt = balance.order.receiptNo;
            const bool paid = QList<qint64>{1, 200, 201, 449}.contains(receipt);
            QCOMPARE(balance.hasPayments, paid);
            // Charges are the receipt number and 0.25, so a payment of 0.25 leaves the bare
            // number: 449.25 - 0.25 reads "449", while unpaid 450 reads "450.25". A balance given
            // to the wrong order would therefore show.
            QCOMPARE(balance.balanceDue->toText(), paid ? QString::number(receipt) : QStringLiteral("%1.25").arg(receipt));
        }

        // A customer's orders, the newest first, at most so many of them.
        const Result<FoundOrders> byPhone = CustomerOrders::byPhoneBeginning(m_connection, QStringLiteral("0300"));
        KELMORA_VERIFY_OK(byPhone);
        QCOMPARE(byPhone.value().orders.size(), CustomerOrders::MostListed);
        QVERIFY(byPhone.value().more);
        // All orders have the same date, so the highest receipt number among the 210 with this
        // phone counts as the newest.
        QCOMPARE(byPhone.value().orders.first().order.receiptNo, 210);
        // The small c also checks that case does not matter.
        const Result<FoundOrders> byName = CustomerOrders::byName(m_connection, QStringLiteral("customer 44"));
        KELMORA_VERIFY_OK(byName);
        QCOMPARE(byName.value().orders.size(), 11);  // 449 down to 440, and 44
        QVERIFY(!byName.value().more);
        QCOMPARE(byName.value().orders.first().paid, rs("0.25"));
    }

    void twoCountersPayingTheSameOrderAtOnceStoreOnePayment()
    {
        insertOrder(1, QStringLiteral("Ali"), 400, Today, Today);
        std::atomic<int> ready{0};
        std::atomic<int> stored{0};
        std::atomic<int> refusedChanged{0};
        // Runs on two threads and captures the counters by reference, so both threads must be
        // joined before the test reads them or returns.
        const auto counter = [&] {
            // A Qt database connection may only be used in the thread that made it, so each
            // counter opens its own and m_connection is left alone.
            Connection own;
            if (!own.open(AppSettings::connection()).ok())
                return;
            ++ready;
            // Holds the first thread until the second has its connection open, so that the two
            // payments really compete.
            while (ready < 2)
                std::this_thread::yield();
            // Both state that nothing is paid yet. Whichever stores first makes the sum 400, so
            // the other's claim no longer holds and it gets RowChangedByOtherUser.
            const Outcome paid = DayBook(own).takePayment(1, rs("400"), PaymentKind::Balance, at(Today, 12), Amount());
            if (paid.ok())
                ++stored;
            else if (paid.error().number == ErrorNumber::RowChangedByOtherUser)
                ++refusedChanged;
        };
        std::thread first(counter);
        std::thread second(counter);
        first.join();
        second.join();
        // Checked here and not in the threads, since a failed QCOMPARE there would only leave the
        // lambda.
        QCOMPARE(stored.load(), 1);
        QCOMPARE(refusedChanged.load(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 1);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(DayBookRecordsTest)
#include "tst_daybookrecords.moc"
