// The indexes the program's reads use on the shop's tables, on a shop made
// elsewhere without them: check names each one missing (and still finds the
// database serves the program), add-indexes makes them without changing a
// table, and changes nothing when run again or where a table is not one.

#include "adminprocess.h"
#include "connection.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"
#include "shopindexes.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Takes indexes away from a shop that has them, then runs kelmora-admin's check and add-indexes
// and compares what they print with what was taken. init() builds the complete shop before each
// row; the row then drops indexes and may put one of the shop's own, a view or a clashing name in
// their place. One test follows add-indexes through to a second run that finds nothing to do, the
// other expects it to refuse and make nothing. The names below are the indexes dropped for a shop
// made elsewhere.
const QStringList OurIndexes{QStringLiteral("customer_order_date"), QStringLiteral("customer_deliv_date"),
                             QStringLiteral("customer_phone"), QStringLiteral("emp_date"),
                             QStringLiteral("monthly_expend_date")};

// Under most PostgreSQL collations a plain index cannot serve a LIKE with a fixed beginning, while
// one with text_pattern_ops can. There phone becomes "phone text_pattern_ops"; on SQLite it stays
// phone.
QString patternIndexed(const QString& column)
{
    return TestDatabase::engine() == Engine::PostgreSQL ? column + QStringLiteral(" text_pattern_ops") : column;
}

void dropIndexes(const QStringList& names)
{
    for (const QString& name : names)
        TestDatabase::exec(QStringLiteral("DROP INDEX IF EXISTS ") + name);
}

// Keeps the order in which check printed the lines, and the test relies on it when it compares
// them by position.
QStringList missingLines(const AdminRun& run)
{
    return run.lines().filter(QRegularExpression(QStringLiteral("^warning: no index on ")));
}

// What the shop's tables hold, so that a change to one shows.
QString tablesAsTheyAre()
{
    // A row added or removed changes a count, and a changed name or phone changes the text at the
    // end, which begins with "customer 1; " for the one customer init() inserts.
    QString text;
    for (const QString& table : {QStringLiteral("customer"), QStringLiteral("emp"), QStringLiteral("monthly_expend")})
        text += QStringLiteral("%1 %2; ").arg(table).arg(TestDatabase::count(table));
    return text + TestDatabase::scalar(QStringLiteral("select cust_name || phone from customer")).toString();
}
}  // namespace

class TestShopIndexes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestDatabase::recreate();
        {
            // A shop of our own has every index: its day book's step adds the customers' others.
            Connection connection;
            KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(SchemaVersion::runStep(connection, SchemaSteps::DayBook));
        }
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, phone, order_date) values ('Ayesha', "
                                          "'0300 1234567', '2024-05-01')"));
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));
        TestDatabase::reconnect();
    }

    void checkNamesWhatIsMissingAndAddIndexesMakesIt_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("ownIndex");  // the shop's own index, made in place of ours
        QTest::addColumn<QStringList>("missing");

        QTest::newRow("every one there") << QStringList() << QString() << QStringList();
        // The columns stand in the order in which check is expected to name them, not just as a
        // set.
        QTest::newRow("made elsewhere without any")
            << OurIndexes << QString()
            << QStringList{QStringLiteral("customer (order_date)"), QStringLiteral("customer (deliv_date)"),
                           QStringLiteral("customer (phone)"), QStringLiteral("emp (date)"),
                           QStringLiteral("monthly_expend (date)")};
        // The index on phone counts by what it covers, not by its name, so of the two dropped just
        // emp (date) is missing. The %1 is filled in by the test, as the column is written
        // differently on each engine.
        QTest::newRow("the shop's own under another name")
            << QStringList{QStringLiteral("customer_phone"), QStringLiteral("emp_date")}
            << QStringLiteral("CREATE INDEX shop_phone_lookup ON customer (%1)") << QStringList{QStringLiteral("emp (date)")};
        // An index is searched by its leading column: one on cust_name and then deliv_date does
        // not find rows by deliv_date alone.
        QTest::newRow("one that serves another column first")
            << QStringList{QStringLiteral("customer_deliv_date")}
            << QStringLiteral("CREATE INDEX shop_orders_by_name ON customer (cust_name, deliv_date)")
            << QStringList{QStringLiteral("customer (deliv_date)")};
        // A partial index holds no entry for orders up to 2020-01-01, so it cannot serve a read
        // that may want those.
        QTest::newRow("one for part of the rows")
            << QStringList{QStringLiteral("customer_order_date")}
            << QStringLiteral("CREATE INDEX shop_recent ON customer (order_date) WHERE order_date > '2020-01-01'")
            << QStringList{QStringLiteral("customer (order_date)")};
    }

    void checkNamesWhatIsMissingAndAddIndexesMakesIt()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, ownIndex);
        QFETCH(QStringList, missing);
        dropIndexes(dropped);
        // Just the phone row's statement has a place to fill; arg() on a text without one would
        // print a warning.
        if (!ownIndex.isEmpty())
            TestDatabase::exec(ownIndex.contains(QLatin1String("%1")) ? ownIndex.arg(patternIndexed(QStringLiteral("phone")))
                                                                      : ownIndex);
        // Taken after the row's own changes and before the first admin run, so a difference at the
        // end comes from the commands.
        const QString tables = tablesAsTheyAre();

        const AdminRun checked = runAdmin({QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
        const QStringList lines = missingLines(checked);
        // The counts are compared first, so that lines[i] below stays within the list.
        QCOMPARE(lines.size(), missing.size());
        for (qsizetype i = 0; i < missing.size(); ++i)
            QVERIFY2(lines[i].startsWith(QStringLiteral("warning: no index on %1, which ").arg(missing[i])), qPrintable(lines[i]));
        // A missing index is a warning and no failure: check still ends with 0 and with this line.
        QCOMPARE(checked.lines().last(), QStringLiteral("The database serves Kelmora DB."));

        const AdminRun added = runAdmin({QStringLiteral("add-indexes")});
        QVERIFY2(added.exitCode == 0, qPrintable(added.output));
        // As many indexes made as were missing: none in the first row, and one where the shop's
        // own index already serves the phone.
        QCOMPARE(added.lines().filter(QRegularExpression(QStringLiteral("^Made the index "))).size(), missing.size());
        const AdminRun again = runAdmin({QStringLiteral("add-indexes")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        // The whole output is compared, so a second run that made an index or printed anything
        // more would fail.
        QCOMPARE(again.lines(), QStringList{QStringLiteral("The database of kelmora has every index the program uses; "
                                                           "nothing was changed.")});
        QVERIFY2(missingLines(runAdmin({QStringLiteral("check")})).isEmpty(), "check still finds one missing");
        QCOMPARE(tablesAsTheyAre(), tables);
    }

    void addIndexesIsRefusedChangingNothing_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("said");

        // Dropping the table drops its index with it, and no index can be made on a plain view, so
        // the one on emp can be neither found nor made.
        QTest::newRow("a view in a table's place")
            << QStringList{QStringLiteral("CREATE TABLE employee_source (emp_id INTEGER, emp_name VARCHAR(50))"),
                           QStringLiteral("DROP TABLE emp"),
                           QStringLiteral("CREATE VIEW emp AS SELECT emp_id, emp_name FROM employee_source")}
            << "kelmora-admin: no index was made on the database of kelmora: emp is a view, not a table: no index "
               "can be made on it. Nothing was changed.";
        // The name is taken by an index on cust_name: the program's own could not be made under
        // it, and this one does not serve phone.
        QTest::newRow("an index of that name on something else")
            << QStringList{QStringLiteral("DROP INDEX customer_phone"),
                           QStringLiteral("CREATE INDEX customer_phone ON customer (cust_name)")}
            << "kelmora-admin: no index was made on the database of kelmora: The database has an index named "
               "customer_phone already, which does not serve customer (phone): rename or drop it. Nothing was changed.";
    }

    void addIndexesIsRefusedChangingNothing()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, said);
        // Leaves one index that could be made without trouble, beside the obstacle the row sets
        // up. If it is still missing after the refusal, the command did not stop halfway with part
        // of its work done.
        dropIndexes({QStringLiteral("customer_order_date")});
        for (const QString& statement : statements)
            TestDatabase::exec(statement);
        TestDatabase::reconnect();

        const AdminRun added = runAdmin({QStringLiteral("add-indexes")});
        QCOMPARE(added.exitCode, 1);
        // Looks for a line equal to the whole message, not for a part of one.
        QVERIFY2(added.lines().contains(said), qPrintable(added.output));
        QVERIFY2(runAdmin({QStringLiteral("check")}).output.contains(QLatin1String("warning: no index on customer (order_date)")),
                 "an index was made");
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(TestShopIndexes)
#include "tst_shopindexes.moc"
