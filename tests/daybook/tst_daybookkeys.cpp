// The day book worked from the keyboard alone: Alt with each underlined
// letter runs its button, Enter in the amount box takes the payment, and
// the list of what customers owe takes its own letters.

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybooklistmodel.h"
#include "daybooklists.h"
#include "daybookschema.h"
#include "frmcloseday.h"
#include "frmdaybook.h"
#include "frmowed.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
// Keys are sent to the real windows, and the outcome is read from the stored account, the book's
// own widgets, the two callbacks given to the book and the dialogs caught by the recorder. A test
// stores the order, opens the book and waits until it is active, since shortcuts work only in the
// active window. Answers and dialog drivers must be queued before the key is pressed, because a
// modal dialog runs inside that key press.
const QDate Today(2026, 12, 24);
const QDateTime Now(Today, QTime(15, 0));

// The text must be a valid decimal number, as the result is taken without a check.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}
}  // namespace

// The same object runs all the rows of the table, so the counter and the list of opened receipts
// are reset in init.
class DayBookKeysTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmDayBook> m_book;
    Connection m_connection;
    // Counts the calls of the book's first callback, the one Alt+B is expected to make.
    int m_menusShown = 0;
    // Receipts the book asked to open; the callback notes them in place of opening an order
    // screen.
    QList<qint64> m_opened;

    DayBook records() { return DayBook(m_connection); }
    QLineEdit* box(const char* name) const { return m_book->findChild<QLineEdit*>(QLatin1String(name)); }

    // Reads the account from the database anew at each call, so a comparison after a key sees what
    // was stored. A failed read stops the whole run: QVERIFY leaves with a bare return and cannot
    // be used in a function that returns a value.
    OrderAccount account(qint64 receipt)
    {
        const Result<OrderAccount> found = records().account(receipt);
        if (!found.ok())
            qFatal("%s", qPrintable(found.error().description));
        return found.value();
    }

    void openBook()
    {
        m_book = new frmDayBook([this] { ++m_menusShown; }, [this](qint64 receipt, std::function<void()>) {
            m_opened << receipt;
            return false;
        });
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
        m_book->activateWindow();
        // Without this wait a key could arrive before the window is active, and its shortcut would
        // not fire.
        QVERIFY(QTest::qWaitForWindowActive(m_book));
    }

    // Through the window, so that the key passes the shortcut map as the
    // operator's does.
    void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        // windowHandle is null until the native window exists, so the window must have been shown
        // before a key is sent to it. Alt is the default; Enter has to be sent with NoModifier.
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    // Stores one order of 1450 with an advance of 1000 paid three days before Today, which leaves
    // 450 due. The tests below count on these sums and on this being the only order.
    void storeOrders()
    {
        OrderFixture::insertOrder(QStringLiteral("Hamid"), {{"receipt_no", 2002},
                                                            {"phone", "0300 2002002"},
                                                            {"order_date", Today.addDays(-3).toString(Qt::ISODate)},
                                                            {"deliv_date", Today.toString(Qt::ISODate)},
                                                            {"price", "1450"}});
        KELMORA_VERIFY_OK(records().takePayment(2002, rs("1000"), PaymentKind::Advance,
                                                QDateTime(Today.addDays(-3), QTime(10, 0)), Amount()));
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
        m_opened.clear();
    }

    void cleanup()
    {
        // The windows go first, while the recorder and the connection they may still use exist.
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    // The effect column is both the expected result and the choice of the check: the test compares
    // its wording, or its first word for "day" and "dialog", to decide what to look at. A new row
    // needs a wording the test knows, otherwise it ends in "no such effect".
    void altWithEachLetterRunsItsButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Previous Day") << int(Qt::Key_P) << "day 12/23/2026";
        QTest::newRow("Next Day") << int(Qt::Key_N) << "day 12/25/2026";
        // The test types this day into the day box first, so that the key has another day to go
        // to.
        QTest::newRow("Show Day") << int(Qt::Key_S) << "day 12/01/2026";
        QTest::newRow("Find") << int(Qt::Key_F) << "chosen 2002";
        QTest::newRow("Ready") << int(Qt::Key_R) << "ready";
        QTest::newRow("Take Payment") << int(Qt::Key_T) << "paid 1450";
        QTest::newRow("Collected") << int(Qt::Key_C) << "collected";
        QTest::newRow("Open Order") << int(Qt::Key_O) << "opened 2002";
        QTest::newRow("Print the Day") << int(Qt::Key_D) << "dialog reportWindow";
        QTest::newRow("Close the Day") << int(Qt::Key_Y) << "shown frmCloseDay";
        QTest::newRow("What Customers Owe") << int(Qt::Key_W) << "dialog frmOwed";
        QTest::newRow("Find the customer") << int(Qt::Key_I) << "customer 1";
        QTest::newRow("Back") << int(Qt::Key_B) << "menu";
    }

    void altWithEachLetterRunsItsButton()
    {
        QFETCH(int, key);
        QFETCH(QString, effect);
        storeOrders();
        openBook();
        // The order typed and found from the keyboard, but for Find itself.
        box("txtReceiptNo")->setFocus();
        box("txtReceiptNo")->setText(QStringLiteral("2002"));
        // In the row for Find the Enter is left out, so the order can only have been chosen by
        // Alt+F.
        if (effect != QLatin1String("chosen 2002"))
            QTest::keyClick(box("txtReceiptNo"), Qt::Key_Return);
        if (key == Qt::Key_S)
            box("txtDay")->setText(QStringLiteral("12/01/2026"));
        // The customer page must be the current one, since a button on a page that is not shown
        // does not take its letter.
        if (key == Qt::Key_I) {
            m_book->lists()->setCurrentIndex(int(DayBookList::Customer));
            m_book->findChild<QLineEdit*>(QStringLiteral("txtCustomer"))->setText(QStringLiteral("Hamid"));
        }
        QString dialog;
        // Notes which dialog the key opened and closes it as rejected. A report window is known by
        // its type, other dialogs by their object name. In a row that opens no dialog the name
        // stays empty.
        m_recorder->driveNextDialog([&](QDialog& shown) {
            dialog = qobject_cast<ReportWindow*>(&shown) ? QStringLiteral("reportWindow") : shown.objectName();
            return int(QDialog::Rejected);
        });
        // Ready for a key that asks for a confirmation; a row without a question leaves it unused.
        m_recorder->answerNext(MessageSeam::Answer::Yes);

        press(m_book, Qt::Key(key));
        // After Back only the counter and the stored account are checked, so the row does not
        // depend on whether the book's window is still there.
        if (effect == QLatin1String("menu")) {
            QCOMPARE(m_menusShown, 1);
            QCOMPARE(account(2002).paid, rs("1000"));
            return;
        }

        // Put in the same form as the effect column, so that it can be compared with it directly:
        // one day on from 12/24 reads "day 12/25/2026".
        const QString shownDay = QStringLiteral("day ") + m_book->shownDay().toString(QStringLiteral("MM/dd/yyyy"));
        if (effect.startsWith(QLatin1String("day ")))
            QCOMPARE(shownDay, effect);
        else if (effect == QLatin1String("chosen 2002"))
            QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(2002));
        else if (effect == QLatin1String("ready"))
            QCOMPARE(account(2002).order.readyOn, std::optional<QDate>(Today));
        else if (effect == QLatin1String("paid 1450"))
            QCOMPARE(account(2002).paid, rs("1450"));
        else if (effect == QLatin1String("collected"))
            QVERIFY(account(2002).order.collectedAt.has_value());
        else if (effect == QLatin1String("opened 2002"))
            QCOMPARE(m_opened, QList<qint64>{2002});
        else if (effect.startsWith(QLatin1String("dialog ")))
            QCOMPARE(QStringLiteral("dialog ") + dialog, effect);
        else if (effect == QLatin1String("shown frmCloseDay"))
            QVERIFY(m_book->findChild<frmCloseDay*>() && m_book->findChild<frmCloseDay*>()->isVisible());
        else if (effect == QLatin1String("customer 1"))
            QCOMPARE(m_book->lists()->model(DayBookList::Customer)->rowCount(), 1);
        else
            QFAIL("no such effect");
        // Nothing else happened: the day stays unless it was the key's work.
        if (!effect.startsWith(QLatin1String("day ")))
            QCOMPARE(shownDay, QStringLiteral("day 12/24/2026"));
        // In the rows other than Take Payment and Collected the paid sum must still be the advance
        // of 1000.
        if (effect != QLatin1String("paid 1450") && effect != QLatin1String("collected"))
            QCOMPARE(account(2002).paid, rs("1000"));
        // The letter typed nothing into the box with the focus.
        QCOMPARE(box("txtReceiptNo")->text(), QStringLiteral("2002"));
    }

    // The window system's close (its close box, Alt+F4) takes Cancel's path:
    // the typed count is stored nowhere, and the day book goes on.
    void closeDialogClosedByTheWindowSystemStoresNothing()
    {
        storeOrders();
        openBook();
        press(m_book, Qt::Key_Y);
        // The dialog is found straight after the key, so it does not hold up the key press as a
        // modal one would.
        QPointer<frmCloseDay> dialog = m_book->findChild<frmCloseDay*>();
        QVERIFY(dialog && dialog->isVisible());
        // A count is typed in, so that there is something that could wrongly be stored.
        dialog->countedBox()->setText(QStringLiteral("1000"));
        QVERIFY(dialog->close());
        // A deletion asked for with deleteLater waits for the event loop, so it is carried out
        // here by hand. The null pointer below then proves that the dialog is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
        QCOMPARE(TestDatabase::count(QStringLiteral("day_close")), 0);
        QVERIFY(m_recorder->messages.isEmpty());
        QVERIFY(m_book->isVisible());
        // A window manager gives the focus back to the day book; the
        // offscreen platform gives it to no window.
        m_book->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_book));
        // The first dialog no longer exists, so the one found now was opened by this second key
        // press.
        press(m_book, Qt::Key_Y);
        QVERIFY(m_book->findChild<frmCloseDay*>() && m_book->findChild<frmCloseDay*>()->isVisible());
    }

    void aLetterOfAButtonOnAnotherPageDoesNothing()
    {
        storeOrders();
        openBook();
        m_book->findChild<QLineEdit*>(QStringLiteral("txtCustomer"))->setText(QStringLiteral("Hamid"));
        press(m_book, Qt::Key_I);
        QCOMPARE(m_book->lists()->model(DayBookList::Customer)->rowCount(), 0);
    }

    void enterInTheAmountBoxTakesThePayment()
    {
        storeOrders();
        openBook();
        box("txtReceiptNo")->setText(QStringLiteral("2002"));
        QTest::keyClick(box("txtReceiptNo"), Qt::Key_Return);
        // Choosing the order proposes what is still due: 1450 less 1000.
        QCOMPARE(box("txtAmount")->text(), QStringLiteral("450"));
        // Enter is sent to the window and reaches the widget with the focus, so the amount box
        // must have it.
        box("txtAmount")->setFocus();
        box("txtAmount")->setText(QStringLiteral("200"));
        press(m_book, Qt::Key_Return, Qt::NoModifier);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(account(2002).paid, rs("1200"));
        // A payment after the advance is of kind Balance even when it does not clear the order:
        // 1000 and 200 make 1200, and 250 stays due.
        QCOMPARE(account(2002).payments.last().kind, PaymentKind::Balance);
        QCOMPARE(box("txtBalanceDue")->text(), QStringLiteral("250"));
    }

    void theListOfWhatCustomersOweTakesItsLetters()
    {
        storeOrders();
        openBook();
        QStringList printed;
        bool chosenBack = false;
        // This runs inside the Alt+W press below, while the list of what is owed is open. The
        // results are kept in local variables and compared after the key press has returned.
        m_recorder->driveNextDialog([&](QDialog& shown) {
            auto* owed = qobject_cast<frmOwed*>(&shown);
            if (!owed)
                return int(QDialog::Rejected);
            // The driver shows the dialog and waits for it to be active, because keys need a
            // native window and shortcuts an active one.
            shown.show();
            shown.activateWindow();
            if (!QTest::qWaitForWindowActive(&shown))
                return int(QDialog::Rejected);
            // Queued from within the outer driver, just before Alt+P opens the report that it has
            // to answer.
            m_recorder->driveNextDialog([&](QDialog& report) {
                printed << report.windowTitle();
                return int(QDialog::Accepted);
            });
            press(&shown, Qt::Key_P);
            // Enter on the order chooses it in the day book.
            owed->list()->setFocus();
            // The first row is the only order stored, with 450 due; it has to be current for Enter
            // to choose it.
            owed->list()->setCurrentIndex(owed->list()->model()->index(0, 0));
            press(&shown, Qt::Key_Return, Qt::NoModifier);
            // Read after Enter, which must have accepted the dialog by itself; the driver then
            // hands that same result on.
            chosenBack = shown.result() == QDialog::Accepted;
            return shown.result();
        });
        press(m_book, Qt::Key_W);
        QCOMPARE(printed, QStringList{"Kelmora DB - What Customers Owe"});
        QVERIFY(chosenBack);
        QCOMPARE(m_book->chosenReceipt(), std::optional<qint64>(2002));

        // Alt+B closes it without choosing.
        m_book->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_book));
        // Neither Accepted nor Rejected has the value -1, so it shows that the driver did not run
        // or that Alt+B left the dialog open.
        int backResult = -1;
        m_recorder->driveNextDialog([&](QDialog& shown) {
            shown.show();
            shown.activateWindow();
            if (QTest::qWaitForWindowActive(&shown))
                press(&shown, Qt::Key_B);
            // A dialog that was never closed also reports Rejected as its result, so its
            // visibility is checked first.
            backResult = shown.isVisible() ? -1 : shown.result();
            return shown.result();
        });
        press(m_book, Qt::Key_W);
        QCOMPARE(backResult, int(QDialog::Rejected));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayBookKeysTest)

#include "tst_daybookkeys.moc"
