/*
 * Round-trips connection settings through their text forms, using passwords and user names full of
 * characters that such text treats as syntax. The report text is written, parsed back and compared
 * field by field. The driver text is proven by logging in to a real server as a role created with
 * the same password. Both password tests draw on one shared set of rows.
 */
#include "connection.h"
#include "connectiontext.h"
#include "settings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

// The connection texts made from the settings read back as the settings
// they were made from: the report engine's by its own reader, the driver's
// by the database server that checks the password.
class ConnectionTextTest : public QObject {
    Q_OBJECT

private:
    // Numbers the roles, because PostgreSQL roles belong to the whole server and not to one
    // database.
    int m_roles = 0;

    // Unless the writer quotes it, "p;DSN=q" would end the password at "p" and name another data
    // source.
    static void addPasswords()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "58zephyrbox";
        QTest::newRow("equals sign") << "x=y";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("closing brace") << "a}b";
        QTest::newRow("in braces") << "{x}";
        QTest::newRow("leading blank") << " lead";
        QTest::newRow("trailing blank") << "trail ";
        QTest::newRow("a data source of its own") << "p;DSN=q";
        QTest::newRow("a user of its own") << "p;UID=q";
        QTest::newRow("only braces") << "}{";
    }

private slots:
    void init() { TestDatabase::recreate(); }

    void reportTextReadsBackItsPassword_data()
    {
        addPasswords();
        // Tried on the report text only: PostgreSQL keeps an empty password as none, so no role
        // could log in with it.
        QTest::newRow("empty") << "";
    }
    void reportTextReadsBackItsPassword()
    {
        QFETCH(QString, password);
        ConnectionSettings written;
        written.password = password;
        const Result<ConnectionSettings> read = ConnectionText::readReportText(ConnectionText::reportText(written));
        KELMORA_VERIFY_OK(read);
        QCOMPARE(read.value().password, password);
        // The user and data source were left at their defaults, so a password such as "p;UID=q"
        // that spills over shows up here as user "q".
        QCOMPARE(read.value().user, written.user);
        QCOMPARE(read.value().dataSourceName, written.dataSourceName);
    }

    void reportTextReadsBackItsUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << "admin";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("a password of its own") << "a;PWD=b";
        QTest::newRow("in braces") << "{admin}";
        QTest::newRow("blanks") << " admin ";
        QTest::newRow("empty") << "";
    }

    void reportTextReadsBackItsUser()
    {
        QFETCH(QString, user);
        ConnectionSettings written;
        written.user = user;
        // The password needs quoting too, so each row tests two awkward values side by side in one
        // text.
        written.password = QStringLiteral("x;PWD=y");
        written.dataSourceName = QStringLiteral("shop_2");
        const Result<ConnectionSettings> read = ConnectionText::readReportText(ConnectionText::reportText(written));
        KELMORA_VERIFY_OK(read);
        QCOMPARE(read.value().user, user);
        QCOMPARE(read.value().password, written.password);
        QCOMPARE(read.value().dataSourceName, written.dataSourceName);
    }

    // The server knows the role by the password itself: the driver's text
    // hands it over whole, and nothing of it is read as another attribute.
    void serverTakesThePasswordOfTheDriverText_data()
    {
        // A skip in the data function skips the whole test, not just one row.
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("The SQLite driver checks no password.");
        addPasswords();
    }

    void serverTakesThePasswordOfTheDriverText()
    {
        QFETCH(QString, password);
        // Process 4321 names its second role kelmora_text_4321_2, so runs side by side do not
        // collide.
        const QString role =
            QStringLiteral("kelmora_text_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_roles);
        TestDatabase::createServerRole(role, password);
        ConnectionSettings settings = AppSettings::connection();
        settings.user = role;
        settings.password = password;
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(settings));
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(QStringLiteral("select current_user")) && query.next());
        QCOMPARE(query.value(0).toString(), role);
        // The text the open connection reports carries neither the role nor its password.
        QCOMPARE(connection.connectionText(), QStringLiteral("DSN=kelmora"));
        // The query outlives the close below, so its result is released first.
        query.finish();
        connection.close();

        // The same role with another password is refused: the password was checked.
        settings.password = password + QLatin1Char('x');
        QVERIFY(!connection.open(settings).ok());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ConnectionTextTest)
#include "tst_connectiontext.moc"
