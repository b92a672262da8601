// A report's selection as the engine runs it: long chains and the deepest
// formulas run on each engine, and amounts compare with numbers exactly.

#include "connection.h"
#include "reportfixture.h"
#include "reportquery.h"
#include "selectionformula.h"
#include "selectionmatch.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

using namespace ReportFixture;

namespace {
// The rows of the query that the formula selects, by the column's text.
QStringList selected(const QString& query, const QString& formula, const QString& column, QString* sql = nullptr)
{
    // QTest::qFail() records the failure but does not leave the function, and a helper that
    // returns a value cannot use QVERIFY, so each error path also returns an empty list. The
    // recorded failure still counts for a data row that expects no rows, such as "= between two
    // amounts".
    const auto parsed = SelectionFormula::parse(formula);
    if (!parsed.ok()) {
        QTest::qFail(qPrintable(parsed.error().description), __FILE__, __LINE__);
        return {};
    }
    Connection connection;
    const Outcome opened = connection.open(AppSettings::connection());
    if (!opened.ok()) {
        QTest::qFail(qPrintable(opened.error().description), __FILE__, __LINE__);
        return {};
    }
    const Result<ReportRows> rows = ReportQuery::read(connection, query, &*parsed.value());
    if (!rows.ok()) {
        QTest::qFail(qPrintable(rows.error().description), __FILE__, __LINE__);
        return {};
    }
    if (sql)
        *sql = rows.value().statement.sql;
    const int index = rows.value().columnIndex(column);
    QStringList values;
    for (const auto& row : rows.value().rows)
        values << row[std::size_t(index)].toTextOrEmpty();
    // The queries used here carry no ORDER BY, so the order of the rows is not promised. Sorting
    // is by text, and expected lists have to be in text order too: "-1.2345" comes before
    // "-1.2346".
    values.sort();
    return values;
}

// The same, decided by the program over every row of the query, as it
// decides the parts of a selection that hold a "like".
QStringList keptByProgram(const QString& query, const QString& formula, const QString& column)
{
    const auto parsed = SelectionFormula::parse(formula);
    Connection connection;
    const Outcome opened = connection.open(AppSettings::connection());
    // Read without a formula, so that the rows come back unselected and the choice is left to
    // keep() below.
    Result<ReportRows> rows = ReportQuery::read(connection, query, nullptr);
    if (!parsed.ok() || !opened.ok() || !rows.ok()) {
        QTest::qFail("the formula or the rows cannot be read", __FILE__, __LINE__);
        return {};
    }
    // Works on the rows in place: those the formula refuses are gone from rows.value() afterwards,
    // which is why the loop below reads the same result again.
    const Outcome kept = SelectionMatch::keep(rows.value(), {*parsed.value()});
    if (!kept.ok()) {
        QTest::qFail(qPrintable(kept.error().description), __FILE__, __LINE__);
        return {};
    }
    const int index = rows.value().columnIndex(column);
    QStringList values;
    for (const auto& row : rows.value().rows)
        values << row[std::size_t(index)].toTextOrEmpty();
    values.sort();
    return values;
}
}  // namespace

class SelectionSqlTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row as well as each plain test, so inserted rows never add up and the
    // receipt numbers start at 1 again. The tests count on that when they name the order with
    // receipt n "Customer n".
    void init() { TestDatabase::recreate(); }

    void longOrChainSelectsItsRows_data();
    void longOrChainSelectsItsRows();
    void longAndChainSelectsItsRows();
    void deepestFormulaRuns_data();
    void deepestFormulaRuns();
    void amountComparesExactly_data();
    void amountComparesExactly();
};

void SelectionSqlTest::longOrChainSelectsItsRows_data()
{
    QTest::addColumn<int>("comparisons");
    QTest::newRow("100") << 100;
    QTest::newRow("1,000") << 1000;
    // PostgreSQL's client library describes at most about 7,490 parameters of a statement.
    QTest::newRow("7,000") << 7000;
}

void SelectionSqlTest::longOrChainSelectsItsRows()
{
    QFETCH(int, comparisons);
    for (int receipt = 1; receipt <= 6; ++receipt)
        insertOrder(0, QStringLiteral("Customer %1").arg(receipt));
    // Every other receipt number, 2, 4, 6, ...: three of the six orders.
    QStringList parts;
    for (int i = 1; i <= comparisons; ++i)
        parts << QStringLiteral("{customer.receipt_no} = %1").arg(2 * i);
    // Filled by selected() with the statement that ran, to measure its shape. The bound further
    // down is a tenth of the comparisons: fewer than 10 openings for 100, fewer than 700 for
    // 7,000, where a pair of parentheses per "or" would give thousands.
    QString sql;
    QCOMPARE(selected(QStringLiteral("select * from customer"), parts.join(QLatin1String(" or ")),
                      QStringLiteral("cust_name"), &sql),
             (QStringList{"Customer 2", "Customer 4", "Customer 6"}));
    // Written flat, in groups: nothing like a pair of parentheses per "or".
    QVERIFY2(sql.count(QLatin1String(" OR (")) + sql.count(QLatin1String("((")) < comparisons / 10, qPrintable(sql.left(300)));
}

void SelectionSqlTest::longAndChainSelectsItsRows()
{
    for (int receipt = 1; receipt <= 3; ++receipt)
        insertOrder(0, QStringLiteral("Customer %1").arg(receipt));
    QStringList parts;
    // The numbers are 2, 12, 22 and so on up to 49992. Only the first belongs to a stored order,
    // so the chain drops Customer 2 and the other 4,999 comparisons hold for all three rows.
    for (int i = 0; i < 5000; ++i)
        parts << QStringLiteral("{customer.receipt_no} <> %1").arg(2 + 10 * i);
    QCOMPARE(selected(QStringLiteral("select * from customer"), parts.join(QLatin1String(" and ")),
                      QStringLiteral("cust_name")),
             (QStringList{"Customer 1", "Customer 3"}));
}

void SelectionSqlTest::deepestFormulaRuns_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("names");
    // Each level "or (" after a comparison, "and not (", or only "(": the
    // forms that cost an engine's parser the most per level.
    QTest::newRow("or (") << "{emp.emp_name} = 'Ali' or (" << ")" << QStringList{"Ali", "Sara"};
    // Each level turns the answer round, so the level count has to be even. For Sara the innermost
    // comparison is true, one level makes it false and two make it true again. The "not" row below
    // needs the same of its own count.
    QTest::newRow("and not (") << "{emp.attendance} = 26 and not (" << ")" << QStringList{"Sara"};
    QTest::newRow("(") << "(" << ")" << QStringList{"Sara"};
    QTest::newRow("not") << "not " << "" << QStringList{"Sara"};
}

void SelectionSqlTest::deepestFormulaRuns()
{
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(QStringList, names);
    insertEmployee(QStringLiteral("Ali"), QStringLiteral("900"), QStringLiteral("50"));
    insertEmployee(QStringLiteral("Sara"), QStringLiteral("1000"), QStringLiteral("50"));
    // A level of "and not (" holds both a "not" and a parenthesis and counts as two towards
    // MaxDepth, so it is repeated half as often. The other openings count as one each: "not " has
    // no parenthesis, "or (" and "(" have no "not".
    const int levels = SelectionFormula::MaxDepth / (opening.contains(u'(') && opening.contains(QLatin1String("not")) ? 2 : 1);
    const QString formula =
        opening.repeated(levels) + QStringLiteral("{emp.emp_name} = 'Sara'") + closing.repeated(levels);
    QCOMPARE(selected(QStringLiteral("select * from emp"), formula, QStringLiteral("emp_name")), names);
}

void SelectionSqlTest::amountComparesExactly_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("prices");
    // The number lies between the neighbours 1.2345 and 1.2346. Rounded to four decimals first, it
    // would become 1.2346, and this row would lose 1.2346 while the "=" row below would wrongly
    // find it.
    QTest::newRow("> between two amounts") << "{customer.price} > 1.23456" << QStringList{"1.2346", "1.2347"};
    QTest::newRow(">= between two amounts") << "{customer.price} >= 1.23456" << QStringList{"1.2346", "1.2347"};
    QTest::newRow("< between two amounts") << "{customer.price} < 1.23456" << QStringList{"-1.2346", "-1.2345", "1.2345"};
    QTest::newRow("<= between two amounts") << "{customer.price} <= 1.23456" << QStringList{"-1.2346", "-1.2345", "1.2345"};
    QTest::newRow("= between two amounts") << "{customer.price} = 1.23456" << QStringList{};
    QTest::newRow("<> between two amounts") << "{customer.price} <> 1.23456"
                                            << QStringList{"-1.2346", "-1.2345", "1.2345", "1.2346", "1.2347"};
    QTest::newRow("> just above an amount") << "{customer.price} > 1.23450001" << QStringList{"1.2346", "1.2347"};
    QTest::newRow("< just below an amount") << "{customer.price} < 1.23459999" << QStringList{"-1.2346", "-1.2345", "1.2345"};
    QTest::newRow("> a negative number") << "{customer.price} > -1.23455" << QStringList{"-1.2345", "1.2345", "1.2346", "1.2347"};
    QTest::newRow("< a negative number") << "{customer.price} < -1.23455" << QStringList{"-1.2346"};
    QTest::newRow("= with zeros beyond four decimals") << "{customer.price} = 1.234600" << QStringList{"1.2346"};
    QTest::newRow("= four decimals") << "{customer.price} = 1.2346" << QStringList{"1.2346"};
    // Orders are named after their price, so no name is like 'none' and the two comparisons of the
    // price decide: one brings 1.2345, the other -1.2346.
    QTest::newRow("a chain of three") << "{customer.cust_name} like 'none' or {customer.price} = 1.2345 "
                                         "or {customer.price} < -1.23455"
                                      << QStringList{"-1.2346", "1.2345"};
    QTest::newRow("a chain of three with and") << "{customer.cust_name} like '*' and {customer.price} > -2 "
                                                  "and {customer.price} <= 1.23459"
                                               << QStringList{"-1.2346", "-1.2345", "1.2345"};
}

void SelectionSqlTest::amountComparesExactly()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, prices);
    for (const char* price : {"1.2345", "1.2346", "1.2347", "-1.2345", "-1.2346"})
        insertOrder(0, QLatin1String(price), {{"price", QLatin1String(price)}});
    // The data lists the prices in numeric order, while both helpers return text order; the
    // negative ones change places here.
    prices.sort();
    QCOMPARE(selected(QStringLiteral("select * from customer"), formula, QStringLiteral("price")), prices);
    QCOMPARE(keptByProgram(QStringLiteral("select * from customer"), formula, QStringLiteral("price")), prices);
}

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(SelectionSqlTest)
#include "tst_selectionsql.moc"
