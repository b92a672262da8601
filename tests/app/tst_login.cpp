/*
 * Drives the log-on dialog as an operator would and checks what each attempt leaves behind: calls
 * of the menu callback, the dialog's visibility, the recorded messages and the requests to exit.
 * Before each test or data row a fresh database, recorder and dialog are made, so a test first
 * stores the password it needs, then types and clicks. Slots ending in _data fill the rows that
 * the slot of the same name fetches. A wrong password and a failing database are told apart by the
 * message and by whether the typed text is kept.
 */
#include "frmlogin.h"
#include "messagerecorder.h"
#include "passwordhash.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(MessageSeam::Icon)

class LoginTest : public QObject {
    Q_OBJECT

private:
    // Declared before the dialog, so that plain destruction also takes the dialog first, the order
    // that cleanup follows.
    std::unique_ptr<MessageRecorder> m_recorder;
    std::unique_ptr<frmLogin> m_dialog;
    // Counts calls of the callback handed to the dialog. Tests compare it with exactly 1, so a
    // log-on that called back twice would fail too.
    int m_menusOpened = 0;

    // Looked up anew on each call, because init replaces the dialog and a kept pointer would
    // dangle.
    QLineEdit* passwordBox() { return m_dialog->findChild<QLineEdit*>(QStringLiteral("txtLoginPass")); }
    QPushButton* logOnButton() { return m_dialog->findChild<QPushButton*>(QStringLiteral("cmdLogin")); }

    // Takes a QVariant so that a row can store a null as well as text. The value is bound, not
    // pasted into the statement, and so needs no quoting.
    void storePassword(const QVariant& stored)
    {
        TestDatabase::exec(QStringLiteral("insert into security (password) values (?)"), {stored});
    }

    // setText replaces what the box holds, so a second attempt does not add to the first. It cuts
    // at the box's 12 characters; the longest text typed here, "  Secret1 ", has 10.
    void logOnWith(const QString& typed)
    {
        passwordBox()->setText(typed);
        QTest::mouseClick(logOnButton(), Qt::LeftButton);
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusOpened = 0;
        // The lambda captures this and counts in the member itself, so the test object must
        // outlive the dialog.
        m_dialog = std::make_unique<frmLogin>([this] { ++m_menusOpened; });
        m_dialog->show();
    }

    void cleanup()
    {
        // The dialog goes while the recorder still lives, so anything it reports on its way out
        // has somewhere to go.
        m_dialog.reset();
        m_recorder.reset();
    }

    void dialogIsAsDesigned()
    {
        QCOMPARE(m_dialog->objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Kelmora DB    -Tandrel"));
        QCOMPARE(m_dialog->size(), QSize(209, 97));
        QCOMPARE(passwordBox()->maxLength(), 12);
        QCOMPARE(passwordBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(logOnButton()->text(), QStringLiteral("&Log On"));
        // With neither property set, Enter in the password box has no button to press;
        // enterDoesNotLogOnButAltLDoes checks the effect.
        QVERIFY(!logOnButton()->isDefault());
        QVERIFY(!logOnButton()->autoDefault());
    }

    void comparesTrimmedTypedTextExactly_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("logsOn");
        const QString hashOfSecret = *PasswordHash::hash(QStringLiteral("Secret1"));
        const QString hashOfEmpty = *PasswordHash::hash(QString());
        QTest::newRow("right") << QVariant(hashOfSecret) << "Secret1" << true;
        QTest::newRow("blanks around") << QVariant(hashOfSecret) << "  Secret1 " << true;
        QTest::newRow("other letter case") << QVariant(hashOfSecret) << "secret1" << false;
        QTest::newRow("wrong") << QVariant(hashOfSecret) << "Secret2" << false;
        // Trimming takes off blanks but leaves a tab, so eight characters meet a stored seven.
        QTest::newRow("tab is not a blank") << QVariant(hashOfSecret) << "Secret1\t" << false;
        QTest::newRow("empty stored, empty typed") << QVariant(hashOfEmpty) << "" << true;
        QTest::newRow("empty stored, blanks typed") << QVariant(hashOfEmpty) << "   " << true;
        QTest::newRow("legacy clear text") << QVariant("Secret1") << " Secret1" << true;
        QTest::newRow("legacy other case") << QVariant("Secret1") << "SECRET1" << false;
        // Only the typed side is trimmed: "Secret1" is compared with the stored " Secret1", which
        // no typing can produce.
        QTest::newRow("legacy with a blank can never match") << QVariant(" Secret1") << " Secret1" << false;
        QTest::newRow("legacy empty") << QVariant("") << " " << true;
        // A typed null variant, unlike the empty string of the row above: an empty password must
        // not open a row that holds no password.
        QTest::newRow("null matches nothing") << QVariant(QMetaType::fromType<QString>()) << "" << false;
    }

    void comparesTrimmedTypedTextExactly()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, logsOn);
        storePassword(stored);
        logOnWith(typed);
        QCOMPARE(m_menusOpened, logsOn ? 1 : 0);
        QCOMPARE(m_dialog->isVisible(), !logsOn);
        QCOMPARE(m_recorder->exitRequests, 0);
        if (logsOn) {
            QVERIFY(m_recorder->messages.isEmpty());
            return;
        }
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& message = m_recorder->messages.first();
        QCOMPARE(message.text, QStringLiteral("Invalid Old Password. Action Cancelled !"));
        QCOMPARE(message.title, QStringLiteral("Kelmora DB"));
        QCOMPARE(message.icon, MessageSeam::Icon::Information);
        QCOMPARE(int(message.buttons), int(MessageSeam::Buttons::Ok));
        // A wrong password empties the box, whereas a database failure keeps the typed text.
        QCOMPARE(passwordBox()->text(), QString());
    }

    // A successful log-on against clear text also rewrites the row. The stored value must then
    // look like a hash, match the same password and no longer contain it.
    void legacyClearTextIsReplacedByItsHash()
    {
        storePassword(QStringLiteral("Secret1"));
        logOnWith(QStringLiteral("Secret1"));
        QCOMPARE(m_menusOpened, 1);
        const QString stored = TestDatabase::scalar(QStringLiteral("select password from security")).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::matches(stored, QStringLiteral("Secret1")));
        QVERIFY(!stored.contains(QStringLiteral("Secret1")));
    }

    // One message and one menu after two attempts: the refusal leaves the dialog usable, and the
    // success adds no message.
    void wrongPasswordThenRightOne()
    {
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        logOnWith(QStringLiteral("nope"));
        logOnWith(QStringLiteral("Secret1"));
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_menusOpened, 1);
    }

    void failureShowsErrorBoxAndDialogStays_data()
    {
        QTest::addColumn<bool>("dataSourceMissing");
        QTest::newRow("data source missing") << true;
        QTest::newRow("security table empty") << false;
    }

    void failureShowsErrorBoxAndDialogStays()
    {
        QFETCH(bool, dataSourceMissing);
        if (dataSourceMissing) {
            storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
            // Removed only after the row is stored, since storing needs the data source. The other
            // data row stores nothing, so the table stays empty.
            TestDatabase::removeDataSource();
        }
        logOnWith(QStringLiteral("Secret1"));
        QCOMPARE(m_menusOpened, 0);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& message = m_recorder->messages.first();
        // The text starts with a number, perhaps negative, and a colon, then has its description
        // on the next line: "-12:", a line break, "text" would pass.
        QVERIFY2(message.text.contains(QRegularExpression(QStringLiteral("^-?\\d+:\r\n.+"))), qPrintable(message.text));
        QCOMPARE(message.icon, MessageSeam::Icon::Information);
        QCOMPARE(message.title, QStringLiteral("Kelmora DB"));
        QCOMPARE(passwordBox()->text(), QStringLiteral("Secret1"));
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    void closingWithoutLogOnEndsTheProgram()
    {
        m_dialog->close();
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    // The refused attempt must neither ask for the exit itself nor keep the later close from
    // asking for it.
    void closingAfterWrongPasswordEndsTheProgram()
    {
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        logOnWith(QStringLiteral("nope"));
        m_dialog->close();
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    void successfulLogOnDoesNotEndTheProgram()
    {
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        logOnWith(QStringLiteral("Secret1"));
        // Success takes the dialog off the screen as closing does, but must not count as leaving
        // without a log-on.
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    void enterDoesNotLogOnButAltLDoes()
    {
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        QApplication::setActiveWindow(m_dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        passwordBox()->setFocus();
        passwordBox()->setText(QStringLiteral("Secret1"));
        // Through the window, so that key presses pass the shortcut map as
        // the operator's do.
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Return);
        // The right password is already in the box, so an Enter that logged on would show here as
        // a count of 1.
        QCOMPARE(m_menusOpened, 0);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(logOnButton()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_L));
        // An access key clicks its button a moment later, as a pressed look.
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_L, Qt::AltModifier);
        QTRY_COMPARE(m_menusOpened, 1);
    }

    void focusedLogOnTakesEnterAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // The keypad's key is a different key code and carries its own modifier, so it gets a row
        // of its own.
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }

    void focusedLogOnTakesEnterAndSpace()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        storePassword(*PasswordHash::hash(QStringLiteral("Secret1")));
        QApplication::setActiveWindow(m_dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        passwordBox()->setFocus();
        QTest::keyClicks(passwordBox(), QStringLiteral("Secret1"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        // Makes sure that Tab reached the button; otherwise the next key would go to some other
        // control and the test would prove nothing.
        QCOMPARE(QApplication::focusWidget(), logOnButton());
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key(key), modifiers);
        QTRY_COMPARE(m_menusOpened, 1);
        QVERIFY(!m_dialog->isVisible());
    }

    void altWithALetterNoControlTakesTypesNothing()
    {
        QApplication::setActiveWindow(m_dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        passwordBox()->setFocus();
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_S);
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Q, Qt::AltModifier);
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_1, Qt::AltModifier);
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_E);
        // The plain S and E on either side show that the box had the focus all along, so the three
        // Alt keys between them were dropped, not sent elsewhere.
        QCOMPARE(passwordBox()->text(), QStringLiteral("se"));
        QCOMPARE(m_menusOpened, 0);
        QVERIFY(m_recorder->messages.isEmpty());
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(LoginTest)
#include "tst_login.moc"
