// The network between the counter and the shop's PostgreSQL server loses
// the day book's COMMIT or the server's answer to it: the program hears only
// that the connection is gone. It asks the database again on a fresh
// connection, says whether the payment or status is stored, and shows the
// order as stored, so that no operator takes the money twice or not at all.

#include "activelabel.h"
#include "commitdroppingproxy.h"
#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {
// The window's clock and the expected texts use this one moment, so "Ready 12/24/2026" and
// "Collected 12/24/2026 15:00" hold on whatever day the test runs.
const QDateTime Now(QDate(2026, 12, 24), QTime(15, 0));

enum class Action { TakePayment, Ready, Collected };

// The result is unwrapped without a look at whether parsing worked, so pass well-formed decimal
// text only.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}
}  // namespace

// addColumn and QFETCH carry these enums through QVariant, which needs them declared as metatypes.
// The macro has to stand at global scope, hence after the unnamed namespace closes.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(CommitDroppingProxy::Drop)

class DayBookLostAnswerTest : public QObject {
    Q_OBJECT

private:
    // Made once in initTestCase() and shared by all rows. It stays null where the run is skipped;
    // QTest then runs no test function, so init() does not reach it.
    std::unique_ptr<CommitDroppingProxy> m_proxy;
    std::unique_ptr<MessageRecorder> m_recorder;
    // Turns null by itself when the window is deleted, so cleanup() can delete through it even if
    // init() stopped before a window was made.
    QPointer<frmDayBook> m_book;

    // A misspelt name ends the whole program here, naming the box, instead of crashing later on a
    // null pointer.
    QLineEdit* box(const char* name) const
    {
        auto* found = m_book->findChild<QLineEdit*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    QString text(const char* name) const { return box(name)->text(); }
    void click(const char* label)
    {
        QTest::mouseClick(m_book->findChild<ActiveLabel*>(QLatin1String(label)), Qt::LeftButton);
    }

    // Reads receipt 1 over a connection of its own, so the checks compare the window with what is
    // stored and not with what the window remembers.
    static OrderAccount account()
    {
        Connection connection;
        if (const Outcome opened = connection.open(AppSettings::connection()); !opened.ok())
            qFatal("%s", qPrintable(opened.error().description));
        const Result<OrderAccount> found = DayBook(connection).account(1);
        if (!found.ok())
            qFatal("%s", qPrintable(found.error().description));
        return found.value();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() leaves out the whole class, not just this step.
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("an answer is lost on the way from a database server; SQLite is reached without a network");
        m_proxy = std::make_unique<CommitDroppingProxy>(qEnvironmentVariable("KELMORA_TEST_PG_HOST"),
                                                        qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT"));
    }

    // Receipt 1 owes 400; another counter took a balance of Rs.100 on it at
    // this very time, so that only the payment's own id tells this
    // counter's payment of Rs.100 from that one.
    void init()
    {
        // Each row may leave a payment or a status behind, so each starts from a new database.
        TestDatabase::recreate();
        m_proxy->pointDataSourceHere();
        {
            // The block closes this connection before the window is made. These commits go through
            // whole because the proxy is armed only later, in the test body.
            Connection connection;
            KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(DayBookSchema::install(connection));
            OrderFixture::insertOrder(QStringLiteral("Ali"), {{"receipt_no", 1}, {"price", "400"}});
            // The last argument is what the caller takes to be paid so far, here nothing. It
            // leaves 100 paid and 300 due.
            KELMORA_VERIFY_OK(DayBook(connection).takePayment(1, rs("100"), PaymentKind::Balance, Now, Amount()));
        }
        m_recorder = std::make_unique<MessageRecorder>();
        // The two callbacks, for the menu and for the order screen, do nothing, as no row leaves
        // the day book.
        m_book = new frmDayBook([] {}, [](qint64, std::function<void()>) { return false; });
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
        box("txtReceiptNo")->setText(QStringLiteral("1"));
        // The order is chosen before the proxy is armed, so the window already holds 100 as paid
        // when the connection breaks under the action.
        click("lblFindOrder");
        QCOMPARE(text("txtPaid"), QStringLiteral("100"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void cleanup()
    {
        // The window goes first, while the recorder still stands to take whatever it might say.
        delete m_book.data();
        m_recorder.reset();
    }

    void actionWhoseCommitOrAnswerIsLostSaysWhatIsStored_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<CommitDroppingProxy::Drop>("drop");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("found");  // the box's last line
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("status");
        using Drop = CommitDroppingProxy::Drop;
        // %1 takes the name of the action. The answer-lost rows expect this text as the whole
        // message; the commit-lost rows expect theirs as its last line only.
        const QString lost = QStringLiteral("The database's answer to %1 was lost on the way. The program asked it again: ");
        const QString again = QStringLiteral("The program asked the database again: ");

        // The earlier 100 and this 100 make 200 paid. Had the program taken the other counter's
        // equal payment for its own, the commit-lost row below would wrongly say "stored".
        QTest::newRow("payment, answer lost")
            << Action::TakePayment << Drop::Answer << true
            << lost.arg("the payment") + "the payment of Rs.100 on receipt 1 is stored, so it must not be taken again."
            << "200" << "Not ready";
        QTest::newRow("payment, commit lost")
            << Action::TakePayment << Drop::Commit << false
            << again + "the payment of Rs.100 on receipt 1 was not stored; take it again." << "100" << "Not ready";
        QTest::newRow("ready, answer lost") << Action::Ready << Drop::Answer << true
                                            << lost.arg("the status Ready") + "receipt 1 is marked ready on 12/24/2026."
                                            << "100" << "Ready 12/24/2026";
        QTest::newRow("ready, commit lost") << Action::Ready << Drop::Commit << false
                                            << again + "receipt 1 was not marked ready; mark it again." << "100"
                                            << "Not ready";
        // Collecting takes the balance as well: 400 - 100 = 300, so 400 is paid in the end.
        QTest::newRow("collected, answer lost")
            << Action::Collected << Drop::Answer << true
            << lost.arg("the status Collected")
                   + "receipt 1 is marked collected at 12/24/2026 15:00, with the balance of Rs.300 taken, so it must "
                     "not be taken again."
            << "400" << "Collected 12/24/2026 15:00";
        QTest::newRow("collected, commit lost")
            << Action::Collected << Drop::Commit << false
            << again + "receipt 1 was not marked collected and the balance of Rs.300 was not taken; mark it again."
            << "100" << "Not ready";
    }

    void actionWhoseCommitOrAnswerIsLostSaysWhatIsStored()
    {
        QFETCH(Action, action);
        QFETCH(CommitDroppingProxy::Drop, drop);
        QFETCH(bool, stored);
        QFETCH(QString, found);
        QFETCH(QString, paid);
        QFETCH(QString, status);

        // Armed as the last thing before the action, so the next commit to pass is the action's
        // own and not one of the set-up.
        m_proxy->armForNextCommit(drop);
        switch (action) {
        case Action::TakePayment:
            // Typed over the amount on offer, to match the other counter's payment exactly.
            box("txtAmount")->setText(QStringLiteral("100"));
            click("lblTakePayment");
            break;
        case Action::Ready:
            click("lblReady");
            break;
        case Action::Collected:
            // The question comes up inside the click, so its answer has to be queued before it.
            m_recorder->answerNext(MessageSeam::Answer::Yes);
            click("lblCollected");
            QVERIFY(!m_recorder->messages.isEmpty());
            // The question is taken off the list here, so that the count below sees just the
            // message about the lost commit or answer.
            QVERIFY(m_recorder->messages.takeFirst().text.startsWith(QLatin1String("Rs.300 is still due")));
            break;
        }
        // Without a real loss the checks below would prove nothing, so the row fails here if the
        // proxy dropped nothing.
        QVERIFY2(m_proxy->droppedAnAnswer(), qPrintable(m_recorder->texts().join('|')));

        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message message = m_recorder->messages.first();
        qInfo("the box says: %s", qPrintable(message.text));
        if (stored)
            QCOMPARE(message.text, found);
        else
            QVERIFY2(message.text.endsWith(QLatin1Char('\n') + found), qPrintable(message.text));
        QCOMPARE(int(message.icon), int(MessageSeam::Icon::Information));

        // What the database holds: the one earlier payment and this one's,
        // once, or the earlier one alone.
        const OrderAccount held = account();
        QCOMPARE(held.paid.toText(), paid);
        // Ready stores no payment, so the count stays at 1. The other two add one when stored: 1 +
        // 1 = 2.
        const qsizetype taken = action == Action::Ready ? 0 : 1;
        QCOMPARE(held.payments.size(), 1 + (stored ? taken : 0));
        // Collected does not set the ready day on an order never marked ready, so this holds for
        // the Ready row alone.
        QCOMPARE(bool(held.order.readyOn), stored && action == Action::Ready);
        QCOMPARE(bool(held.order.collectedAt), stored && action == Action::Collected);

        // And the screen shows it as stored.
        QCOMPARE(text("txtPaid"), paid);
        QCOMPARE(text("txtStatus"), status);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(DayBookLostAnswerTest)
#include "tst_daybooklostanswer.moc"
