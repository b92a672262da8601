// The receipt's Paid and Balance lines, printed when payments were taken for
// the order and only then, and the report files whose rows the program
// hands over (the day's report).

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "errornumbers.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "settings.h"
#include "testdatabase.h"

#include <QPointer>
#include <QTest>

using namespace ReportFixture;

namespace {
// Takes well-formed decimal text; value() is called without looking for an error.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// One fixed time for the payments, so no result hangs on the clock.
const QDateTime Morning(QDate(2026, 12, 24), QTime(9, 0));
}  // namespace

class ReceiptPaymentsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmCustomer> m_screen;
    Connection m_connection;

    // The receipt of the order with this receipt number, as the order
    // screen prints it.
    QString receiptOf(int receiptNo)
    {
        // Each call builds the order screen anew, so a receipt never comes from a screen loaded
        // before the latest payment. Deleting null on the first call does nothing.
        delete m_screen.data();
        m_screen = new frmCustomer([] {});
        // QVERIFY cannot be used in a function that returns a value, so the failure travels back
        // as text and shows up in the caller's comparison.
        if (!m_screen->Load())
            return QStringLiteral("(the order screen did not load)");
        m_screen->FilterRecordSet(QStringLiteral("receipt_no = %1").arg(receiptNo));
        // Registered before the click, which opens the report window.
        const auto shown = catchReport(*m_recorder);
        QTest::mouseClick(m_screen->findChild<ActiveLabel*>(QStringLiteral("lblReport")), Qt::LeftButton);
        // A message takes precedence over the receipt: the caller then gets the message's words to
        // compare or print.
        if (!m_recorder->messages.isEmpty())
            return m_recorder->texts().join(u'\n');
        return shown->text;
    }

    // A recreated database has no day book, and receiptWithoutPaymentsIsAsItWas relies on that, so
    // the tests that take payments call this themselves.
    void installDayBook()
    {
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
    }

private slots:
    void init()
    {
        // The connection of the test before must be closed before its database is replaced.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        m_recorder = std::make_unique<MessageRecorder>();
        // Order 1, with charges of 400, carries most of the payments below; order 2 is there to
        // show that payments stay with their own order.
        insertOrder(1, QStringLiteral("Ali"), {{"price", "400"}, {"coat", 2}, {"tot_qty", 2}});
        insertOrder(2, QStringLiteral("Sara"), {{"price", "250"}});
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
        m_connection.close();
    }

    void receiptWithoutPaymentsIsAsItWas()
    {
        // A shop without the day book, one with it and no payments for this
        // order, and one whose payments are another order's: one receipt.
        const QString withoutDayBook = receiptOf(1);
        QVERIFY(withoutDayBook.contains(QLatin1String("Charges (Rs) | 400.00\n")));
        installDayBook();
        QCOMPARE(receiptOf(1), withoutDayBook);
        // The last argument is the sum already paid as the caller knows it, nothing for a first
        // payment.
        KELMORA_VERIFY_OK(DayBook(m_connection).takePayment(2, rs("100"), PaymentKind::Advance, Morning, Amount()));
        QCOMPARE(receiptOf(1), withoutDayBook);
        QVERIFY(!withoutDayBook.contains(QLatin1String("Paid")));
        QVERIFY(!withoutDayBook.contains(QLatin1String("Balance")));
        // The same payment does show on its own order: 250 - 100 leaves 150.
        QVERIFY(receiptOf(2).contains(QLatin1String("Charges (Rs) | 250.00\nPaid (Rs) | 100.00\nBalance (Rs) | 150.00\n")));
    }

    void receiptShowsPaidAndBalance_data()
    {
        QTest::addColumn<QStringList>("payments");  // kind:amount
        QTest::addColumn<QString>("lines");
        // The rows work from order 1's charges of 400, so 150 paid leaves 250.
        QTest::newRow("an advance") << QStringList{"advance:150"} << "Paid (Rs) | 150.00\nBalance (Rs) | 250.00\n";
        QTest::newRow("paid in full") << QStringList{"advance:150", "balance:250"}
                                      << "Paid (Rs) | 400.00\nBalance (Rs) | 0.00\n";
        // A refund is taken off what was paid: 100 - 100 = 0, and the whole 400 is due again. Both
        // lines are still printed.
        QTest::newRow("refunded") << QStringList{"advance:100", "refund:100"} << "Paid (Rs) | 0.00\nBalance (Rs) | 400.00\n";
        // 0.0005 + 100.25 = 100.2505 and 400 - 100.2505 = 299.7495. Four decimals are kept where
        // they are needed, two shown otherwise.
        QTest::newRow("to the paisa and beyond") << QStringList{"advance:0.0005", "advance:100.25"}
                                                 << "Paid (Rs) | 100.2505\nBalance (Rs) | 299.7495\n";
    }

    void receiptShowsPaidAndBalance()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, lines);
        installDayBook();
        const DayBook book(m_connection);
        for (const QString& payment : payments) {
            const QString kind = payment.section(u':', 0, 0);
            // A word other than advance or balance counts as a refund, so a misspelt kind in a row
            // would not be noticed here.
            const PaymentKind paymentKind = kind == QLatin1String("advance") ? PaymentKind::Advance
                                            : kind == QLatin1String("balance") ? PaymentKind::Balance
                                                                               : PaymentKind::Refund;
            // Read again before each payment, because takePayment is told the sum paid so far: in
            // "paid in full" it is 0 the first time and 150 the second.
            const Result<OrderAccount> seen = book.account(1);
            KELMORA_VERIFY_OK(seen);
            KELMORA_VERIFY_OK(book.takePayment(1, Amount::fromDecimalText(payment.section(u':', 1)).value(), paymentKind,
                                               Morning, seen.value().paid));
        }
        const QString receipt = receiptOf(1);
        // The expected lines are joined to the charges line, so their order and place are checked
        // along with the amounts.
        QVERIFY2(receipt.contains(QStringLiteral("Charges (Rs) | 400.00\n") + lines), qPrintable(receipt));
        QCOMPARE(receipt.count(QLatin1String("Paid (Rs)")), 1);
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void receiptSaysHowItWasPaid_data()
    {
        QTest::addColumn<QStringList>("payments");  // kind:amount:method
        QTest::addColumn<QString>("line");          // empty: no line
        // With one way of paying its name stands alone; the sums appear when there are two.
        QTest::newRow("one way") << QStringList{"advance:150:card", "balance:250:card"} << "Paid by | card\n";
        // The card payment came first, yet cash is listed first: the order is not that of the
        // payments.
        QTest::newRow("two ways, the shop's order") << QStringList{"advance:150:card", "balance:250:cash"}
                                                    << "Paid by | cash Rs.250, card Rs.150\n";
        // The card's 100 - 100 = 0 drops it from the line, and cash, left alone, is shown without
        // its 50.50.
        QTest::newRow("a way refunded in full") << QStringList{"advance:100:card", "refund:100:card", "advance:50.5:cash"}
                                                << "Paid by | cash\n";
        // 100 - 40 leaves 60 for the wallet, while even 0.0005 in cash is enough to be named.
        QTest::newRow("a part refunded") << QStringList{"advance:100:mobile wallet", "refund:40:mobile wallet",
                                                        "balance:0.0005:cash"}
                                         << "Paid by | cash Rs.0.0005, mobile wallet Rs.60\n";
        QTest::newRow("everything refunded") << QStringList{"advance:100:cash", "refund:100:cash"} << "";
    }

    void receiptSaysHowItWasPaid()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, line);
        installDayBook();
        const DayBook book(m_connection);
        for (const QString& payment : payments) {
            const QStringList parts = payment.split(u':');
            const Result<OrderAccount> seen = book.account(1);
            KELMORA_VERIFY_OK(seen);
            // kindFromName is dereferenced unchecked, so a row must use a kind it knows; the third
            // part is the way of paying.
            KELMORA_VERIFY_OK(book.takePayment(1, rs(qPrintable(parts[1])), *DayBookText::kindFromName(parts[0]), Morning,
                                               seen.value().paid, parts[2]));
        }
        const QString receipt = receiptOf(1);
        const qsizetype balance = receipt.indexOf(QLatin1String("Balance (Rs) | "));
        QVERIFY2(balance >= 0, qPrintable(receipt));
        // Skips to the character after the balance line's end, so the text starts with the line
        // that follows it.
        const QString afterBalance = receipt.mid(receipt.indexOf(u'\n', balance) + 1);
        // Nothing refunded in full may leave an empty "Paid by" behind, so here the words must be
        // absent from the whole receipt.
        if (line.isEmpty())
            QVERIFY2(!receipt.contains(QLatin1String("Paid by")), qPrintable(receipt));
        else
            QVERIFY2(afterBalance.startsWith(line), qPrintable(receipt));
    }

    void receiptOfAnOrderWithoutChargesShowsWhatWasPaid()
    {
        installDayBook();
        // Null charges are not charges of zero: there is nothing to subtract the payment from, so
        // Paid is printed and Balance is left out.
        TestDatabase::exec(QStringLiteral("update customer set price = null where receipt_no = 1"));
        KELMORA_VERIFY_OK(DayBook(m_connection).takePayment(1, rs("50"), PaymentKind::Advance, Morning, Amount()));
        const QString receipt = receiptOf(1);
        QVERIFY2(receipt.contains(QLatin1String("Paid (Rs) | 50.00\n")), qPrintable(receipt));
        QVERIFY(!receipt.contains(QLatin1String("Balance (Rs)")));
    }

    void fileOfSuppliedRowsHasNoQueryToRun()
    {
        const Result<ReportDefinition> dayReport = ReportFiles::read(QStringLiteral("daybook.rpt"));
        KELMORA_VERIFY_OK(dayReport);
        QVERIFY(dayReport.value().rowsSupplied);
        ReportEngine engine(QStringLiteral("daybook.rpt"), QStringLiteral("Kelmora DB"));
        KELMORA_VERIFY_OK(engine.setConnect(QStringLiteral("UID=;PWD=;DSN=kelmora")));
        // The file leaves its rows to the program, so running it through the engine alone must be
        // refused, and before any window opens.
        const Outcome run = engine.setAction(1);
        QVERIFY(!run.ok());
        QCOMPARE(run.error().number, ReportError::FileRefused);
        QVERIFY(run.error().description.contains(QLatin1String("no query to run")));
        QVERIFY(m_recorder->dialogs.isEmpty());
    }

    void reportFileLinesOfSuppliedRows_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("problem");  // empty: read
        QTest::newRow("supplied rows, no query") << "rows supplied\nlayout form\nvalue \"A\" a whole" << "";
        // A definition needs a source for its rows, either a query or "rows supplied"; without
        // both it is not read.
        QTest::newRow("neither query nor rows") << "layout form\nvalue \"A\" a whole" << "it has no query";
        QTest::newRow("rows of another kind") << "rows mine\nlayout form\nvalue \"A\" a whole" << "supplied";
        QTest::newRow("an optional value") << "rows supplied\nlayout form\nvalue \"A\" a whole optional" << "";
        QTest::newRow("another word after the value") << "rows supplied\nlayout form\nvalue \"A\" a whole maybe"
                                                      << "\"maybe\" is neither repeat nor optional";
    }

    void reportFileLinesOfSuppliedRows()
    {
        QFETCH(QString, lines);
        QFETCH(QString, problem);
        // The version line comes first in the text and is added here, so the rows hold just the
        // lines under test.
        const Result<ReportDefinition> read = ReportFiles::parse(QStringLiteral("kelmora-report 1\n") + lines, "test.rpt");
        if (problem.isEmpty()) {
            KELMORA_VERIFY_OK(read);
            return;
        }
        QVERIFY(!read.ok());
        // Part of the message is enough, which leaves the rest of its wording free.
        QVERIFY2(read.error().description.contains(problem), qPrintable(read.error().description));
    }

    void optionalValuesAreLeftOutWhenEmpty()
    {
        const Result<ReportDefinition> definition = ReportFiles::parse(
            QStringLiteral("kelmora-report 1\nrows supplied\nlayout form\n"
                           "value \"Always\" a whole\nvalue \"Sometimes\" b money optional\nvalue \"Last\" c text"),
            QStringLiteral("test.rpt"));
        KELMORA_VERIFY_OK(definition);
        ReportRows rows;
        rows.columns = QStringList{"a", "b", "c"};
        // One kind for each column, in the same order as the names and as the values of each row.
        rows.kinds = {ColumnKind::Integer, ColumnKind::Amount, ColumnKind::Text};
        rows.appendRow({FieldValue::integer(1), FieldValue::amount(rs("2.5")), FieldValue::text("x")});
        // Null in both the plain and the optional value, to show the difference between them on
        // one page.
        rows.appendRow({FieldValue::null(ColumnKind::Integer), FieldValue::null(ColumnKind::Amount), FieldValue::text("y")});
        const Result<ReportDocument> laid = ReportLayout::lay(definition.value(), rows, {QStringLiteral("T"), QDate(2026, 12, 24), {}});
        KELMORA_VERIFY_OK(laid);
        // Each row fills a page of its own in this layout: the first has all three values, with
        // 2.5 written as money, 2.50.
        QCOMPARE(laid.value().pageText(0), QStringLiteral("Always | 1\nSometimes | 2.50\nLast | x"));
        // A value not marked optional keeps its caption when empty.
        QCOMPARE(laid.value().pageText(1), QStringLiteral("Always | \nLast | y"));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(ReceiptPaymentsTest)
#include "tst_receiptpayments.moc"
