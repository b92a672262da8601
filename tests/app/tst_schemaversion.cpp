// The schema version a shop's database records: upgrade brings each older
// version (and a database that records none) up to this program's by the
// steps it lacks, check names the version, and a newer one is refused by the
// admin tool and by the log-on without anything being changed.

#include "adminprocess.h"
#include "connection.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"
#include "shoppassword.h"
#include "schemashop.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

namespace {
// Reads the tables over a connection of its own and returns them sorted in lower case, because the
// tests look names up with a case-sensitive contains. A connection that does not open gives an
// empty list.
QStringList tablesPresent()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return {};
    QStringList tables = connection.database().tables();
    for (QString& table : tables)
        table = table.toLower();
    tables.sort();
    return tables;
}

// Gathers the tables of each step from the shop's own up to the latest, and adds the table that
// records the version, which is taken from SchemaVersion and not from the steps. A step added
// later is covered without a change here.
QStringList everyTable()
{
    QStringList tables;
    for (int step = SchemaSteps::ShopTables; step <= SchemaSteps::Latest; ++step)
        tables << SchemaSteps::tablesOf(step);
    tables << QLatin1String(SchemaVersion::Table);
    tables.sort();
    return tables;
}
}  // namespace

// The tests share one pattern: init makes a database with a single order, makeShopAtSchema gives
// it the tables of one step and the record of another or none, and the tool is run on it. What the
// tool says and what the database then holds are both checked.
class SchemaVersionTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestDatabase::recreate();
        // This one order is the shop's data that must survive: the upgrade test reads its name
        // back, and the refusal test counts on exactly one row.
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, price) values ('Ayesha', 1250.5)"));
    }

    void upgradeBringsTheDatabaseUpToDate_data()
    {
        // holds is the step whose tables the database has, and recorded is the version it claims.
        // They are separate because a database can have every table and still record nothing, as
        // in the second row.
        QTest::addColumn<int>("holds");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QString>("said");

        // Between them the messages show what each step adds. From version 1 ten tables are
        // missing, from 2 eight, from 3 seven, from 5 five and from 6 two. The version numbers and
        // table names are written out, so a new step means new texts here, while the checks that
        // use SchemaSteps::Latest follow by themselves.
        QTest::newRow("made elsewhere, the shop's tables only")
            << 1 << NoSchemaVersion
            << "The database of kelmora recorded no schema version; it now records version 7: added order_status, "
               "payment, price_list, shop_setting, receipt_issued, payment_method, day_close, day_close_method, "
               "garment_note and message_sent.";
        QTest::newRow("made by an earlier set-up, every table")
            << 7 << NoSchemaVersion
            << "The database of kelmora recorded no schema version; it now records version 7: no table was missing.";
        QTest::newRow("version 1") << 1 << 1
                                   << "Upgraded the database of kelmora from schema version 1 to 7: added "
                                      "order_status, payment, price_list, shop_setting, receipt_issued, payment_method, "
                                      "day_close, day_close_method, garment_note and message_sent.";
        QTest::newRow("version 2") << 2 << 2
                                   << "Upgraded the database of kelmora from schema version 2 to 7: added price_list, "
                                      "shop_setting, receipt_issued, payment_method, day_close, day_close_method, "
                                      "garment_note and message_sent.";
        QTest::newRow("version 3") << 3 << 3
                                   << "Upgraded the database of kelmora from schema version 3 to 7: added "
                                      "shop_setting, receipt_issued, payment_method, day_close, day_close_method, "
                                      "garment_note and message_sent.";
        QTest::newRow("version 5") << 5 << 5
                                   << "Upgraded the database of kelmora from schema version 5 to 7: added "
                                      "payment_method, day_close, day_close_method, garment_note and message_sent.";
        QTest::newRow("version 6") << 6 << 6
                                   << "Upgraded the database of kelmora from schema version 6 to 7: added "
                                      "garment_note and message_sent.";
        // At the latest version the command still succeeds, but must say that it changed nothing.
        QTest::newRow("version 7") << 7 << 7
                                   << "The database of kelmora is at schema version 7, this program's; nothing was "
                                      "changed.";
    }

    void upgradeBringsTheDatabaseUpToDate()
    {
        QFETCH(int, holds);
        QFETCH(int, recorded);
        QFETCH(QString, said);
        makeShopAtSchema(holds, recorded);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("upgrade")});

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // The whole line has to match, so a table left out of the message, or named without being
        // due, fails the row.
        QVERIFY2(run.lines().contains(said), qPrintable(run.output));
        QCOMPARE(recordedSchemaVersion(), std::optional<int>(SchemaSteps::Latest));
        // Beside them SQLite keeps sqlite_sequence for the numbered keys.
        const QStringList present = tablesPresent();
        // Each expected table is looked up by itself; comparing the two lists would fail on tables
        // that the engine adds.
        for (const QString& table : everyTable())
            QVERIFY2(present.contains(table), qPrintable(table + QStringLiteral(" is missing")));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select cust_name from customer")).toString(), QStringLiteral("Ayesha"));
        // These tables must be created empty. receipt_issued is not in the list because it starts
        // with a value, which is checked next.
        for (const char* table : {"order_status", "payment", "price_list", "shop_setting"})
            QCOMPARE(TestDatabase::count(QLatin1String(table)), 0);
        // The numbers given out start at the highest order stored.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select highest from receipt_issued")).toLongLong(),
                 TestDatabase::scalar(QStringLiteral("select max(receipt_no) from customer")).toLongLong());

        // A second run of the tool must agree with the record that the upgrade left.
        const AdminRun check = runAdmin({QStringLiteral("check")});
        QVERIFY2(check.lines().contains(QStringLiteral("schema version 7, this program's")), qPrintable(check.output));
    }

    // The day book's alias takes the same steps and, on a database that
    // records a version, records the latest; one that records none stays so.
    void addDayBookRecordsTheVersionOnlyWhereOneIsRecorded_data()
    {
        // after is the version expected once the command has run. In the second row it is
        // NoSchemaVersion again: the tables are added, but no record is begun.
        QTest::addColumn<int>("recorded");
        QTest::addColumn<int>("after");
        QTest::newRow("version 1") << 1 << SchemaSteps::Latest;
        QTest::newRow("no version") << NoSchemaVersion << NoSchemaVersion;
    }

    void addDayBookRecordsTheVersionOnlyWhereOneIsRecorded()
    {
        QFETCH(int, recorded);
        QFETCH(int, after);
        // Both rows hold the tables of step 1 only, so the same ten are missing and one message
        // serves for both. The rows differ only in the record.
        makeShopAtSchema(1, recorded);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("add-day-book")});

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.lines().contains(QStringLiteral("Added order_status, payment, price_list, shop_setting, receipt_issued, "
                                                     "payment_method, day_close, day_close_method, garment_note and message_sent to the "
                                                     "database of "
                                                     "kelmora; the orders, employees, expenditures and the password "
                                                     "are as they were.")),
                 qPrintable(run.output));
        // The table's column is a plain int, so the value standing for no version is turned into
        // the empty optional that recordedSchemaVersion gives.
        QCOMPARE(recordedSchemaVersion(), after == NoSchemaVersion ? std::nullopt : std::optional<int>(after));
    }

    void checkNamesTheVersion_data()
    {
        QTest::addColumn<int>("holds");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QString>("said");
        QTest::newRow("version 1") << 1 << 1
                                   << "schema version 1, older than this program's 7 (kelmora-admin upgrade brings "
                                      "it up to date)";
        QTest::newRow("version 2") << 2 << 2
                                   << "schema version 2, older than this program's 7 (kelmora-admin upgrade brings "
                                      "it up to date)";
        // The tables of step 6 are there but nothing is recorded. The empty text means that check
        // must print no version line at all, and not work a version out from the tables.
        QTest::newRow("no version") << 6 << NoSchemaVersion << "";
    }

    void checkNamesTheVersion()
    {
        QFETCH(int, holds);
        QFETCH(int, recorded);
        QFETCH(QString, said);
        makeShopAtSchema(holds, recorded);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("check")});

        // Comparing the filtered list, and not just searching it, also rules out a second line
        // about the version.
        const QStringList versionLines = run.lines().filter(QStringLiteral("schema version"));
        QCOMPARE(versionLines, said.isEmpty() ? QStringList() : QStringList{said});
    }

    // Commands that would write and one that only looks must all refuse alike. demo is asked for 5
    // orders, which would show in the count of customer if it went ahead.
    void newerVersionIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("upgrade") << QStringList{"upgrade"};
        QTest::newRow("add-day-book") << QStringList{"add-day-book"};
        QTest::newRow("check") << QStringList{"check"};
        QTest::newRow("demo") << QStringList{"demo", "--orders", "5"};
    }

    void newerVersionIsRefused()
    {
        QFETCH(QStringList, arguments);
        // The record says 8, one more than the latest, while the tables are those of step 1. A
        // command that ran its steps in spite of the record would therefore add payment, which is
        // looked for below.
        makeShopAtSchema(1, SchemaSteps::Latest + 1);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin(arguments);

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.lines().contains(QStringLiteral(
                     "kelmora-admin: the database of kelmora is not for this kelmora-admin: This shop's database has "
                     "schema version 8, which a newer Kelmora DB made; this one knows the versions up to 7. Use the "
                     "newer Kelmora DB; nothing was changed.")),
                 qPrintable(run.output));
        // Record, tables and orders are checked one by one, since the message's claim that nothing
        // was changed covers all three.
        QCOMPARE(recordedSchemaVersion(), std::optional<int>(SchemaSteps::Latest + 1));
        QVERIFY(!tablesPresent().contains(QStringLiteral("payment")));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
    }

    // Goes through ShopPassword directly, with no run of the admin tool, so the log-on has to make
    // its own check of the version.
    void logOnRefusesANewerVersion()
    {
        makeShopAtSchema(1, SchemaSteps::Latest + 1);
        TestDatabase::reconnect();

        ShopPassword password;
        const Outcome opened = password.open(AppSettings::connection());
        // Closed before the checks, because a failing QVERIFY returns from the test at once and
        // would skip it.
        password.close();

        QVERIFY(!opened.ok());
        // The expected text comes from SchemaVersion itself, so rewording it there does not break
        // this test.
        QCOMPARE(opened.error().description, SchemaVersion::newerThanProgram(SchemaSteps::Latest + 1).description);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(SchemaVersionTest)
#include "tst_schemaversion.moc"
