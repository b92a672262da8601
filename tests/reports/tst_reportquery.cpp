// The report query grammar: the queries a report file or a report dialog
// may give run as the engine's statement, every other form is refused with
// its place, and the report connection loads no extension.

#include "connection.h"
#include "dialect.h"
#include "errornumbers.h"
#include "reportfixture.h"
#include "reportquery.h"
#include "reportquerygrammar.h"
#include "settings.h"
#include "sqliteextensionguard.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace ReportFixture;

namespace {
// Puts the inner text in as many pairs of parentheses as asked: nested(2, "a") gives ((a)).
QString nested(int depth, const QString& inner)
{
    return QString(depth, u'(') + inner + QString(depth, u')');
}
}  // namespace

// Most of the tests send a query through ReportQuery::read on an opened connection, which covers
// the translation, the engine and the rows that come back. Where the statement's text alone
// matters, ReportQueryGrammar::translate is called without a database. The extension test passes
// by both and uses the connection's database directly.
class ReportQueryTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row as well as before each plain test. The row counts expected below
    // rest on exactly two customers, two employees and two expenditures, so another row here
    // changes the expected numbers of many cases.
    void init()
    {
        TestDatabase::recreate();
        insertOrder(0, QStringLiteral("Ali"), {{"price", "150.5"}});
        insertOrder(0, QStringLiteral("Zoë"), {{"price", "20"}});
        insertEmployee(QStringLiteral("Khalid"), QStringLiteral("900"), QStringLiteral("50"));
        // The empty QVariant leaves Sameer's overtime null, which gives "overtime is not null" a
        // row to leave out and coalesce(overtime, 0) a null to replace.
        insertEmployee(QStringLiteral("Sameer"), QStringLiteral("1200.25"), QVariant());
        // One date lies in January and one in February, so both the single date 01/15/2001 and the
        // range from 01/01 to 01/31 find one row of the two.
        insertExpenditure(QStringLiteral("2001-01-15"), 10);
        insertExpenditure(QStringLiteral("2001-02-15"), 20);
    }

    void acceptedQueryReadsItsRows_data();
    void acceptedQueryReadsItsRows();
    void refusedQuerySaysWhereAndWhy_data();
    void refusedQuerySaysWhereAndWhy();
    void misspeltColumnIsRefusedBeforeItRuns_data();
    void misspeltColumnIsRefusedBeforeItRuns();
    void columnIsReadInAnyLetterCase_data();
    void columnIsReadInAnyLetterCase();
    void columnSpeltWithCapitalsInTheDatabaseIsRead();
    void columnsApartByLetterCaseOnlyAreToldByTheQuotedName();
    void statementHoldsQuotedNamesAndParametersOnly();
    void queryAtTheDepthLimitRuns();
    void connectionLoadsNoExtension();
};

// Each case gives the number of rows read and the number of values bound. Texts and dates become
// bound values, while numbers and null stay in the statement: "like '%a%' and attendance in (26,
// 27)" binds one value, and a range of two dates binds two.
void ReportQueryTest::acceptedQueryReadsItsRows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("binds");
    // Some counts need working out. In the case with or, not and arithmetic, Ali's price doubled
    // is 301 and exceeds 100, so "not" drops him; Zoë's is 40, so it is her even receipt number
    // that drops her; no price is above 1000, and 0 rows remain. In the case with every
    // comparison, "price == 20 or price != 20" alone lets both customers through, and its one
    // bound value is the blank between name and phone.
    const struct {
        const char* name;
        const char* query;
        int rows;
        int binds;
    } cases[] = {
        {"every column", "select * from customer", 2, 0},
        {"letter case of keywords and names", "SELECT * FROM Emp WHERE Emp_Name = 'Khalid'", 1, 1},
        {"the expenditure dialog's one date", "select * from monthly_expend where monthly_expend.date = #01/15/2001#", 1, 1},
        {"the expenditure dialog's range",
         "select * from monthly_expend where monthly_expend.date between #01/01/2001# and #01/31/2001#", 1, 2},
        {"columns and an expression with its name", "select emp_name, salary + coalesce(overtime, 0) as net from emp", 2, 0},
        {"name without as", "select emp_name name from emp order by name desc", 2, 0},
        {"quoted names", "select \"emp_name\", \"date\" from \"emp\"", 2, 0},
        {"the allowed functions", "select lower(cust_name), upper(address), abs(price), round(price, 1), round(price) "
                                  "from customer", 2, 0},
        {"like, in, is null, not between", "select * from emp where emp_name like '%a%' and attendance in (26, 27) "
                                           "and overtime is not null and salary not between 1 and 100", 1, 1},
        {"or, not, parentheses and arithmetic", "select * from customer where not (price * 2 > 100 or receipt_no % 2 = 0)"
                                                " or -price < -1000", 0, 0},
        {"concatenation and comparisons of every spelling",
         "select cust_name || ' ' || phone from customer where price == 20 or price != 20 or price <> 1 "
         "or price <= 1 or price >= 1 or price < 1 or price > 1", 2, 1},
        {"numbers of every form", "select * from customer where price > .5 and price < 1e6 and price <> 2.50E+1", 2, 0},
        {"order by several", "select * from customer order by price asc, cust_name desc", 2, 0},
        {"null and texts in the columns", "select null, 'O''Brien', cust_name from customer", 2, 1},
    };
    // The literals are UTF-8 and are decoded as such into the QString column.
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.query) << row.rows << row.binds;
}

void ReportQueryTest::acceptedQueryReadsItsRows()
{
    QFETCH(QString, query);
    QFETCH(int, rows);
    QFETCH(int, binds);
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // The null pointer means that no selection narrows the query, so the rows counted are those of
    // the query's own condition.
    const Result<ReportRows> read = ReportQuery::read(connection, query, nullptr);
    KELMORA_VERIFY_OK(read);
    QCOMPARE(int(read.value().size()), rows);
    // A count that is too low here would mean that a text or a date had gone into the statement
    // itself.
    QCOMPARE(read.value().statement.binds.size(), binds);
}

// The reason is a part of the expected message, not the whole of it, and many cases leave out the
// place. Where it is given, characters count from 1 and point at the token that is refused: in
// "select *, load_extension(...)" the star is character 8 and the comma after it, which the
// grammar cannot accept, is character 9.
void ReportQueryTest::refusedQuerySaysWhereAndWhy_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("reason");
    // The cases go through what could reach beyond the three report tables or beyond one plain
    // select: other functions, further tables, subqueries, second statements, comments and
    // markers, then clauses the grammar leaves out, and last malformed values. For an unclosed
    // text the place is its opening quote: "select * from emp where emp_name = " has 35
    // characters, so the quote is character 36.
    const struct {
        const char* name;
        const char* query;
        const char* reason;
    } cases[] = {
        {"load_extension beside *", "select *, load_extension('/tmp/evil.so') from customer",
         "at character 9, \"*\" stands for every column"},
        {"load_extension as a column", "select cust_name, load_extension('/tmp/evil.so') from customer",
         "at character 19, the function load_extension is not one a report query may call "
         "(lower, upper, abs, round, coalesce)"},
        {"load_extension in a condition", "select * from customer where cust_name = 'a' || load_extension('x')",
         "at character 49, the function load_extension"},
        {"union with the password hash",
         "select receipt_no, cust_name from customer union select security_id, password from security",
         "at character 44, a report query is one select; \"union\" has no place in it"},
        {"a second table", "select * from emp, security", "at character 18, a report query reads one table"},
        {"a join", "select * from customer join security on 1 = 1", "at character 24, a report query reads one table; "
                                                                  "\"join\" has no place in it"},
        {"a subquery on security in a condition", "select * from customer where cust_name in (select password from security)",
         "at character 44, a subquery has no place in a report query"},
        {"a subquery as a column", "select (select password from security) from customer",
         "at character 9, a subquery has no place"},
        {"a recursive with in a condition",
         "select * from customer where receipt_no in (with recursive c(x) as (select 1 union all select x+1 from c) "
         "select x from c)",
         "at character 45, \"with\" has no place in a report query"},
        {"with before the select", "with c as (select 1) select * from customer", "at character 1, it is not a select statement"},
        {"the security table", "select * from security", "at character 15, \"security\" is not a table a report may read "
                                                         "(customer, emp, monthly_expend)"},
        {"the security table quoted", "select * from \"SECURITY\"", "is not a table a report may read"},
        {"the engine's catalogue", "select * from sqlite_master", "\"sqlite_master\" is not a table a report may read"},
        {"another table's column", "select security.password from customer",
         "at character 8, security is not the query's table customer"},
        {"a second statement", "select * from monthly_expend; delete from emp", "at character 29, \";\" has no place in it"},
        {"a comment", "select * from monthly_expend -- x", "at character 30, it holds a comment"},
        {"a block comment", "select * from emp /* x */", "it holds a comment"},
        {"a marker of its own", "select * from emp where emp_id = ?", "\"?\" has no place in it"},
        {"not a select", "delete from monthly_expend", "at character 1, it is not a select statement"},
        {"a pragma", "pragma table_info(emp)", "it is not a select statement"},
        {"empty", "   ", "it is empty"},
        {"an aggregate", "select count(*) from emp", "the function count is not one a report query may call"},
        {"printf", "select printf('%s', cust_name) from customer", "the function printf is not one"},
        {"cast", "select cast(price as text) from customer", "\"cast\" has no place in a report query"},
        {"case", "select case when price > 1 then 1 end from customer", "\"case\" has no place in a report query"},
        {"glob", "select * from customer where cust_name glob 'A*'", "\"glob\" has no place in a report query"},
        {"limit", "select * from customer limit 1", "\"limit\" has no place in a report query"},
        {"group by", "select * from customer group by cust_name", "\"group\" has no place in a report query"},
        {"distinct", "select distinct cust_name from customer", "\"distinct\" has no place in a report query"},
        {"too few values for round", "select round() from customer", "where a value belongs"},
        {"too many values for lower", "select lower(cust_name, 1) from customer", "lower takes 1 value, not 2"},
        {"one value for coalesce", "select coalesce(price) from customer", "coalesce takes 2 to 64 values, not 1"},
        {"no table", "select *", "the query ends where \"from\" and the table belongs"},
        {"no columns", "select from emp", "\"from\" has no place in a report query"},
        {"date that does not exist", "select * from monthly_expend where monthly_expend.date = #02/30/2001#",
         "at character 58, #02/30/2001# is not a month/day/year date"},
        {"text not closed", "select * from emp where emp_name = 'Ali", "at character 36, a text has no closing quote"},
        {"quoted name not closed", "select \"emp_name from emp", "a quoted name has no closing quote"},
        {"a blob literal", "select x'41' from emp", "a text stands where"},
        {"a hexadecimal number", "select 0x41 from emp", "a number runs into \"x\""},
        {"an exponent without digits", "select 1e from emp", "the number's exponent has no digits"},
        {"a dangling operator", "select * from emp where salary >", "the query ends where a value belongs"},
        {"escape", "select * from emp where emp_name like 'a!%' escape '!'", "\"escape\" has no place"},
        {"collate", "select * from emp order by emp_name collate nocase", "\"collate\" has no place"},
    };
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.query) << QString::fromUtf8(row.reason);
    // One level more than the grammar allows. "select * from emp where " has 24 characters, so the
    // first parenthesis is character 25 and the one too many is character 25 + MaxDepth, which is
    // 41 for a limit of 16. The expected texts here spell out 16, so they have to change together
    // with MaxDepth.
    QTest::newRow("parentheses beyond the limit")
        << QStringLiteral("select * from emp where %1").arg(nested(ReportQueryGrammar::MaxDepth + 1, "emp_id = 1"))
        << QStringLiteral("at character %1, more than 16 parentheses, signs and \"not\" are open at once")
               .arg(25 + ReportQueryGrammar::MaxDepth);
    // Parentheses, "not" and signs share one limit. Each gets a case of 5000 levels, where the
    // refusal has to come from the count and not from the nesting being followed to its end.
    QTest::newRow("thousands of parentheses")
        << QStringLiteral("select * from emp where %1").arg(nested(5000, "emp_id = 1"))
        << QStringLiteral("more than 16 parentheses");
    QTest::newRow("thousands of not")
        << QStringLiteral("select * from emp where %1emp_id = 1").arg(QStringLiteral("not ").repeated(5000))
        << QStringLiteral("more than 16 parentheses");
    // The blank after each sign matters: two signs side by side would read as the start of a
    // comment and be refused for that reason instead.
    QTest::newRow("thousands of signs")
        << QStringLiteral("select %1 1 from emp").arg(QStringLiteral("- ").repeated(5000))
        << QStringLiteral("more than 16 parentheses");
}

void ReportQueryTest::refusedQuerySaysWhereAndWhy()
{
    QFETCH(QString, query);
    QFETCH(QString, reason);
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    const Result<ReportRows> read = ReportQuery::read(connection, query, nullptr);
    QVERIFY(!read.ok());
    // QueryRefused stands for a query outside the grammar; a column the table lacks has a number
    // of its own, UnknownColumn, which the next test expects.
    QCOMPARE(read.error().number, ReportQueryError::QueryRefused);
    QVERIFY2(read.error().description.startsWith(QLatin1String("The report query cannot be used: ")),
             qPrintable(read.error().description));
    // A search within the text is enough, because the reasons in the table are fragments such as
    // "it is empty".
    QVERIFY2(read.error().description.contains(reason), qPrintable(read.error().description));
    // One of the refused queries ends in "delete from emp", so both employees must still be there
    // afterwards.
    QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 2);
}

// SQLite reads a quoted name that is no column as a text: unchecked, a
// misspelt column printed its own name on every row and compared it in a
// condition. Wherever it stands, it is refused before anything runs, and
// alike on PostgreSQL, with or without a selection.
void ReportQueryTest::misspeltColumnIsRefusedBeforeItRuns_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    // The case "select salary as net, net + 1" shows that a name given with "as" is no column
    // inside the select list itself, while order by may use such a name. The word true is taken
    // for a column name as well and is refused as one.
    const struct {
        const char* name;
        const char* query;
        int at;
        const char* table;
        const char* column;
    } cases[] = {
        {"quoted in the select list", "select \"emp_nme\" from \"emp\"", 8, "emp", "emp_nme"},
        {"bare in the select list", "select emp_id, Emp_Nme from emp", 16, "emp", "Emp_Nme"},
        {"inside an expression", "select salary + overtme as net from emp", 17, "emp", "overtme"},
        {"a function's value", "select lower(emp_nme) from emp", 14, "emp", "emp_nme"},
        {"the select list's own name within it", "select salary as net, net + 1 from emp", 23, "emp", "net"},
        {"compared, quoted", "select * from emp where \"emp_nme\" <> 'x'", 25, "emp", "emp_nme"},
        {"compared, with its table", "select * from emp where emp.emp_nme = 'x'", 29, "emp", "emp_nme"},
        {"in a list", "select * from emp where emp_id in (1, emp_idd)", 39, "emp", "emp_idd"},
        {"between's upper end", "select * from emp where salary between 1 and salry", 46, "emp", "salry"},
        {"like's pattern", "select * from emp where emp_name like emp_nme", 39, "emp", "emp_nme"},
        {"is null", "select * from emp where overtme is null", 25, "emp", "overtme"},
        {"under not", "select * from emp where not attendence = 1", 29, "emp", "attendence"},
        {"a truth value SQL does not have", "select * from emp where emp_id = true", 34, "emp", "true"},
        {"another table's column", "select * from emp where cust_name = 'Ali'", 25, "emp", "cust_name"},
        {"order by", "select * from emp order by emp_nme", 28, "emp", "emp_nme"},
        {"order by an expression", "select * from emp order by salary * attendence desc", 37, "emp", "attendence"},
        {"order by a function", "select emp_name from emp order by coalesce(overtme, 0)", 44, "emp", "overtme"},
        {"with the order's table", "select * from customer where customer.receipt = 1", 39, "customer", "receipt"},
    };
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.query) << row.at << QString::fromUtf8(row.table)
                                << QString::fromUtf8(row.column);
}

void ReportQueryTest::misspeltColumnIsRefusedBeforeItRuns()
{
    QFETCH(QString, query);
    QFETCH(int, at);
    QFETCH(QString, table);
    QFETCH(QString, name);
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // A selection that lets every row through, since the numbers used here are above 0. Its column
    // has to belong to the table of the query, so customer gets receipt_no and emp gets emp_id;
    // otherwise the selection could be the part that fails.
    SelectionNode everyRow;
    everyRow.table = table;
    everyRow.column = table == QLatin1String("emp") ? QStringLiteral("emp_id") : QStringLiteral("receipt_no");
    everyRow.op = SelectionNode::Operator::Greater;
    everyRow.literalKind = SelectionNode::LiteralKind::Number;
    everyRow.text = QStringLiteral("0");
    // Each query is read without and with a selection, and the error must be the same, down to the
    // place: the statement put around the query must not shift the count of characters.
    const SelectionNode* const selections[] = {nullptr, &everyRow};
    for (const SelectionNode* selection : selections) {
        const Result<ReportRows> read = ReportQuery::read(connection, query, selection);
        // The value is asked for only when the read succeeded; the failure message then shows the
        // statement that should have been refused.
        QVERIFY2(!read.ok(), qPrintable(read.ok() ? read.value().statement.sql : QString()));
        QCOMPARE(read.error().number, ErrorNumber::UnknownColumn);
        QCOMPARE(read.error().description,
                 QStringLiteral("The report query cannot be used: at character %1, the table %2 has no column %3.")
                     .arg(at)
                     .arg(table, name));
    }
}

// A column named in other letters' case is the column, on either engine,
// and the engine is sent the table's spelling; the select list's own names
// likewise.
void ReportQueryTest::columnIsReadInAnyLetterCase_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    // In ascending order Khalid comes before Sameer; the cases with desc expect the reverse, which
    // shows that order by works on the column and not on a constant.
    const QStringList ascending{QStringLiteral("Khalid"), QStringLiteral("Sameer")};
    const QStringList descending{QStringLiteral("Sameer"), QStringLiteral("Khalid")};
    QTest::newRow("as the table spells it") << "select \"emp_name\" from \"emp\" order by emp_name"
                                            << "SELECT \"emp_name\" FROM \"emp\" ORDER BY \"emp_name\"" << ascending;
    QTest::newRow("quoted in capitals") << "select \"EMP_NAME\" from emp order by \"Emp_Name\" desc"
                                        << "SELECT \"emp_name\" FROM \"emp\" ORDER BY \"emp_name\" DESC" << descending;
    QTest::newRow("compared in capitals") << "select emp_name from emp where \"EMP_NAME\" <> 'Khalid'"
                                          << "SELECT \"emp_name\" FROM \"emp\" WHERE \"emp_name\" <> ?"
                                          << QStringList{QStringLiteral("Sameer")};
    // A quoted name after "as" keeps its capitals, and an unquoted NAME in order by still finds
    // it. The engine is sent "Name" in both places, because PostgreSQL would not match a quoted
    // "NAME" with it.
    QTest::newRow("the select list's name in another case")
        << "select emp_name as \"Name\" from emp order by NAME desc"
        << "SELECT \"emp_name\" AS \"Name\" FROM \"emp\" ORDER BY \"Name\" DESC" << descending;
}

void ReportQueryTest::columnIsReadInAnyLetterCase()
{
    // The fetched text is a copy of the test's own, so the replacement of the marker below may
    // change it in place.
    QFETCH(QString, query);
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    const Result<ReportRows> read = ReportQuery::read(connection, query, nullptr);
    KELMORA_VERIFY_OK(read);
    // The statements' one parameter is a text's.
    QCOMPARE(read.value().statement.sql, sql.replace(u'?', connection.dialect().parameter(ColumnKind::Text)));
    QStringList names;
    for (std::size_t row = 0; row < read.value().size(); ++row)
        names << read.value().value(row, 0).toTextOrEmpty();
    QCOMPARE(names, values);
}

// A shop database made elsewhere may spell its columns with capitals: on
// PostgreSQL a quoted name's case counts, and a report written as for
// SQLite reads the column all the same.
void ReportQueryTest::columnSpeltWithCapitalsInTheDatabaseIsRead()
{
    // The quotes around the new name are needed on PostgreSQL, which would otherwise fold it to
    // emp_name and leave nothing to test.
    TestDatabase::exec(QStringLiteral("ALTER TABLE emp RENAME COLUMN emp_name TO \"Emp_Name\""));
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    const Result<ReportRows> read =
        ReportQuery::read(connection, QStringLiteral("select emp_name from emp where emp.EMP_NAME = 'Khalid'"), nullptr);
    KELMORA_VERIFY_OK(read);
    // The query writes emp_name in the select list and emp.EMP_NAME in the condition. Both become
    // "Emp_Name", and the table in front of the second is dropped, as the statement reads one
    // table only.
    QCOMPARE(read.value().statement.sql, QStringLiteral("SELECT \"Emp_Name\" FROM \"emp\" WHERE \"Emp_Name\" = ")
                                             + connection.dialect().parameter(ColumnKind::Text));
    QCOMPARE(int(read.value().size()), 1);
    QCOMPARE(read.value().value(0, 0).toTextOrEmpty(), QStringLiteral("Khalid"));
}

// With two columns that differ in letter case alone, the exact spelling decides: emp_name reads
// the one, "EMP_NAME" the other. "Emp_Name" equals neither and fits both, so it is refused and not
// settled by a guess.
void ReportQueryTest::columnsApartByLetterCaseOnlyAreToldByTheQuotedName()
{
    if (TestDatabase::engine() == Engine::SQLite)
        QSKIP("SQLite keeps no two columns whose names differ in letter case only");
    TestDatabase::exec(QStringLiteral("ALTER TABLE emp ADD COLUMN \"EMP_NAME\" varchar(40)"));
    // The same text in every row makes the two columns easy to tell apart and lets the second
    // query go without an order by.
    TestDatabase::exec(QStringLiteral("UPDATE emp SET \"EMP_NAME\" = 'other'"));
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // The first query needs its order by, since only then is Khalid certain to be the first row.
    for (const char* query : {"select emp_name from emp order by emp_name", "select \"EMP_NAME\" from emp"}) {
        const Result<ReportRows> read = ReportQuery::read(connection, QLatin1String(query), nullptr);
        KELMORA_VERIFY_OK(read);
        // The quotation mark in the query tells which of the two cases is running and so which
        // value is expected.
        QCOMPARE(read.value().value(0, 0).toTextOrEmpty(),
                 QLatin1String(query).contains(u'"') ? QStringLiteral("other") : QStringLiteral("Khalid"));
    }
    // The number is the one for an unknown column, but the description names both candidates and
    // says how to choose between them. Character 8 is the opening quote.
    const Result<ReportRows> read = ReportQuery::read(connection, QStringLiteral("select \"Emp_Name\" from emp"), nullptr);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().number, ErrorNumber::UnknownColumn);
    QCOMPARE(read.error().description,
             QStringLiteral("The report query cannot be used: at character 8, Emp_Name may be the column emp_name or "
                            "EMP_NAME of the table emp; written in double quotes as the table spells it, it names one."));
}

void ReportQueryTest::statementHoldsQuotedNamesAndParametersOnly()
{
    // The dialect is fixed to SQLite whatever engine the run uses, because the expected statement
    // is written with that dialect's "?" markers.
    const auto dialect = Dialect::forEngine(Engine::SQLite);
    // Stands in for the database's list of columns, so no connection is needed. It gives the same
    // list whichever table is asked for.
    const auto columns = [](const QString&) -> Result<QStringList> {
        return QStringList{"emp_name", "salary", "overtime", "Odd \"Name\"", "date"};
    };
    // The query packs several spellings together. Emp_Name and EMP are sent as the lists spell
    // them, the unquoted Net becomes "net", and the doubled quotes inside "Odd ""Name""" are kept
    // doubled in the statement. The pattern and the two dates leave the text and become markers.
    const Result<BoundStatement> statement = ReportQueryGrammar::translate(
        QStringLiteral("select Emp_Name, salary+overtime as Net, \"Odd \"\"Name\"\"\" from EMP where emp.emp_name "
                       "like 'A''%' and date between #01/01/2001# and #12/31/2001# order by emp_name desc"),
        *dialect, columns);
    KELMORA_VERIFY_OK(statement);
    // The tokens are joined with single blanks, which is why a blank stands before each comma.
    QCOMPARE(statement.value().sql,
             QStringLiteral("SELECT \"emp_name\" , \"salary\" + \"overtime\" AS \"net\" , \"Odd \"\"Name\"\"\" FROM \"emp\" "
                            "WHERE \"emp_name\" LIKE ? AND \"date\" BETWEEN ? AND ? ORDER BY \"emp_name\" DESC"));
    QCOMPARE(statement.value().table, QStringLiteral("emp"));
    QCOMPARE(statement.value().binds.size(), 3);
    // The binds follow the order of the markers: the pattern first, with its doubled quote undone
    // to A'%, then the lower and the upper date.
    QCOMPARE(statement.value().binds[0].toString(), QStringLiteral("A'%"));
    QCOMPARE(statement.value().binds[1].toDate(), QDate(2001, 1, 1));
    QCOMPARE(statement.value().binds[2].toDate(), QDate(2001, 12, 31));
}

// The deepest query the grammar takes runs on the engine, inside the
// statement that narrows it by a selection.
void ReportQueryTest::queryAtTheDepthLimitRuns()
{
    QString condition = QStringLiteral("emp_id > 0");
    // Each turn wraps the condition once more, in parentheses on even levels and behind "not" on
    // odd ones. Level 0 gives "attendance = 2 and (emp_id > 0)", and level 1 gives "attendance = 1
    // or not attendance = 2 and (emp_id > 0)".
    for (int level = 0; level < ReportQueryGrammar::MaxDepth; ++level) {
        condition = level % 2 == 1 ? QStringLiteral("attendance = 1 or not %1").arg(condition)
                                   : QStringLiteral("attendance = 2 and (%1)").arg(condition);
    }
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // emp_id > 0 holds for both employees, so the selection adds its surrounding statement without
    // taking a row away.
    SelectionNode selection;
    selection.table = QStringLiteral("emp");
    selection.column = QStringLiteral("emp_id");
    selection.op = SelectionNode::Operator::Greater;
    selection.literalKind = SelectionNode::LiteralKind::Number;
    selection.text = QStringLiteral("0");
    const Result<ReportRows> read =
        ReportQuery::read(connection, QStringLiteral("select * from emp where ") + condition, &selection);
    KELMORA_VERIFY_OK(read);
    // Both employees pass when their attendance is neither 1 nor 2. "not" binds tighter than
    // "and", and "and" tighter than "or", so "attendance = 1 or not attendance = 2 and (X)" is
    // then as true as X, down to emp_id > 0. This needs the last turn to be an odd level, as level
    // 15 is for a limit of 16; an outermost "attendance = 2 and (...)" would return no rows.
    QCOMPARE(int(read.value().size()), 2);
}

// The grammar already refuses load_extension, so this test leaves it out and runs the call on the
// opened connection itself. The connection has to refuse on its own, even if a statement reached
// it some other way.
void ReportQueryTest::connectionLoadsNoExtension()
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // SQLite knows the function with one argument and with two, so both forms are tried.
    for (const char* call : {"select load_extension('/nonexistent/evil')",
                             "select load_extension('/nonexistent/evil', 'sqlite3_extension_init')"}) {
        QSqlQuery query(connection.database());
        // The refusal may show when the statement is executed or when its row is fetched; either
        // one counts, as long as no row comes back.
        QVERIFY2(!query.exec(QLatin1String(call)) || !query.next(), call);
        // The file named does not exist, so loading it would fail in any case. Only the guard's
        // own text proves that the call was refused before SQLite looked for the file.
        if (TestDatabase::engine() == Engine::SQLite)
            QVERIFY2(query.lastError().text().contains(QLatin1String(SqliteExtensionGuard::RefusalText)),
                     qPrintable(query.lastError().text()));
    }
}

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ReportQueryTest)
#include "tst_reportquery.moc"
