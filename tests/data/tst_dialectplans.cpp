// The statements a dialect writes for the snapshot's first step are planned
// by the engine without reading the whole table.

#include "connection.h"
#include "dialect.h"
#include "settings.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Both tests take the statement from the SQLite dialect and run it on a real connection: one asks
// the engine for its plan, the other checks the values it returns.
class DialectPlans : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    void rowRangeIsFoundWithoutAScan_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("customer") << QStringLiteral("customer");
        QTest::newRow("emp") << QStringLiteral("emp");
        QTest::newRow("monthly_expend") << QStringLiteral("monthly_expend");
    }

    void rowRangeIsFoundWithoutAScan()
    {
        QFETCH(QString, table);
        // The dialect is fixed to SQLite because EXPLAIN QUERY PLAN and the step texts checked
        // below belong to that engine.
        const std::unique_ptr<Dialect> dialect = Dialect::forEngine(Engine::SQLite);
        const QString statement = dialect->rowRangeStatement(table);
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QSqlQuery plan(connection.database());
        // With this prefix SQLite describes how it would run the statement and does not run it, so
        // empty tables are enough.
        QVERIFY2(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement), qPrintable(plan.lastError().text()));
        QStringList steps;
        // Column 3 of a plan row holds the readable description of the step, such as one starting
        // with SCAN or SEARCH.
        while (plan.next())
            steps << plan.value(3).toString();
        // Without this check a plan with no steps would pass, since the loop below would have
        // nothing to refuse.
        QVERIFY(!steps.isEmpty());
        // "SCAN CONSTANT ROW" is the one row of the outer select, not a table.
        for (const QString& step : steps)
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || step == QLatin1String("SCAN CONSTANT ROW"),
                     qPrintable(steps.join(QLatin1String("; "))));
    }

    void rowRangeGivesBothEnds()
    {
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "A"}});
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "B"}});
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "C"}});
        // Deleting the first row moves the low end up. If the rows were numbered 1 to 3, the range
        // must now be 2 to 3, so a statement that assumed a start at 1 would fail.
        TestDatabase::exec(QStringLiteral("delete from emp where emp_name = 'A'"));
        const std::unique_ptr<Dialect> dialect = Dialect::forEngine(Engine::SQLite);
        const QString statement = dialect->rowRangeStatement(QStringLiteral("emp"));
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QSqlQuery range(connection.database());
        QVERIFY(range.exec(statement));
        QVERIFY(range.next());
        // Column 0 is the low end and column 1 the high end. Both are compared with what plain min
        // and max queries find.
        QCOMPARE(range.value(0).toLongLong(), TestDatabase::scalar(QStringLiteral("select min(rowid) from emp")).toLongLong());
        QCOMPARE(range.value(1).toLongLong(), TestDatabase::scalar(QStringLiteral("select max(rowid) from emp")).toLongLong());
    }
};

KELMORA_TEST_MAIN_CORE(DialectPlans)
#include "tst_dialectplans.moc"
