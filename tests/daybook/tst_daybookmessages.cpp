// What the day book says and where it stands: a receipt number typed but
// not found is the order acted on, the lists of another day say the day, an
// operator's slip comes in a plain box and a failure with its number, an
// amount is never broken across lines in a box, and the day book comes back
// where it stood from the order screen.

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybooklists.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextLayout>

#include <memory>

namespace {
const QDate Today(2026, 12, 24);
// Handed to the window as its clock, so "today" in the captions means 24 December 2026 on whatever
// day the test runs.
const QDateTime Now(Today, QTime(15, 0));

Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// The lines a box's text falls into at a width, as the box breaks it.
QStringList linesAt(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    // QTextLayout lays out one paragraph at a time, so the text is split at its line feeds and the
    // lines of all paragraphs are gathered in one list.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine() returns an invalid line once the paragraph is used up. The width must be
        // set before textLength() is read, as it decides how many words the line takes.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}
}  // namespace

// Each test gets a new database with the day book installed. The window works through its own
// connection, while m_connection plays the other counter and reads back what was stored.
class DayBookMessagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmDayBook> m_book;
    Connection m_connection;
    // What the window hands over to be called on the way back from the order screen, one entry for
    // each order opened.
    QList<std::function<void()>> m_backs;

    // Built anew at each call, so it follows m_connection through the closing and opening in
    // init().
    DayBook records() { return DayBook(m_connection); }
    QLineEdit* box(const char* name) const { return m_book->findChild<QLineEdit*>(QLatin1String(name)); }
    void click(const char* label) { QTest::mouseClick(m_book->findChild<ActiveLabel*>(QLatin1String(label)), Qt::LeftButton); }

    void openBook()
    {
        // This stands in for the order screen: it keeps the way back and answers true, on which
        // the day book hides. No order window is made.
        m_book = new frmDayBook([] {}, [this](qint64, std::function<void()> back) {
            m_backs << back;
            return true;
        });
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
    }

    // Taken yesterday, due today and unpaid, so the order counts under Due on the 24th and under
    // Taken on the 23rd.
    void storeOrder(qint64 receipt)
    {
        OrderFixture::insertOrder(QStringLiteral("Hamid"), {{"receipt_no", receipt},
                                                            {"order_date", Today.addDays(-1).toString(Qt::ISODate)},
                                                            {"deliv_date", Today.toString(Qt::ISODate)},
                                                            {"price", "1450"}});
    }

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
        m_backs.clear();
    }

    void cleanup()
    {
        // This deletes the window too, and the QPointer then reads null.
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    void aTypedReceiptNumberIsTheOrderActedOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("paid");
        // An empty "told" means that no message may come. The other two rows leave 2015 unpaid,
        // hence "0".
        QTest::newRow("an order") << "2015" << "" << "1450";
        QTest::newRow("no order") << "2016" << "There is no order with the receipt number 2016." << "0";
        QTest::newRow("no number") << "20x" << frmDayBook::ReceiptMessage << "0";
    }

    void aTypedReceiptNumberIsTheOrderActedOn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QFETCH(QString, paid);
        storeOrder(2015);
        storeOrder(2017);
        openBook();
        // Another order chosen before the number is typed over it.
        box("txtReceiptNo")->setText(QStringLiteral("2017"));
        click("lblFindOrder");
        // Typed without Find Order, so 2017 is still the order found last. Take Payment itself has
        // to read the box again.
        box("txtReceiptNo")->setText(typed);
        // The full price of either order, so a payment gone to the wrong one would raise no
        // question about the amount and would show only in the balances.
        box("txtAmount")->setText(QStringLiteral("1450"));
        click("lblTakePayment");
        QCOMPARE(m_recorder->texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(records().account(2015).value().paid, rs(qPrintable(paid)));
        // Holds in all three rows: a number that finds nothing must not fall back on the order
        // chosen before.
        QCOMPARE(records().account(2017).value().paid, Amount());
    }

    void theListsOfAnotherDaySayTheDay()
    {
        storeOrder(2015);
        openBook();
        QCOMPARE(m_book->lists()->tabText(int(DayBookList::Due)), QStringLiteral("Due today (1)"));
        // On the 23rd the same order moves from Due to Taken. The caption of Ready names no day,
        // as that list holds what is waiting whatever the day.
        click("lblPreviousDay");
        const QStringList captions{m_book->lists()->tabText(int(DayBookList::Due)),
                                   m_book->lists()->tabText(int(DayBookList::Ready)),
                                   m_book->lists()->tabText(int(DayBookList::Taken)),
                                   m_book->lists()->tabText(int(DayBookList::Collected))};
        QCOMPARE(captions, (QStringList{"Due 12/23/2026 (0)", "Ready, not collected (0)", "Taken 12/23/2026 (1)",
                                        "Collected 12/23/2026 (0)"}));
        click("lblNextDay");
        QCOMPARE(m_book->lists()->tabText(int(DayBookList::Taken)), QStringLiteral("Taken today (0)"));
    }

    void aSlipComesInAPlainBoxAFailureWithItsNumber()
    {
        storeOrder(2015);
        // Collected at 14:00; "true" takes the balance of 1450 in the same step, so nothing is
        // left due.
        KELMORA_VERIFY_OK(records().markCollected(2015, Now.addSecs(-3600), true, Amount()));
        openBook();
        box("txtReceiptNo")->setText(QStringLiteral("2015"));
        click("lblFindOrder");
        // Marked ready at another counter meanwhile would be the slip of
        // acting on what is collected already.
        click("lblReady");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->texts()[0].startsWith(QLatin1String("Receipt 2015 was collected already")),
                 qPrintable(m_recorder->texts()[0]));
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);

        // Another counter's payment meanwhile is no slip: it keeps its number.
        m_recorder->clear();
        storeOrder(2016);
        box("txtReceiptNo")->setText(QStringLiteral("2016"));
        click("lblFindOrder");
        // Stored after the window read the order with nothing paid. The window's own payment still
        // rests on that reading and is refused.
        KELMORA_VERIFY_OK(records().takePayment(2016, rs("500"), PaymentKind::Advance, Now, Amount()));
        click("lblTakePayment");
        QCOMPARE(m_recorder->messages.size(), 1);
        // The number, a colon and a line break come before the text; the slip above starts with
        // its words at once.
        QVERIFY2(m_recorder->texts()[0].startsWith(QLatin1String("3640:\r\n")), qPrintable(m_recorder->texts()[0]));
    }

    void anAmountStaysOnOneLineInABox()
    {
        const QString text = MessageSeam::errorText(
            {3640, QStringLiteral("Another counter recorded a payment for receipt 2002 meanwhile: Rs.500 is paid now, "
                                  "not Rs.1000.50. Nothing was stored; look at the order again.")});
        const QString shown = MessageSeam::shownText(text);
        QMessageBox box;
        // The font of a real message box, so the widths measured here are those the operator would
        // meet.
        const QFont font = box.font();
        bool brokenWithout = false;
        // 281 widths, from 40 to 600 in steps of 2, so a bad break shows up wherever it falls in
        // the text.
        for (int width = 40; width <= 600; width += 2) {
            // Trimmed because a broken line keeps its trailing blank. A line ending in "Rs." would
            // mean that the amount went to the next one.
            for (const QString& line : linesAt(shown, font, width))
                QVERIFY2(!line.trimmed().endsWith(QLatin1String("Rs.")), qPrintable(QString::number(width) + line));
            // The plain text is laid out as a comparison. That it breaks depends on the platform,
            // so its absence is reported below and is no failure.
            for (const QString& line : linesAt(text, font, width))
                brokenWithout = brokenWithout || line.trimmed().endsWith(QLatin1String("Rs."));
        }
        // The same words, read without the joiner.
        QCOMPARE(QString(shown).remove(QChar(0x2060)), text);
        if (!brokenWithout)
            qInfo("this platform's line breaker keeps \"Rs.500\" together by itself");
    }

    void theDayBookComesBackWhereItStood()
    {
        storeOrder(2015);
        openBook();
        // A place chosen by the test, so the window cannot seem to come back to it merely by being
        // placed anew.
        m_book->move(137, 91);
        const QPoint place = m_book->pos();
        box("txtReceiptNo")->setText(QStringLiteral("2015"));
        click("lblFindOrder");
        click("lblOpenOrder");
        QVERIFY(m_book->isHidden());
        QCOMPARE(m_backs.size(), 1);
        // Called here as the order screen would call it when the operator goes back.
        m_backs[0]();
        QVERIFY(m_book->isVisible());
        QCOMPARE(m_book->pos(), place);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayBookMessagesTest)

#include "tst_daybookmessages.moc"
