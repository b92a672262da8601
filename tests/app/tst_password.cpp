/*
 * Drives the password dialog through its own boxes and button against a real database, then checks
 * the stored row, the messages shown and the return of the menu. For each test and each data row,
 * init recreates the data and builds a recorder, a plain widget playing the menu and the dialog,
 * whose callback counts the messages so far and shows that widget. A test stores a password, fills
 * the boxes with type, presses OK or a key, and reads the result through storedPassword and
 * verifyMessage. The callback uses the recorder and the menu, so cleanup destroys the dialog
 * before them.
 */
#include "frmpassword.h"
#include "messagerecorder.h"
#include "passwordhash.h"
#include "settings.h"
#include "shoppassword.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(MessageSeam::Icon)

namespace {
// Both texts are compared character by character, down to the blank before the exclamation mark.
// InvalidOld also decides a branch in okHasThreeOutcomes.
const char* const InvalidOld = "Invalid Old Password. Action Cancelled !";
const char* const Mismatch = "Passwords didnot Match. Action Cancelled !";
}  // namespace

// The change of the shop's password on the real data source, from a hidden
// main menu.
class PasswordTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    std::unique_ptr<QWidget> m_menu;
    // Turns null when the dialog is destroyed, so a test may ask whether it still exists after a
    // close, and cleanup may delete it in either case.
    QPointer<frmPassword> m_dialog;
    // How many messages had been shown each time the menu was shown again.
    QList<qsizetype> m_menuShownAfterMessages;

    // The callers use the result at once, so the name must be an object name the dialog gives to
    // one of its boxes.
    QLineEdit* box(const char* name) { return m_dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* okButton() { return m_dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")); }

    static void storePassword(const QVariant& stored)
    {
        // The value goes in as a parameter, so the same call stores a hash, a password in clear or
        // a null. The table starts without a row, as okHasThreeOutcomes counts exactly one after
        // this insert.
        TestDatabase::exec(QStringLiteral("insert into security (password) values (?)"), {stored});
    }

    static std::optional<QString> storedPassword()
    {
        const QVariant value = TestDatabase::scalar(QStringLiteral("select password from security"));
        // QVariant::toString would turn a null into an empty string. The row without a stored
        // password needs the two kept apart.
        if (value.isNull())
            return std::nullopt;
        return value.toString();
    }

    // Sets the texts directly instead of typing them key by key. QLineEdit cuts a text set this
    // way at its maximum length, which is 12 here, so longer test passwords would not arrive
    // whole.
    void type(const QString& oldPassword, const QString& newPassword, const QString& reEntered)
    {
        box("txtOldPass")->setText(oldPassword);
        box("txtNewPass")->setText(newPassword);
        box("txtReEnterPass")->setText(reEntered);
    }

    void verifyMessage(const QString& text)
    {
        // The count comes first because first() must not be called on an empty list. A failed
        // QCOMPARE leaves this helper only: the test counts as failed, but its caller goes on.
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& message = m_recorder->messages.first();
        QCOMPARE(message.text, text);
        QCOMPARE(message.title, QStringLiteral("Kelmora DB"));
        QCOMPARE(message.icon, MessageSeam::Icon::Information);
        QCOMPARE(int(message.buttons), int(MessageSeam::Buttons::Ok));
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        // The same test object serves all the rows, so counts left by the previous one would still
        // be here.
        m_menuShownAfterMessages.clear();
        m_menu = std::make_unique<QWidget>();
        // The callback captures this, not the two objects, and so reads whatever m_recorder and
        // m_menu hold when it runs. Both must be set before the dialog can close and stay alive
        // until it is gone.
        m_dialog = new frmPassword([this] {
            // Counted before the menu is shown: a first entry of 0 means the menu came back ahead
            // of any message.
            m_menuShownAfterMessages << m_recorder->messages.size();
            m_menu->show();
        });
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    void cleanup()
    {
        delete m_dialog.data();
        // Carries out pending deleteLater calls now, while the menu and the recorder still exist,
        // instead of in the event loop of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_menu.reset();
        m_recorder.reset();
    }

    void dialogIsAsDesigned()
    {
        QCOMPARE(m_dialog->objectName(), QStringLiteral("frmPassword"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Change Password"));
        // At 15 twips to the pixel, 4185 / 15 = 279 and 2655 / 15 = 177.
        QCOMPARE(m_dialog->size(), QSize(279, 177));  // 4185 by 2655 twips
        // Equal smallest and largest sizes mean that the operator cannot resize the dialog.
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        QCOMPARE(m_dialog->windowType(), Qt::Window);
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!m_dialog->isModal());

        const std::pair<const char*, const char*> rows[] = {
            {"Label1", "Old Password:"}, {"Label2", "New Password:"}, {"Label3", "Re Enter Password:"}};
        // Matched with rows by index, so the order must be the same in both arrays.
        const char* const boxes[] = {"txtOldPass", "txtNewPass", "txtReEnterPass"};
        for (int row = 0; row < 3; ++row) {
            QLabel* caption = m_dialog->findChild<QLabel*>(QLatin1String(rows[row].first));
            QLineEdit* edit = box(boxes[row]);
            QCOMPARE(caption->text(), QLatin1String(rows[row].second));
            QVERIFY(caption->font().bold());
            QVERIFY(caption->geometry().right() < edit->x());
            // Measured with the caption's own font, which is bold and therefore wider than the
            // plain face.
            QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width());
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->maxLength(), 12);
        }
        QCOMPARE(okButton()->text(), QStringLiteral("&OK"));
    }

    void focusVisitsTheBoxesThenOk()
    {
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window has to be active before focus is read or keys are sent to it.
        QApplication::setActiveWindow(m_dialog);
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        QCOMPARE(QApplication::focusWidget(), box("txtOldPass"));
        QStringList visited;
        // Three boxes and one button make four stops; the fourth Tab shows that the focus wraps
        // round to the first box.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{QStringLiteral("txtNewPass"), QStringLiteral("txtReEnterPass"),
                                       QStringLiteral("cmdOK"), QStringLiteral("txtOldPass")}));
    }

    void enterDoesNotPressOkButAltODoes()
    {
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        QApplication::setActiveWindow(m_dialog);
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        type(QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1"));
        box("txtReEnterPass")->setFocus();
        // Sent to the window rather than to a box, so that it takes the route of a real key: to
        // the widget with the focus, with any default button having its chance to react.
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_menuShownAfterMessages.isEmpty());
        // The access key comes from the ampersand in the caption "&OK", and works while the focus
        // is still in a box.
        QTest::keyClick(box("txtReEnterPass"), Qt::Key_O, Qt::AltModifier);
        // An access key presses its button as a click would, visibly: the
        // click itself comes a moment later.
        QTRY_VERIFY(!m_dialog || !m_dialog->isVisible());
        QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("New1")));
    }

    void focusedOkTakesEnterAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void focusedOkTakesEnterAndSpace()
    {
        QFETCH(int, key);
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        QApplication::setActiveWindow(m_dialog);
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        type(QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1"));
        box("txtReEnterPass")->setFocus();
        // The focus reaches the button by Tab from the last box, as an operator would move it, and
        // the next line makes sure of it before the key is sent.
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdOK"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key(key));
        QTRY_VERIFY(!m_dialog || !m_dialog->isVisible());
        QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("New1")));
    }

    // The rows fix the order of the checks. The old password is judged first, so a wrong one hides
    // a mismatch. It is compared without outer blanks but with regard to letter case. The two new
    // ones are compared as typed: "New1" and "New1 " differ, and two empty ones are refused, while
    // three blanks in both pass and are stored as an empty password.
    void okHasThreeOutcomes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("reEntered");
        QTest::addColumn<QString>("message");       // empty: the change is made silently
        QTest::addColumn<QString>("nowMatching");   // what the stored password is afterwards
        QTest::addColumn<QString>("notMatching");
        QTest::addColumn<bool>("boxesEmptied");

        const QVariant secret = *PasswordHash::hash(QStringLiteral("Secret1"));
        const QString changed;
        QTest::newRow("changed") << secret << "Secret1" << "New1" << "New1" << changed << "New1" << "Secret1"
                                 << false;
        QTest::newRow("old typed with blanks around")
            << secret << "  Secret1 " << "New1" << "New1" << changed << "New1" << "Secret1" << false;
        QTest::newRow("new stored without its blanks")
            << secret << "Secret1" << " New1  " << " New1  " << changed << "New1" << " New1  " << false;
        QTest::newRow("new of blanks stored as empty")
            << secret << "Secret1" << "   " << "   " << changed << "" << "Secret1" << false;
        QTest::newRow("old kept in clear by an older database")
            << QVariant(QStringLiteral("Secret1")) << "Secret1" << "New1" << "New1" << changed << "New1" << "Secret1"
            << false;
        QTest::newRow("wrong old") << secret << "Secret2" << "New1" << "New1" << InvalidOld << "Secret1" << "New1"
                                   << false;
        QTest::newRow("old in another letter case")
            << secret << "SECRET1" << "New1" << "New1" << InvalidOld << "Secret1" << "New1" << false;
        QTest::newRow("wrong old and a mismatch")
            << secret << "Secret2" << "New1" << "New2" << InvalidOld << "Secret1" << "New1" << false;
        // A null that still has the string type. The empty old password typed here must not count
        // as equal to it.
        QTest::newRow("no stored password matches nothing")
            << QVariant(QMetaType::fromType<QString>()) << "" << "New1" << "New1" << InvalidOld << "" << "New1"
            << false;
        QTest::newRow("mismatch") << secret << "Secret1" << "New1" << "New2" << Mismatch << "Secret1" << "New1"
                                  << true;
        QTest::newRow("differ by a trailing blank")
            << secret << "Secret1" << "New1" << "New1 " << Mismatch << "Secret1" << "New1" << true;
        QTest::newRow("differ in letter case")
            << secret << "Secret1" << "New1" << "new1" << Mismatch << "Secret1" << "New1" << true;
        QTest::newRow("both empty") << secret << "Secret1" << "" << "" << Mismatch << "Secret1" << "" << true;
    }

    void okHasThreeOutcomes()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, reEntered);
        QFETCH(QString, message);
        QFETCH(QString, nowMatching);
        QFETCH(QString, notMatching);
        QFETCH(bool, boxesEmptied);

        storePassword(stored);
        m_menu->hide();
        type(oldPassword, newPassword, reEntered);
        // A mouse click presses the button within this call, so the checks below need no waiting,
        // unlike those after an access key.
        QTest::mouseClick(okButton(), Qt::LeftButton);

        if (message.isEmpty())
            QVERIFY(m_recorder->messages.isEmpty());
        else
            verifyMessage(message);
        // The menu came back before anything else happened.
        QVERIFY(!m_menuShownAfterMessages.isEmpty());
        QCOMPARE(m_menuShownAfterMessages.first(), 0);
        QVERIFY(m_menu->isVisible());
        QVERIFY(!m_dialog->isVisible());
        // Only the mismatch outcomes empty the two new boxes. After a wrong old password "New1" is
        // still there, so both sides are false.
        QCOMPARE(box("txtNewPass")->text().isEmpty(), boxesEmptied || newPassword.isEmpty());
        QCOMPARE(box("txtReEnterPass")->text().isEmpty(), boxesEmptied || reEntered.isEmpty());
        QCOMPARE(box("txtOldPass")->text(), oldPassword);

        // A change must update the one row, not add a second.
        QCOMPARE(TestDatabase::count(QStringLiteral("security")), 1);
        const std::optional<QString> now = storedPassword();
        // A refused change must leave the null as it was, and there is no stored text for the
        // checks below to match.
        if (stored.isNull() && message == QLatin1String(InvalidOld)) {
            QVERIFY(!now.has_value());
            return;
        }
        QVERIFY(PasswordHash::matches(now, nowMatching));
        QVERIFY(!PasswordHash::matches(now, notMatching));
        if (message.isEmpty()) {
            // Holds for the row that began with a password in clear too: a successful change
            // replaces it with a hash.
            QVERIFY(PasswordHash::isHash(*now));
            // Every string contains the empty one, so the row whose new password is blanks is let
            // off.
            QVERIFY(!now->contains(nowMatching) || nowMatching.isEmpty());
        }
    }

    void closeBoxShowsTheMenuAndChangesNothing()
    {
        // Stored in clear so that the last line can compare the exact text and notice any
        // rewriting, even one of the same password.
        storePassword(QStringLiteral("Secret1"));
        m_menu->hide();
        type(QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1"));
        m_dialog->close();
        QVERIFY(m_menu->isVisible());
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(storedPassword(), std::optional<QString>(QStringLiteral("Secret1")));
    }

    void failureLeavesTheDialogOpen_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("data source missing") << "data source";
        QTest::newRow("security table empty") << "empty";
        QTest::newRow("security table missing") << "missing";
        QTest::newRow("store refused") << "refused";
    }

    void failureLeavesTheDialogOpen()
    {
        QFETCH(QString, failure);
        // The password goes in before the source, the table or the right to update is taken away,
        // since the insert itself needs them.
        if (failure != u"empty")
            storePassword(QStringLiteral("Secret1"));
        if (failure == u"data source")
            TestDatabase::removeDataSource();
        if (failure == u"missing")
            TestDatabase::exec(QStringLiteral("drop table security"));
        if (failure == u"refused")
            TestDatabase::refuseUpdatesOf(QStringLiteral("security"));
        m_menu->hide();
        type(QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1"));
        QTest::mouseClick(okButton(), Qt::LeftButton);

        // The error box with what the data layer reports for the same steps.
        ShopPassword probe;
        // The wording of an error depends on the database, so it is not written down here. The
        // dialog's steps are repeated, open and then store, and the first one to fail supplies the
        // text expected in the message.
        Outcome failed = probe.open(AppSettings::connection());
        if (failed.ok())
            failed = probe.store(QStringLiteral("New1"));
        QVERIFY(!failed.ok());
        QVERIFY(!failed.error().description.isEmpty());
        verifyMessage(MessageSeam::errorText(failed.error()));
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_menu->isVisible());
        QCOMPARE(box("txtOldPass")->text(), QStringLiteral("Secret1"));
        QCOMPARE(box("txtNewPass")->text(), QStringLiteral("New1"));
        QCOMPARE(box("txtReEnterPass")->text(), QStringLiteral("New1"));
        // With the table empty or dropped there is no old password to read back; in the other two
        // cases it must be unchanged.
        if (failure != u"empty" && failure != u"missing")
            QCOMPARE(storedPassword(), std::optional<QString>(QStringLiteral("Secret1")));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(PasswordTest)
#include "tst_password.moc"
