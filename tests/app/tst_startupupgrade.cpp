// The program's first log-on on a shop database that records an older
// schema version: the database is kept as it was in a backup, then brought up
// to date by the numbered steps, and the operator is told where the backup
// is. Databases up to date or recording no version are left alone; an
// upgrade that cannot run leaves the database as it was and says so.

#include "adminprocess.h"
#include "connection.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "messagerecorder.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"
#include "startupupgrade.h"
#include "schemashop.h"
#include "testdatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// What the backup holds: its recorded version and its orders' names, read
// from the SQLite copy, or from the dump as pg_restore writes it out.
QString heldIn(const QString& backup)
{
    if (TestDatabase::engine() == Engine::SQLite) {
        Connection connection;
        const QString driver = DataSourceRegistry::value(QStringLiteral("kelmora"), QStringLiteral("Driver"));
        if (!connection.openDriverText(EmbeddedDatabase::connectionText(backup, driver)).ok())
            return QStringLiteral("no connection");
        QSqlQuery query(connection.database());
        query.exec(QStringLiteral("select (select max(version) from kelmora_schema) || ' ' || cust_name from customer"));
        return query.next() ? query.value(0).toString() : QStringLiteral("nothing");
    }
    QProcess restore;
    restore.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--file=-"), backup});
    restore.waitForFinished(60000);
    return QString::fromUtf8(restore.readAllStandardOutput());
}
}  // namespace

class TestStartupUpgrade : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestDatabase::recreate();
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, price) values ('Ayesha', 1250.5)"));
        // A server shop's backup goes into the counter's data folder.
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
    }
    void cleanup() { m_data.reset(); }

    void olderDatabaseIsBackedUpThenUpgraded()
    {
        makeShopAtSchema(1, 1);
        TestDatabase::reconnect();
        QVERIFY(StartupUpgrade::isDue());

        MessageRecorder recorder;
        StartupUpgrade(adminProgram()).run(nullptr);

        QCOMPARE(recorder.messages.size(), 1);
        const QString said = recorder.texts().first();
        const QRegularExpressionMatch kept =
            QRegularExpression(QStringLiteral("before upgrading it: (\\S+kelmora-before-upgrade-[0-9-]+\\.(db|dump))")).match(said);
        QVERIFY2(kept.hasMatch(), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("from schema version 1 to %1").arg(SchemaSteps::Latest)), qPrintable(said));
        QCOMPARE(recordedSchemaVersion(), std::optional<int>(SchemaSteps::Latest));
        const QString backup = kept.captured(1);
        if (TestDatabase::engine() == Engine::SQLite) {
            QCOMPARE(QFileInfo(backup).absolutePath(), QFileInfo(DataSourceRegistry::value(QStringLiteral("kelmora"), QStringLiteral("Database"))).absolutePath());
            QCOMPARE(heldIn(backup), QStringLiteral("1 Ayesha"));
        } else {
            QVERIFY2(backup.startsWith(m_data->path() + QStringLiteral("/kelmora/")), qPrintable(backup));
            const QString dumped = heldIn(backup);
            QVERIFY2(dumped.contains(QStringLiteral("Ayesha")) && !dumped.contains(QStringLiteral("price_list")),
                     qPrintable(dumped));
        }
        QVERIFY(!StartupUpgrade::isDue());
    }

    void databaseNotDueIsLeftAlone_data()
    {
        QTest::addColumn<int>("holds");
        QTest::addColumn<int>("recorded");
        QTest::newRow("up to date") << SchemaSteps::Latest << SchemaSteps::Latest;
        QTest::newRow("no version recorded") << 1 << NoSchemaVersion;
    }

    void databaseNotDueIsLeftAlone()
    {
        QFETCH(int, holds);
        QFETCH(int, recorded);
        makeShopAtSchema(holds, recorded);
        TestDatabase::reconnect();

        MessageRecorder recorder;
        StartupUpgrade(adminProgram()).run(nullptr);

        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(recordedSchemaVersion(), recorded == NoSchemaVersion ? std::nullopt : std::optional<int>(recorded));
    }

    void upgradeThatCannotRunLeavesTheDatabaseAsItWas()
    {
        makeShopAtSchema(2, 2);
        TestDatabase::reconnect();

        MessageRecorder recorder;
        StartupUpgrade(QStringLiteral("/nonexistent/kelmora-admin")).run(nullptr);

        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.texts().first().contains(QStringLiteral("could not be brought up to date")),
                 qPrintable(recorder.texts().first()));
        QCOMPARE(recordedSchemaVersion(), std::optional<int>(2));
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
};

KELMORA_TEST_MAIN_EVERY_ENGINE(TestStartupUpgrade)
#include "tst_startupupgrade.moc"
