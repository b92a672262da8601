/*
 * Replaces the security table with one that has only a password column, fills it with clear text,
 * and works the real log-on and password dialogs by setting their fields and clicking their
 * buttons. The table is then read back to see what the dialogs stored. The old table has to be
 * made before a dialog is used, and the message recorder, made anew for each test, has to stay
 * empty where a step should succeed without complaint.
 */
#include "frmlogin.h"
#include "frmpassword.h"
#include "messagerecorder.h"
#include "passwordhash.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

// The log-on and the change of password on a shop database made before
// passwords were hashed, by a tool that gave the security table nothing but
// its password column: no key, the password in clear.
class ShopDatabasesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

    static void makeKeylessSecurity(const QStringList& passwords)
    {
        TestDatabase::replaceTable(QStringLiteral("security"), QStringLiteral("password VARCHAR(255)"));
        for (const QString& password : passwords)
            TestDatabase::exec(QStringLiteral("insert into security (password) values (?)"), {password});
    }

    // Fetches one row per query. The ordering makes the offsets 0 and 1 of a two-row table reach
    // different rows, which an unordered select would not promise.
    static QStringList storedPasswords()
    {
        QStringList passwords;
        const qint64 rows = TestDatabase::count(QStringLiteral("security"));
        for (qint64 offset = 0; offset < rows; ++offset) {
            passwords << TestDatabase::scalar(
                             QStringLiteral("select password from security order by password limit 1 offset %1")
                                 .arg(offset))
                             .toString();
        }
        return passwords;
    }

    // Logs on with the typed password; whether the main menu opened.
    bool logOn(const QString& typed)
    {
        // The dialog's callback counts the openings, so a menu opened twice counts as a failure
        // just as none does.
        int menusOpened = 0;
        auto dialog = std::make_unique<frmLogin>([&menusOpened] { ++menusOpened; });
        dialog->show();
        dialog->findChild<QLineEdit*>(QStringLiteral("txtLoginPass"))->setText(typed);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        return menusOpened == 1;
    }

    void changePassword(const QString& oldPassword, const QString& newPassword)
    {
        // The dialog may delete itself when it closes. The QPointer then turns null and the delete
        // below does nothing, instead of freeing it twice.
        QPointer<frmPassword> dialog = new frmPassword([] {});
        dialog->show();
        dialog->findChild<QLineEdit*>(QStringLiteral("txtOldPass"))->setText(oldPassword);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtNewPass"))->setText(newPassword);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtReEnterPass"))->setText(newPassword);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        delete dialog.data();
        // A deleteLater waits for an event loop, which is not running here, so pending deletions
        // are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup() { m_recorder.reset(); }

    void plainPasswordInKeylessTableLogsOnAndBecomesAHash()
    {
        makeKeylessSecurity({QStringLiteral("Secret1"), QStringLiteral("other row")});
        QVERIFY(logOn(QStringLiteral(" Secret1 ")));
        QCOMPARE(m_recorder->texts(), QStringList());

        const QStringList stored = storedPasswords();
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.contains(QStringLiteral("other row")));
        // The hash may sort before or after "other row", so its place is worked out: if the other
        // row is at 0 the hash is at 1, otherwise at 0.
        const QString hash = stored.at(stored.indexOf(QStringLiteral("other row")) == 0 ? 1 : 0);
        QVERIFY2(PasswordHash::isHash(hash), qPrintable(hash));
        QVERIFY(PasswordHash::matches(hash, QStringLiteral("Secret1")));
    }

    void changeOfPasswordWorksOnKeylessTable()
    {
        makeKeylessSecurity({QStringLiteral("Secret1")});
        QVERIFY(logOn(QStringLiteral("Secret1")));
        changePassword(QStringLiteral("Secret1"), QStringLiteral("Fresh2"));
        QCOMPARE(m_recorder->texts(), QStringList());

        const QStringList stored = storedPasswords();
        QCOMPARE(stored.size(), 1);
        QVERIFY(PasswordHash::matches(stored.first(), QStringLiteral("Fresh2")));
        // Tried after the recorder was checked, so a message about this refused log-on cannot
        // upset that check.
        QVERIFY(!logOn(QStringLiteral("Secret1")));
        QVERIFY(logOn(QStringLiteral("Fresh2")));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(ShopDatabasesTest)
#include "tst_shopdatabases.moc"
