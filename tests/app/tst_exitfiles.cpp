// However the program ends, the database file alone holds everything stored:
// a copy of the file without its write-ahead log has the day's orders.

#include "connection.h"
#include "embeddeddatabase.h"
#include "messagerecorder.h"
#include "openconnections.h"
#include "orderscreendriver.h"
#include "testdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <memory>

class ExitFilesTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

    static QString databaseFile() { return TestDatabase::directory() + QStringLiteral("/kelmora.db"); }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        close();
        m_recorder.reset();
    }

    void orderStoredOnAnOpenScreenIsInTheFileAlone()
    {
        open();
        click("lblNext");
        fillValidOrder(QStringLiteral("Zainab"));
        click("lblUpdate");
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);

        // The way out of the program, with the order screen still open behind it.
        OpenConnections::closeAll();

        const QFileInfo log(databaseFile() + QStringLiteral("-wal"));
        QVERIFY2(!log.exists() || log.size() == 0, qPrintable(QString::number(log.size())));
        const QString copy = TestDatabase::directory() + QStringLiteral("/copy.db");
        QFile::remove(copy);
        QVERIFY(QFile::copy(databaseFile(), copy));
        Connection copied;
        KELMORA_VERIFY_OK(copied.openDriverText(EmbeddedDatabase::connectionText(copy)));
        QSqlQuery names(copied.database());
        QVERIFY(names.exec(QStringLiteral("select cust_name from customer")));
        QVERIFY(names.next());
        QCOMPARE(names.value(0).toString(), QStringLiteral("Zainab"));
    }
};

KELMORA_TEST_MAIN(ExitFilesTest)
#include "tst_exitfiles.moc"
