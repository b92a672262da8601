// A deleted order on a shop's database made elsewhere, whose customer table
// would give the newest order's number again: the next order gets a number
// of its own, clean of the deleted order's payments and status; Delete says
// what was paid first; check says which tables would give numbers again.

#include "adminprocess.h"
#include "connection.h"
#include "customertable.h"
#include "daybook.h"
#include "daybookschema.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "receiptissued.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// One fixed moment for payments, ready dates and collections, so no result hangs on the clock of
// the machine.
const QDateTime Now(QDate(2026, 12, 24), QTime(15, 0));
// The bare question of Delete. When something was paid, a line that ends in a newline stands
// before it, so expected texts are built as that line plus Question.
const QString Question = QStringLiteral("Do U want to Delete this record ?");

// The result is unwrapped without a look at whether parsing worked, so the text must be a valid
// decimal such as "300" or "20.25".
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// The customer table as another tool makes it, its key declared so.
void makeCustomerTable(const QString& keyDeclaration, const QStringList& afterwards)
{
    // The columns come from the program's own list, so the table follows when a column is added
    // there. The key column takes the declaration under test whatever its kind; a kind that is not
    // amount, date or integer falls through to VARCHAR(255).
    QStringList columns;
    for (const ColumnSpec& column : CustomerTable::Columns) {
        const QString name = QLatin1String(column.name);
        columns << name + QLatin1Char(' ')
                       + (name == QLatin1String(CustomerTable::Key) ? keyDeclaration
                          : column.kind == ColumnKind::Amount       ? QStringLiteral("NUMERIC(19,4)")
                          : column.kind == ColumnKind::Date         ? QStringLiteral("DATE")
                          : column.kind == ColumnKind::Integer      ? QStringLiteral("INTEGER")
                                                                    : QStringLiteral("VARCHAR(255)"));
    }
    // The table is replaced before the further statements run, because they alter it and may
    // create functions that read it.
    TestDatabase::replaceTable(QStringLiteral("customer"), columns.join(QStringLiteral(", ")));
    for (const QString& statement : afterwards)
        TestDatabase::exec(statement);
}

// A default that numbers by the highest stored plus one; the function must
// find the table it reads.
const QStringList HighestPlusOne{
    QStringLiteral("CREATE OR REPLACE FUNCTION next_receipt_no() RETURNS INTEGER LANGUAGE sql AS "
                   "'SELECT coalesce(max(receipt_no), 0) + 1 FROM customer'"),
    QStringLiteral("ALTER TABLE customer ALTER COLUMN receipt_no SET DEFAULT next_receipt_no()"),
};
}  // namespace

// Each test builds a customer table of some kind, works on it through the order screen as an
// operator would, and then compares three views of the outcome: the messages caught by the
// recorder, the rows in the database and the accounts of the day book. The screen works on
// connections of its own making, while m_connection serves the test's direct calls to the day
// book.
class DeletedOrdersTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    // Gathers what the screen would show in message boxes. Messages pile up until clear(), so a
    // test that deletes and then adds has to clear in between.
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;

    // Makes a new DayBook at each call, so no state in the object passes from one step to the
    // next. m_connection must be open.
    DayBook book() { return DayBook(m_connection); }

    // What kelmora-admin add-day-book adds to a shop that records no version.
    void addDayBook()
    {
        // The day book's schema goes in first and the record of issued receipts second; every test
        // with a day book takes this same order.
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        KELMORA_VERIFY_OK(ReceiptIssued::install(m_connection));
    }

    // A shop whose customer table is made so, with the day book added.
    void makeShopWithDayBook(const QString& key, const QStringList& afterwards)
    {
        // The table has to be there before the day book is added to the shop. The connections are
        // renewed in between, so the installation runs on one opened after the table was replaced.
        makeCustomerTable(key, afterwards);
        TestDatabase::reconnect();
        m_connection.close();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        addDayBook();
    }

    // The order of that name; the numbering left to the table where it numbers.
    void insertOrder(const QString& name, const char* charges, std::optional<qint64> receipt)
    {
        // With no receipt given, receipt_no is left out of the map altogether rather than put in
        // as null, since a column's default applies when the column is not named.
        QVariantMap values{{"price", charges}};
        if (receipt)
            values.insert(QStringLiteral("receipt_no"), *receipt);
        OrderFixture::insertOrder(name, values);
    }

    // The name must belong to one order only. A null value turns into 0, which none of the tests
    // expects as a receipt number.
    qint64 receiptOf(const QString& name)
    {
        return TestDatabase::scalar(QStringLiteral("select receipt_no from customer where cust_name = ?"), {name})
            .toLongLong();
    }

    // The charges are set after fillValidOrder, so they replace whatever it put there. The
    // recorder must be empty on entry, as the check at the end takes any message, even one left
    // from an earlier delete, for a refusal of this order.
    void addOnScreen(const QString& name, const QString& charges)
    {
        click(QStringLiteral("lblAdd"));
        fillValidOrder(name);
        box(QStringLiteral("txtPrice"))->setText(charges);
        click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
    }

    // The answer has to be waiting before Delete is clicked, because the question comes up during
    // that click. The question stays in the recorder for the caller to compare or clear.
    void deleteLastOnScreen()
    {
        click(QStringLiteral("lblLast"));
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        click(QStringLiteral("lblDelete"));
    }

private slots:
    // Runs before every data row, not just once per test. The connection is closed first so that
    // it is not open on the database while that is made anew.
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    // Runs after a failed row too. The screen is closed while the recorder still exists, so a
    // message raised on closing still has somewhere to go.
    void cleanup()
    {
        close();
        m_recorder.reset();
        m_connection.close();
    }

    // numbersItself tells whether the table gives a receipt number when the insert names none.
    // Where it is false the test has to hand out 1 and 2 itself.
    void newOrderAfterTheNewestIsDeletedGetsANumberOfItsOwn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("afterwards");
        QTest::addColumn<bool>("numbersItself");
        // The ways a table can number differ by engine, so each engine gets rows in its own
        // syntax.
        if (TestDatabase::engine() == Engine::SQLite) {
            QTest::newRow("integer primary key") << "INTEGER PRIMARY KEY" << QStringList() << true;
            QTest::newRow("integer primary key with AUTOINCREMENT")
                << "INTEGER PRIMARY KEY AUTOINCREMENT" << QStringList() << true;
        } else {
            QTest::newRow("a default of the highest plus one") << "INTEGER PRIMARY KEY" << HighestPlusOne << true;
            QTest::newRow("no default") << "INTEGER PRIMARY KEY" << QStringList() << false;
            QTest::newRow("an identity column")
                << "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" << QStringList() << true;
        }
    }

    // Deletes the newest order twice, first one with payments and then one without, and expects
    // the numbers 3 and 4 although the highest number left in customer is 1 both times.
    void newOrderAfterTheNewestIsDeletedGetsANumberOfItsOwn()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, afterwards);
        QFETCH(bool, numbersItself);
        makeShopWithDayBook(key, afterwards);
        // Whether the table numbers or the test does, Ayesha gets 1 and Bilal 2. The check on
        // Bilal guards the literal 2 used from here on.
        insertOrder(QStringLiteral("Ayesha"), "150", numbersItself ? std::nullopt : std::optional<qint64>(1));
        insertOrder(QStringLiteral("Bilal"), "300", numbersItself ? std::nullopt : std::optional<qint64>(2));
        QCOMPARE(receiptOf(QStringLiteral("Bilal")), 2);
        // Receipt 2 is given a payment, a ready date and a collection: everything that a new order
        // would inherit if it were given that number. The closing Amount() is what was paid
        // before, here nothing.
        KELMORA_VERIFY_OK(book().takePayment(2, rs("300"), PaymentKind::Advance, Now, Amount()));
        KELMORA_VERIFY_OK(book().markReady(2, Now.date()));
        KELMORA_VERIFY_OK(book().markCollected(2, Now, false, rs("300")));

        open();
        deleteLastOnScreen();
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Rs.300 was paid on receipt 2.\n") + Question});
        m_recorder->clear();
        // The row is really gone, so the highest stored number is 1 and a count of highest plus
        // one would arrive at 2 again.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
        addOnScreen(QStringLiteral("Bilal New"), QStringLiteral("999"));

        QCOMPARE(receiptOf(QStringLiteral("Bilal New")), 3);
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), QStringLiteral("3"));
        // The account of receipt 3 must show a fresh order: the new name, nothing paid, the full
        // 999 due, and neither a ready date nor a collection.
        const Result<OrderAccount> fresh = book().account(3);
        KELMORA_VERIFY_OK(fresh.outcome());
        QVERIFY(!fresh.value().order.deleted);
        QCOMPARE(fresh.value().order.name, QStringLiteral("Bilal New"));
        QCOMPARE(fresh.value().paid, Amount());
        QCOMPARE(fresh.value().balanceDue, std::optional<Amount>(rs("999")));
        QCOMPARE(fresh.value().order.readyOn, std::nullopt);
        QVERIFY(!fresh.value().order.collectedAt);
        // Being marked ready is a step the new order still has before it, so the day book must
        // accept it.
        KELMORA_VERIFY_OK(book().markReady(3, Now.date()));

        // The deleted order keeps its own account.
        const Result<OrderAccount> deleted = book().account(2);
        // The account of receipt 2 can still be read though its row has left customer; it is
        // flagged as deleted and keeps its 300.
        KELMORA_VERIFY_OK(deleted.outcome());
        QVERIFY(deleted.value().order.deleted);
        QCOMPARE(deleted.value().paid, rs("300"));

        // A newest order without payments is not given again either.
        deleteLastOnScreen();
        // The last order is now receipt 3, on which nothing was paid, so the question comes
        // without a line before it.
        QCOMPARE(m_recorder->texts(), QStringList{Question});
        m_recorder->clear();
        addOnScreen(QStringLiteral("Chand"), QStringLiteral("40"));
        QCOMPARE(receiptOf(QStringLiteral("Chand")), 4);
        // The record of issued numbers has moved on with the screen's orders and stands at the
        // last one given.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select max(highest) from receipt_issued")).toLongLong(), 4);
    }

    // Two counters add orders at the same moment after the newest was
    // deleted: every order has a number of its own, none the deleted one's.
    void twoCountersAddingAtOnceNeverGiveANumberTwice_data() { newOrderAfterTheNewestIsDeletedGetsANumberOfItsOwn_data(); }

    // Runs two processes that add orders side by side, then compares the numbers they report with
    // those stored. Gaps are allowed: the checks ask for distinct numbers above 2, not for an
    // unbroken run.
    void twoCountersAddingAtOnceNeverGiveANumberTwice()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, afterwards);
        QFETCH(bool, numbersItself);
        constexpr int OrdersEach = 25;
        makeShopWithDayBook(key, afterwards);
        insertOrder(QStringLiteral("Ayesha"), "150", numbersItself ? std::nullopt : std::optional<qint64>(1));
        open();
        // Bilal is added on the screen rather than by the fixture, so his number 2 comes by the
        // same way as an operator's order, also where the table has no default.
        addOnScreen(QStringLiteral("Bilal"), QStringLiteral("300"));
        QCOMPARE(receiptOf(QStringLiteral("Bilal")), 2);
        deleteLastOnScreen();
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
        close();

        // Held by pointer because a QProcess can be neither copied nor moved. If a check fails and
        // leaves the test early, the destructors end the processes still running.
        std::vector<std::unique_ptr<QProcess>> counters;
        for (const char* prefix : {"first", "second"}) {
            auto counter = std::make_unique<QProcess>();
            // The counter program is looked for beside the test's own executable. Its arguments
            // are the number of orders to add and a prefix that differs between the two.
            counter->start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmora-test-counter"),
                           {QStringLiteral("add"), QString::number(OrdersEach), QLatin1String(prefix)});
            QVERIFY2(counter->waitForStarted(), qPrintable(counter->errorString()));
            counters.push_back(std::move(counter));
        }
        // Both counters must report ready before either is let go. One read may bring part of a
        // line, so reading is repeated until a whole line is there or the process has ended, in
        // which case the comparison fails.
        for (const auto& counter : counters) {
            while (!counter->canReadLine() && counter->state() == QProcess::Running)
                counter->waitForReadyRead(30000);
            QCOMPARE(counter->readLine().trimmed(), QByteArray("ready"));
        }
        // Releasing them together makes their adds overlap; otherwise the first could be done
        // before the second had even started.
        for (const auto& counter : counters)
            counter->write("go\n");
        // One set for both counters, so a number given twice is found whether it came from the
        // same counter or from the other.
        QSet<qint64> shown;
        for (const auto& counter : counters) {
            QVERIFY(counter->waitForFinished(120000));
            QVERIFY2(counter->exitStatus() == QProcess::NormalExit && counter->exitCode() == 0,
                     counter->readAllStandardError().constData());
            for (const QByteArray& line : counter->readAllStandardOutput().split('\n')) {
                // Output that ends in a newline leaves an empty last piece after the split.
                if (line.isEmpty())
                    continue;
                // The receipt number is the first word of the line. A word that is no number
                // becomes 0 and fails the next check, as do 1, Ayesha's number, and 2, the deleted
                // one.
                const qint64 receipt = line.split(' ').front().toLongLong();
                QVERIFY2(receipt > 2, line.constData());
                QVERIFY2(!shown.contains(receipt), line.constData());
                shown << receipt;
            }
        }
        QCOMPARE(shown.size(), 2 * OrdersEach);
        // The counters' own reports are not enough: the table must hold the same 50 distinct
        // numbers.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(distinct receipt_no) from customer where receipt_no > 2"))
                     .toLongLong(),
                 qint64(2 * OrdersEach));
        // After the rush the record of issued numbers must agree with the highest number stored,
        // whatever that is.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select max(highest) from receipt_issued")).toLongLong(),
                 TestDatabase::scalar(QStringLiteral("select max(receipt_no) from customer")).toLongLong());
    }

    // Without the program's table, numbers are as the engine gives them.
    void withoutTheDayBookTheEngineNumbersAsBefore()
    {
        // addDayBook is not called here. With only Ayesha's row left, either kind of table counts
        // 1 + 1 and gives Bilal's number 2 to the next order, which is what this test expects.
        makeCustomerTable(QStringLiteral("INTEGER PRIMARY KEY"),
                          TestDatabase::engine() == Engine::SQLite ? QStringList() : HighestPlusOne);
        TestDatabase::reconnect();
        insertOrder(QStringLiteral("Ayesha"), "150", std::nullopt);
        insertOrder(QStringLiteral("Bilal"), "300", std::nullopt);
        open();
        deleteLastOnScreen();
        QCOMPARE(m_recorder->texts(), QStringList{Question});
        m_recorder->clear();
        addOnScreen(QStringLiteral("Bilal New"), QStringLiteral("999"));
        QCOMPARE(receiptOf(QStringLiteral("Bilal New")), 2);
    }

    void deleteAsksWithWhatWasPaidFirst_data()
    {
        QTest::addColumn<bool>("dayBook");
        QTest::addColumn<QStringList>("payments");  // kind:amount
        QTest::addColumn<QString>("question");
        QTest::newRow("without the day book") << false << QStringList() << Question;
        QTest::newRow("nothing paid") << true << QStringList() << Question;
        QTest::newRow("an advance") << true << QStringList{"advance:60"} << "Rs.60 was paid on receipt 1.\n" + Question;
        // 100.5 + 20 - 20.25 = 100.25: the question names what is left with the shop, not the sum
        // of what was taken.
        QTest::newRow("advance and balance less a refund")
            << true << QStringList{"advance:100.5", "balance:20", "refund:20.25"}
            << "Rs.100.25 was paid on receipt 1.\n" + Question;
        // 60 - 60 = 0, and with nothing left of the payments the line about them is dropped.
        QTest::newRow("all given back") << true << QStringList{"advance:60", "refund:60"} << Question;
    }

    void deleteAsksWithWhatWasPaidFirst()
    {
        QFETCH(bool, dayBook);
        QFETCH(QStringList, payments);
        QFETCH(QString, question);
        if (dayBook)
            addDayBook();
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        // The running balance, handed to takePayment as what was paid so far. For the advance,
        // balance and refund row it is 0, then 100.5, then 120.5, and ends at 100.25.
        Amount paid;
        for (const QString& payment : payments) {
            const QStringList parts = payment.split(QLatin1Char(':'));
            // Any word other than advance or balance counts as a refund, so a misspelt kind in a
            // data row would go unnoticed here.
            const PaymentKind kind = parts[0] == QLatin1String("advance")   ? PaymentKind::Advance
                                     : parts[0] == QLatin1String("balance") ? PaymentKind::Balance
                                                                            : PaymentKind::Refund;
            const Amount amount = rs(parts[1].toLatin1().constData());
            KELMORA_VERIFY_OK(book().takePayment(1, amount, kind, Now, paid));
            paid = (kind == PaymentKind::Refund ? paid.minus(amount) : paid.plus(amount)).value();
        }
        open();
        // Answering No keeps the order, which the count of 1 at the end confirms.
        m_recorder->answerNext(MessageSeam::Answer::No);
        click(QStringLiteral("lblDelete"));
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& box = m_recorder->messages.first();
        QCOMPARE(box.text, question);
        QCOMPARE(int(box.buttons), int(MessageSeam::Buttons::YesNo));
        QCOMPARE(box.icon, MessageSeam::Icon::None);
        // With No as the default button, a hasty Enter does not delete.
        QCOMPARE(box.defaultButton, MessageSeam::Answer::No);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
    }

    void checkNamesACustomerTableThatGivesNumbersAgain_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("afterwards");
        QTest::addColumn<bool>("dayBook");
        QTest::addColumn<QString>("line");  // empty: none
        // The expected line is put together from three parts: what is wrong, how the table
        // numbers, and whether the day book already keeps the numbers apart or would do so once
        // added.
        const QString given = QStringLiteral("customer: the receipt numbers of deleted orders would be given again ");
        const QString kept = QStringLiteral("the program keeps them apart in receipt_issued");
        const QString added = QStringLiteral("kelmora-admin add-day-book adds receipt_issued, which keeps them apart");
        if (TestDatabase::engine() == Engine::SQLite) {
            const QString how = QStringLiteral("(receipt_no from the table's integer primary key); ");
            QTest::newRow("integer primary key") << "INTEGER PRIMARY KEY" << QStringList() << false << given + how + added;
            QTest::newRow("integer primary key, the day book added")
                << "INTEGER PRIMARY KEY" << QStringList() << true << given + how + kept;
            // AUTOINCREMENT does not give a deleted row's number again, so there is nothing to
            // tell even without the day book. The same holds for the identity column on the other
            // engine.
            QTest::newRow("AUTOINCREMENT") << "INTEGER PRIMARY KEY AUTOINCREMENT" << QStringList() << false << QString();
        } else {
            QTest::newRow("a default of the highest plus one")
                << "INTEGER PRIMARY KEY" << HighestPlusOne << true
                << given + QStringLiteral("(receipt_no from its default next_receipt_no()); ") + kept;
            QTest::newRow("an identity column")
                << "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" << QStringList() << false << QString();
        }
    }

    void checkNamesACustomerTableThatGivesNumbersAgain()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, afterwards);
        QFETCH(bool, dayBook);
        QFETCH(QString, line);
        makeCustomerTable(key, afterwards);
        if (dayBook)
            addDayBook();
        // The check runs as a program of its own, so the test closes its connection before
        // starting it.
        m_connection.close();
        TestDatabase::reconnect();
        const AdminRun run = runAdmin({QStringLiteral("check")});
        // Whatever else the check reports is left aside. Comparing the whole filtered list means
        // the line must come exactly once, or not at all where none is expected.
        const QStringList told = run.lines().filter(QStringLiteral("would be given again"));
        QCOMPARE(told, line.isEmpty() ? QStringList() : QStringList{line});
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included after it.
KELMORA_TEST_MAIN_EVERY_ENGINE(DeletedOrdersTest)
#include "tst_deletedorders.moc"
