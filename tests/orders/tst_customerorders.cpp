// A customer's orders in a window of their own, opened from the order
// screen: found by the beginning of the phone or by the name in any letter
// case, with their dates, charges, status and balance due.

#include "connection.h"
#include "customerorders.h"
#include "daybook.h"
#include "daybookschema.h"
#include "frmcustomerorders.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "valuerules.h"

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {
// Fills a shop with orders counted back from one fixed day and checks which of them the customer
// orders window lists, in what order and with what text. Most tests open the window with Load()
// and call lookFor(), then read the rows back from its list. The name tests also call
// CustomerOrders::byName() directly, and two tests go through the order screen's lblHistory.
// Statuses and balances come from the day book, so its schema is installed before each test;
// MessageRecorder shows which messages and dialogs came up.
const QDate Day(2026, 12, 24);

QDateTime at(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 0));  // the counter's local time
}

// For literal amounts only: the result of the parsing is unwrapped without a check.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// Dates are counted back from Day, with the delivery three days after the order: nine days before
// gives 12/15/2026 and 12/18/2026.
void insertOrder(qint64 receipt, const QString& name, const QString& phone, const char* price, int daysBefore)
{
    OrderFixture::insertOrder(name, {{"receipt_no", receipt},
                                     {"phone", phone},
                                     {"order_date", Day.addDays(-daysBefore).toString(Qt::ISODate)},
                                     {"deliv_date", Day.addDays(-daysBefore + 3).toString(Qt::ISODate)},
                                     {"price", price}});
}

// The rows of the list, each "cell|cell|...".
QStringList rowsOf(const QDialog& window)
{
    QStringList rows;
    // Found by its object name, so a new name in the window has to be followed here; the same goes
    // for the label below.
    const auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lstOrders"));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList cells;
        // Every column goes into the text, so a column added to the window or moved in it changes
        // the rows the tests expect.
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->topLevelItem(row)->text(column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString foundText(const QDialog& window)
{
    return window.findChild<QLabel*>(QStringLiteral("lblFound"))->text();
}
}  // namespace

class CustomerOrdersTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so messages and dialogs of one test are not counted in the next.
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;

    // Three orders of Ali's (one ready, one collected and paid for in
    // part), one of another customer on a longer phone, names in scripts
    // whose letter case the engines' own comparisons do not know.
    void insertShop()
    {
        insertOrder(1, QStringLiteral("Ali"), QStringLiteral("0300 111"), "400", 9);
        insertOrder(2, QStringLiteral("Ali"), QStringLiteral("0300 111"), "250.5", 5);
        insertOrder(3, QStringLiteral("Ali"), QStringLiteral("0300 111"), "120", 1);
        // This phone begins with Ali's whole number, so a search for "0300 111" must find Sara as
        // well.
        insertOrder(4, QStringLiteral("Sara"), QStringLiteral("0300 1119"), "75", 2);
        insertOrder(5, QString::fromUtf8("Zoë Straße"), QStringLiteral("0421"), "60", 3);
        insertOrder(6, QString::fromUtf8("Σοφία"), QStringLiteral("0422"), "90", 4);
        const DayBook book(m_connection);
        KELMORA_VERIFY_OK(book.markReady(2, Day.addDays(-1)));
        // The payment comes before the collection, which is then told that 100 has been paid.
        // Collecting with false takes no balance, so 300 of the 400 is still owed.
        KELMORA_VERIFY_OK(book.takePayment(1, rs("100"), PaymentKind::Advance, at(Day.addDays(-9), 10), Amount()));
        KELMORA_VERIFY_OK(book.markCollected(1, at(Day.addDays(-2), 17), false, rs("100")));
    }

    std::unique_ptr<frmCustomerOrders> openWindow()
    {
        auto window = std::make_unique<frmCustomerOrders>();
        // The function has to return a window, so a failed Load() ends the program instead of
        // leaving each test to check for it.
        if (!window->Load())
            qFatal("the window did not load");
        return window;
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
    }

    // The recorder is let go here because init() makes the new one before the assignment drops the
    // old; without this, two would exist for a moment.
    void cleanup()
    {
        m_connection.close();
        m_recorder.reset();
    }

    void byTheBeginningOfThePhone()
    {
        insertShop();
        const auto window = openWindow();
        // The blank in front is typed on purpose: it must not keep the phones from matching.
        window->lookFor(frmCustomerOrders::By::Phone, QStringLiteral(" 0300 111"));
        const QString collected = DateToText(Day.addDays(-2)) + QStringLiteral(" 17:00");
        // The newest is the highest receipt number, not the latest order date: receipt 4 was
        // ordered on 12/22, a day before receipt 3, and still stands first. The last cell is the
        // balance due, 400 - 100 = 300 for the collected order and the full charge for the others.
        QCOMPARE(rowsOf(*window),
                 (QStringList{"4|Sara|0300 1119|12/22/2026|12/25/2026|75|Not ready|75",
                              "3|Ali|0300 111|12/23/2026|12/26/2026|120|Not ready|120",
                              "2|Ali|0300 111|12/19/2026|12/22/2026|250.5|Ready 12/23/2026|250.5",
                              "1|Ali|0300 111|12/15/2026|12/18/2026|400|Collected " + collected + "|300"}));
        QCOMPARE(foundText(*window), QStringLiteral("4 orders found by phone, the newest first."));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // The stored names are "Ali", "Zoë Straße" and "Σοφία". Capitals match small letters in each
    // script, the text may stand anywhere in the name, and "STRASSE" finds "Straße" because
    // folding turns the sharp s into two letters.
    void byTheNameInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("receipts");
        QTest::newRow("ASCII capitals") << "ALI" << QStringList{"3", "2", "1"};
        QTest::newRow("a part of the name") << "li" << QStringList{"3", "2", "1"};
        QTest::newRow("Latin with a diaeresis") << QString::fromUtf8("ZOË") << QStringList{"5"};
        QTest::newRow("the sharp s as two letters") << "STRASSE" << QStringList{"5"};
        QTest::newRow("Greek capitals") << QString::fromUtf8("ΣΟΦΊΑ") << QStringList{"6"};
        QTest::newRow("nobody") << "Omar" << QStringList();
    }

    void byTheNameInAnyLetterCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, receipts);
        insertShop();
        const auto window = openWindow();
        window->lookFor(frmCustomerOrders::By::Name, typed);
        QStringList found;
        // The first cell is the receipt number, which is enough to tell which orders were found
        // and in what order.
        for (const QString& row : rowsOf(*window))
            found << row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(found, receipts);
        if (receipts.isEmpty())
            QCOMPARE(foundText(*window), QStringLiteral("No orders found by name."));
    }

    // The engine narrows the names and the program's folding decides: the
    // names found are those the folding finds, whatever the engine's LIKE
    // makes of wildcards, escapes and letters beyond ASCII.
    void byNameFindsWhatTheFoldingFinds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("receipts");
        // Receipt 9, "ALİ", is not among them: its last letter is the dotted capital, which does
        // not fold to a plain i.
        QTest::newRow("capitals and small letters") << "aLI" << QStringList{"6", "3", "2", "1"};
        QTest::newRow("the Kelvin sign as a K") << "kam" << QStringList{"4"};
        QTest::newRow("the long s as an s") << "must" << QStringList{"5"};
        // Taken as a wildcard, the underscore would also match the blank in "Ali Raza", receipt 2.
        QTest::newRow("an underscore, not any letter") << "i_r" << QStringList{"6"};
        QTest::newRow("a per cent sign, not any text") << "0%" << QStringList{"7"};
        QTest::newRow("a backslash") << "a\\b" << QStringList{"8"};
        QTest::newRow("the dotted capital I") << QString::fromUtf8("alİ") << QStringList{"9"};
        QTest::newRow("a name of another script only") << QString::fromUtf8("σοφ") << QStringList{"10"};
        QTest::newRow("the sharp s as two letters") << "rass" << QStringList{"11"};
        QTest::newRow("the capital sharp s as two letters") << "gross" << QStringList{"12"};
    }

    void byNameFindsWhatTheFoldingFinds()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, receipts);
        const QStringList names{"Ali", "Ali Raza", "ALI", QString::fromUtf8("\u212Aamran"), QString::fromUtf8("Muſtafa"),
                                "Ali_Raza", "100% Cotton", "A\\B Traders", QString::fromUtf8("ALİ"),
                                QString::fromUtf8("ΣΟΦΊΑ"), QString::fromUtf8("Straße"),
                                QString::fromUtf8("GROẞ")};
        // The receipt number is the place in the list above, counted from 1, so "6" in the rows
        // means "Ali_Raza". A name put in the middle would shift the numbers all the rows after it
        // expect.
        for (qsizetype at = 0; at < names.size(); ++at)
            insertOrder(at + 1, names[at], QStringLiteral("0300"), "10", 1);
        // "ALİ" (9) keeps its dotted capital: folded one letter to one, it
        // has none of its own.
        const Result<FoundOrders> found = CustomerOrders::byName(m_connection, typed);
        KELMORA_VERIFY_OK(found);
        QStringList foundReceipts;
        for (const OrderBalance& order : found.value().orders)
            foundReceipts << QString::number(order.order.receiptNo);
        QCOMPARE(foundReceipts, receipts);
    }

    // An ASCII part is narrowed to the names whose own ASCII letters hold
    // it and to those with a character whose folding gives ASCII: every
    // such character is of that few.
    void everyCharacterFoldedToAsciiIsNarrowedFor()
    {
        // Gathers each character that fails instead of stopping at the first, so one run names
        // them all.
        QString missed;
        for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
            // Surrogates are halves of a pair in UTF-16 and no characters of their own.
            if (code >= 0xD800 && code <= 0xDFFF)
                continue;
            const QString character = QString::fromUcs4(&code, 1);
            const QString folded = CustomerOrders::foldedName(character);
            // One character can fold to several, as the sharp s does to "ss", so one ASCII letter
            // among them is enough. If such a character were not in foldedToAscii(), a name
            // written with it could be passed over before the folding is asked.
            if (std::any_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; })
                && !CustomerOrders::foldedToAscii().contains(character))
                missed += QStringLiteral(" U+%1").arg(quint32(code), 4, 16, QLatin1Char('0'));
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }

    // The newest names read first are of another script and none of them
    // holds the name: the older ones are read until the list is full.
    void byNameReadsPastManyNamesOfOtherScripts()
    {
        insertOrder(1, QStringLiteral("Ali"), QStringLiteral("0300"), "10", 1);
        // 600 newer names stand before receipt 700, and nearly 700 more between it and receipt 1.
        // A search that stopped after one batch of the newest could miss either.
        for (qint64 receipt = 2; receipt <= 1300; ++receipt)
            insertOrder(receipt, receipt == 700 ? QString::fromUtf8("ÁLI Khan") : QString::fromUtf8("Ωmega"),
                        QStringLiteral("0300"), "10", 1);
        const Result<FoundOrders> found = CustomerOrders::byName(m_connection, QString::fromUtf8("áli"));
        KELMORA_VERIFY_OK(found);
        QCOMPARE(found.value().orders.size(), 1);
        QCOMPARE(found.value().orders.front().order.receiptNo, 700);
        const Result<FoundOrders> ascii = CustomerOrders::byName(m_connection, QStringLiteral("li"));
        KELMORA_VERIFY_OK(ascii);
        QCOMPARE(ascii.value().orders.size(), 2);
        QCOMPARE(ascii.value().orders.back().order.receiptNo, 1);
        // Both matches are listed and the names have been read to the end, so nothing may be said
        // to be left over.
        QVERIFY(!ascii.value().more);
    }

    void moreThanAreListedIsSaid()
    {
        // One order more than the 200 the window lists. The newest are kept, so the list begins
        // with 201 and receipt 1 is the one left out.
        for (qint64 receipt = 1; receipt <= 201; ++receipt)
            insertOrder(receipt, QStringLiteral("Ali"), QStringLiteral("0300 111"), "10", 1);
        const auto window = openWindow();
        window->lookFor(frmCustomerOrders::By::Phone, QStringLiteral("0300"));
        QCOMPARE(rowsOf(*window).size(), 200);
        QVERIFY(rowsOf(*window).first().startsWith(QStringLiteral("201|")));
        QCOMPARE(foundText(*window), QStringLiteral("200 orders found by phone, the newest first. There are more; "
                                                    "type more of it to narrow them."));
    }

    // From the order screen, on the customer it shows: by phone, or by name
    // when the order has no phone.
    void theOrderScreenOpensItOnItsCustomer_data()
    {
        QTest::addColumn<int>("shownRecord");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("receipts");
        QTest::newRow("by phone") << 1 << "optPhone" << "0300 111" << QStringList{"4", "3", "2", "1"};
        // insertShop() makes six orders and the test adds this one without a phone, so it is the
        // seventh record on the screen.
        QTest::newRow("no phone: by name") << 7 << "optName" << "Omar" << QStringList{"7"};
    }

    void theOrderScreenOpensItOnItsCustomer()
    {
        QFETCH(int, shownRecord);
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QStringList, receipts);
        insertShop();
        insertOrder(7, QStringLiteral("Omar"), QString(), "10", 0);
        OrderScreenDriver orders;
        orders.open();
        // The screen opens on the first record, so record 7 takes six clicks.
        for (int record = 1; record < shownRecord; ++record)
            orders.click(QStringLiteral("lblNext"));
        QStringList shown;
        // Set before the click, as the dialog opens and is answered while the click is handled.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            // With the wrong option checked nothing is read from the list, so the comparison of
            // the receipts below fails.
            if (!dialog.findChild<QRadioButton*>(option)->isChecked())
                return int(QDialog::Rejected);
            for (const QString& row : rowsOf(dialog))
                shown << row.section(QLatin1Char('|'), 0, 0);
            return int(QDialog::Accepted);
        });
        orders.click(QStringLiteral("lblHistory"));
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmCustomerOrders")});
        QCOMPARE(shown, receipts);
        // The order screen must still show its own customer after the window is closed: the phone
        // of record 1, or an empty field for the order that has none.
        QCOMPARE(orders.text(QStringLiteral("txtPhone")), shownRecord == 1 ? typed : QString());
        orders.close();
    }

    // Without the day book's tables there is no status or balance to show:
    // the operator is told how to add them, and no window opens.
    void withoutTheDayBookTheOperatorIsToldHowToAddIt()
    {
        m_connection.close();
        // Undoes what init() installed: the orders are there, but the day book's tables are not.
        // The connection member stays closed, as this test has no use for it.
        TestDatabase::recreate();
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderScreenDriver orders;
        orders.open();
        orders.click(QStringLiteral("lblHistory"));
        QCOMPARE(m_recorder->texts(), QStringList{DayBookSchema::howToAdd()});
        QVERIFY(m_recorder->dialogs.isEmpty());
        orders.close();
    }

    void nothingTypedFindsNothing()
    {
        insertShop();
        const auto window = openWindow();
        // A first search fills the list, so that the empty list at the end shows that the second
        // one cleared it.
        window->lookFor(frmCustomerOrders::By::Phone, QStringLiteral("0300"));
        QVERIFY(!rowsOf(*window).isEmpty());
        window->findChild<QLineEdit*>(QStringLiteral("txtCustomer"))->clear();
        // Goes through the field and the button as the operator does, rather than through
        // lookFor(). An empty search clears the list without a message.
        window->findChild<QPushButton*>(QStringLiteral("cmdFind"))->click();
        QCOMPARE(rowsOf(*window), QStringList());
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // A picture of the window for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfACustomersOrders()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        // In an ordinary run the variable is not set, and the test is reported as skipped rather
        // than passed.
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        insertShop();
        const auto window = openWindow();
        window->lookFor(frmCustomerOrders::By::Phone, QStringLiteral("0300 111"));
        window->show();
        // Grabbed only after the window is on the screen, with a little time more for it to be
        // painted.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(200);
        // save() gives false when the file cannot be written, for one when the folder does not
        // exist, and the test then fails.
        QVERIFY(window->grab().save(QDir(folder).filePath(QStringLiteral("customer-orders.png"))));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(CustomerOrdersTest)
#include "tst_customerorders.moc"
