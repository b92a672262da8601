/*
 * Runs whole reports against the test database and checks what came of each run: the text and
 * pages of the window, the statement sent, or the error returned. A typical test inserts rows with
 * the fixture's helpers, builds a ReportEngine for a report file, puts a catcher in place for the
 * window, hands over connect text, query and formula, and starts the run with setAction(1). The
 * ShownReport given out by the catcher is read after that call. Runs meant to fail are judged by
 * their error and by the recorder having seen no dialog. The recorder and the database are shared
 * by the test methods and made anew before each of them.
 */
#include "connection.h"
#include "connectiontext.h"
#include "daybook.h"
#include "daybookschema.h"
#include "employeereportrun.h"
#include "errornumbers.h"
#include "expenditurereportrun.h"
#include "frmexpendrptcrit.h"
#include "messagerecorder.h"
#include "orderpayments.h"
#include "receiptcolumns.h"
#include "recordset.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QTest>

using namespace ReportFixture;

// A column of the cross-footing test's data has this type, and addColumn and QFETCH pass values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(QList<double>)

namespace {
// The runs of spaces and the one at the end belong to the title: the first receipt test compares
// the window's title with it character by character.
constexpr const char* ReceiptTitle = "Kelmora DB         -Tandrel ";

// The settings are read at each call and not kept, so a run gets the connection as it is
// configured at that moment.
QString connectText()
{
    return ConnectionText::reportText(AppSettings::connection());
}

// Picks the names out of the report's text in printed order, repeated names included. A line such
// as "7 | Ali Raza | 01/15/2001" gives "Ali Raza", while the headings fall out because "ID" is not
// made of digits.
QStringList employeeNames(const QString& text)
{
    // The table's lines: its number, then the name; the total line has none.
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        // The size is tested first because a line without a separator splits into one cell, and
        // cells[1] would then be out of range.
        if (cells.size() > 1 && number.match(cells[0]).hasMatch())
            names << cells[1];
    }
    return names;
}

// Gives the first column's dates in printed order and keeps repeated ones, so the result's size is
// also a count of rows. Only the shape is matched, two digits, two digits and four, which is
// enough to drop the headings and "Grand Total".
QStringList expenditureDates(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    QStringList dates;
    for (const QString& cell : tableColumn(text, 0)) {
        if (date.match(cell).hasMatch())
            dates << cell;
    }
    return dates;
}
}  // namespace

// Qt Test calls the private slots as tests, with init and cleanup around each one, and around each
// data row where a slot of the same name ending in _data supplies rows. Rows inserted for one data
// row are therefore gone before the next.
class ReportEngineTest : public QObject {
    Q_OBJECT

private:
    // Holds the dialogs and messages seen since init, so a test may check for an empty list or an
    // exact count. It is null between cleanup and the next init.
    std::unique_ptr<MessageRecorder> m_recorder;

    // Runs a report file with a formula and an SQL query, its rows
    // completed as the receipt's are; returns what the window showed.
    std::shared_ptr<ShownReport> run(ReportEngine& engine, const QString& formula, const QString& query = {})
    {
        // The catcher has to be waiting before setAction(1) below, which is the call that shows
        // the window.
        auto shown = catchReport(*m_recorder);
        // The receipt prints columns that its query does not read, and the engine refuses the run
        // when nobody supplies them. The completion is set for the other reports too, so one
        // helper serves them all.
        engine.setRowsCompletion(&ReceiptColumns::add);
        // A braced list is evaluated from left to right, so the connect text, query and formula
        // are in the engine before setAction starts the run. All four calls are made even if an
        // early one fails, and the loop then reports each failure.
        const Outcome steps[] = {engine.setConnect(connectText()), engine.setSqlQuery(query),
                                 engine.setSelectionFormula(formula), engine.setAction(1)};
        for (const Outcome& step : steps) {
            // QVERIFY would return without a value, which a method with a result cannot do. qFail
            // marks the test as failed and goes on, so the caller still gets a ShownReport to look
            // at.
            if (!step.ok())
                QTest::qFail(qPrintable(QString::number(step.error().number) + u' ' + step.error().description),
                             __FILE__, __LINE__);
        }
        return shown;
    }

    // The receipt's number shows up in the name, the shirts and the price, so that a value taken
    // from a wrong row is noticed: receipt 12 has "Customer 12", 12 shirts and 120.5. The orders
    // are inserted with 0 for their number, and the tests rely on a fresh database numbering them
    // from 1 in this order.
    void insertFifteenOrders()
    {
        for (int receipt = 1; receipt <= 15; ++receipt) {
            insertOrder(0, QStringLiteral("Customer %1").arg(receipt),
                        {{"shirt", receipt}, {"price", QStringLiteral("%1.5").arg(receipt * 10)}});
        }
    }

private slots:
    void init()
    {
        // Numbers given out by the database and counts of rows start over here, which tests that
        // expect receipt 12 or a count of 1 depend on.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup() { m_recorder.reset(); }

    void receiptOfTwelveShowsThatOrderOnly();
    void receiptFormulaReadsOneRowThroughTheKey();
    void receiptPrintsOnlyGarmentsAboveZero();
    void everyEmployeeAfterARunForOne();
    void nameLikeAliFindsTheNamesHoldingIt();
    void nameLikeFoldsLetterCaseInEveryScript_data();
    void nameLikeFoldsLetterCaseInEveryScript();
    void januaryExpendituresIncludeBothEndDays();
    void currentDateReportShowsThatDaysRows();
    void storedTextsPrintExactly();
    void valueThatIsNoNumberPrintsAsStoredAndLeavesTheTotals_data();
    void twelveDigitAmountsStoredAsDoublesCrossFoot_data();
    void twelveDigitAmountsStoredAsDoublesCrossFoot();
    void valueThatIsNoNumberPrintsAsStoredAndLeavesTheTotals();
    void longReportHasNumberedPages();
    void oneLongNameWrapsAlone();
    void emojiInANameArePrinted();
    void pdfHoldsEveryPage();
    void failureIsAnErrorAndShowsNoWindow_data();
    void failureIsAnErrorAndShowsNoWindow();
    void refusedFormulaStaysRefusedUntilSetAgain();
    void columnsSuppliedByTheCallerArePrinted();
    void runWithoutThePrintedColumnsShowsNoWindow_data();
    void runWithoutThePrintedColumnsShowsNoWindow();
    void connectTextParts_data();
    void connectTextParts();
    void missingDataSourceFailsWithoutThePassword();
    void picturesOfEachReport();
};

// One order of fifteen is selected, and its own number, name, shirts and price must be the ones
// printed. The formula has no space after the equals sign, a form the engine has to read as well.
void ReportEngineTest::receiptOfTwelveShowsThatOrderOnly()
{
    insertFifteenOrders();
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    const auto shown = run(engine, QStringLiteral("{customer.receipt_no} =12"));
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QLatin1String(ReceiptTitle));
    QCOMPARE(shown->pages, 1);
    // Cells are joined by " | " in the report's text, and the line break in the pattern closes the
    // value, so that 12 is not found in a longer number such as 120.
    QVERIFY2(shown->text.contains(QLatin1String("Receipt No. | 12\n")), qPrintable(shown->text));
    QVERIFY(shown->text.contains(QLatin1String("Customer | Customer 12\n")));
    QVERIFY(shown->text.contains(QLatin1String("Shirt | 12\n")));
    QVERIFY(shown->text.contains(QLatin1String("Charges (Rs) | 120.50")));
    // The line break after the number is needed: without it "Customer 1" would be found inside
    // "Customer 12" and the test would fail on a correct receipt.
    for (int other : {1, 2, 11, 13, 15})
        QVERIFY(!shown->text.contains(QStringLiteral("Customer %1\n").arg(other)));
}

// Checks first how the formula became a statement, then asks the database for its plan of that
// same statement, with the same bound value.
void ReportEngineTest::receiptFormulaReadsOneRowThroughTheKey()
{
    insertFifteenOrders();
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    // The window's content is not needed here; the engine keeps the row count and the statement of
    // its last run for the checks below.
    run(engine, QStringLiteral("{customer.receipt_no} =12"));
    QCOMPARE(engine.lastRowCount(), 1);
    const BoundStatement& sent = engine.lastStatement();
    QVERIFY2(sent.sql.contains(QLatin1String(" where \"receipt_no\" = ")), qPrintable(sent.sql));
    // The receipt's number must be missing from the statement's text, which shows that it travels
    // as a bound value and not as part of the SQL.
    QVERIFY(!sent.sql.contains(QLatin1String("12")));
    QCOMPARE(sent.binds, QVariantList{qlonglong(12)});

    // The engine finds the row through the table's key, without reading the table.
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    QSqlQuery plan(connection.database());
    // Plain EXPLAIN in SQLite lists the instructions of its virtual machine; the longer form gives
    // the readable steps that are searched below.
    const QString explain = connection.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                                  : QStringLiteral("EXPLAIN ");
    QVERIFY(plan.prepare(explain + sent.sql));
    plan.addBindValue(sent.binds.value(0));
    QVERIFY(plan.exec());
    QStringList steps;
    // The readable step is in the last column for both engines: SQLite puts identifying numbers
    // before it, and PostgreSQL returns a single column.
    while (plan.next())
        steps << plan.value(plan.record().count() - 1).toString();
    const QString planText = steps.join(u'\n');
    // SQLite writes SEARCH for a table entered through an index or its row key, and SCAN for one
    // read from end to end. Both words are checked because a plan could hold the two together.
    if (connection.engine() == Engine::SQLite) {
        QVERIFY2(planText.contains(QLatin1String("SEARCH")) && !planText.contains(QLatin1String("SCAN")),
                 qPrintable(planText));
    } else {
        // PostgreSQL names its nodes differently: an index scan of some kind is wanted, and a
        // Result node, which reads no table itself, is accepted too.
        QVERIFY2(planText.contains(QLatin1String("Index")) || planText.contains(QLatin1String("Result")),
                 qPrintable(planText));
    }
}

// Three ways of having no pieces must leave a garment out: a column of zero (Pant), an entry that
// ends in 0 (Rug) and a column not filled at all (Coat).
void ReportEngineTest::receiptPrintsOnlyGarmentsAboveZero()
{
    // The other1 to other3 columns hold a name and a count split at the last colon: "Sofa:
    // cover:1" must print as "Sofa: cover" with 1. The total of 8 is 3 + 2 + 2 + 1.
    insertOrder(1, QStringLiteral("Ali"),
                {{"shirt", 3}, {"sari_blouse", 2}, {"pant", 0}, {"other1", "Carpet:2"}, {"other2", "Rug:0"},
                 {"other3", "Sofa: cover:1"}, {"tot_qty", 8}, {"price", "150.5"}});
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    const auto shown = run(engine, QStringLiteral("{customer.receipt_no} = 1"));
    QVERIFY(shown->shown);
    const QString& text = shown->text;
    QVERIFY2(text.contains(QLatin1String("Shirt | 3\n")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Sari & Blouse | 2\n")));
    QVERIFY(text.contains(QLatin1String("Carpet | 2\n")));
    QVERIFY(text.contains(QLatin1String("Sofa: cover | 1\n")));
    QVERIFY(!text.contains(QLatin1String("Pant")));
    QVERIFY(!text.contains(QLatin1String("Rug")));
    QVERIFY(!text.contains(QLatin1String("Coat")));
    QVERIFY(text.contains(QLatin1String("Total Pieces | 8\n")));
    // The test passes no dates, so these two are the ones insertOrder gives an order by itself.
    // They print as month, day and year.
    QVERIFY(text.contains(QLatin1String("Order Date | 12/31/2003\n")));
    QVERIFY(text.contains(QLatin1String("Delivery Date | 01/05/2004\n")));
    QVERIFY(text.contains(QLatin1String("Charges (Rs) | 150.50")));
    QVERIFY(text.contains(QLatin1String("Page 1 of 1")));
}

// Runs one engine twice, first for a single employee and then with an empty formula. The second
// run must not be narrowed by the formula left from the first.
void ReportEngineTest::everyEmployeeAfterARunForOne()
{
    insertEmployee(QStringLiteral("Ali Raza"), QStringLiteral("900"), QStringLiteral("12.5"));
    // A null variant is stored as a missing overtime, unlike Nadia's "0". It must print as an
    // empty cell and still let the net salary be worked out.
    insertEmployee(QStringLiteral("Sameer"), QStringLiteral("1000"), QVariant(QMetaType::fromType<QString>()));
    insertEmployee(QStringLiteral("Nadia"), QStringLiteral("1100.25"), QStringLiteral("0"));
    // The database numbers the employees, so the key for the formula is looked up by name.
    const qint64 sameer = TestDatabase::scalar(QStringLiteral("select emp_id from emp where emp_name = 'Sameer'")).toLongLong();
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    // Passed by reference and cleared by the run. It is set to true before each run so that
    // finding it false afterwards proves something.
    bool ReportMode = true;

    auto shown = catchReport(*m_recorder);
    EmployeeReportRun::run(engine, AppSettings::connection(), QStringLiteral("{emp.emp_id} = %1").arg(sameer), ReportMode);
    QVERIFY(!ReportMode);
    QCOMPARE(employeeNames(shown->text), QStringList{QStringLiteral("Sameer")});

    ReportMode = true;
    // A catcher serves one window, so the second run needs its own; the earlier ShownReport keeps
    // the text of the first.
    shown = catchReport(*m_recorder);
    EmployeeReportRun::run(engine, AppSettings::connection(), QString(), ReportMode);
    QVERIFY(!ReportMode);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB"));
    QStringList names = employeeNames(shown->text);
    // The order of the rows is not under test, so the names are sorted before they are compared.
    names.sort();
    QCOMPARE(names, (QStringList{"Ali Raza", "Nadia", "Sameer"}));
    // Net salary is salary plus overtime, a missing overtime adding nothing.
    QVERIFY2(shown->text.contains(QLatin1String("Ali Raza | 01/15/2001 | 26 | 900.00 | 12.50 | 912.50")),
             qPrintable(shown->text));
    QVERIFY(shown->text.contains(QLatin1String("Sameer | 01/15/2001 | 26 | 1000.00 |  | 1000.00")));
    // The totals are 900 + 1000 + 1100.25 = 3000.25 for the salaries, 12.50 for the overtime and
    // 3012.75 for the net, the missing overtime adding nothing here either.
    QVERIFY(shown->text.contains(QLatin1String("Total (3 entries) | 3000.25 | 12.50 | 3012.75")));
}

// The pattern has a star on each side, so "ali" may stand anywhere: Khalid and Natalia match,
// while "Al i" does not because of its space.
void ReportEngineTest::nameLikeAliFindsTheNamesHoldingIt()
{
    for (const char* name : {"Ali Raza", "Khalid", "Sameer", "Natalia", "Bob", "ALIYA", "Al i"})
        insertEmployee(QLatin1String(name), QStringLiteral("500"), QStringLiteral("0"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    bool ReportMode = true;
    auto shown = catchReport(*m_recorder);
    EmployeeReportRun::run(engine, AppSettings::connection(), QStringLiteral("{emp.emp_name} like '*ali*'"), ReportMode);
    QStringList names = employeeNames(shown->text);
    names.sort();
    // Sorting goes by character code, which puts the capital L of "ALIYA" before the small l of
    // "Ali Raza".
    QCOMPARE(names, (QStringList{"ALIYA", "Ali Raza", "Khalid", "Natalia"}));
    // The program decides the like, folding letter case as the search does.
    QVERIFY(!engine.lastStatement().sql.contains(QLatin1String("LIKE")));
    // Seven employees were inserted and the statement has no LIKE, so a count of 4 shows that rows
    // are counted after the program has applied the pattern.
    QCOMPARE(engine.lastRowCount(), 4);
}

// The report and the screen's search find a name alike, letter case folded
// in full: a letter may fold to two ("ß" to "ss", "İ" to "i" and a dot).
void ReportEngineTest::nameLikeFoldsLetterCaseInEveryScript_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Sorts the expected names in the way the test sorts the found ones, so the data rows may list
    // them in any order.
    const auto names = [](std::initializer_list<const char*> utf8) {
        QStringList list;
        for (const char* name : utf8)
            list << QString::fromUtf8(name);
        list.sort();
        return list;
    };
    // The İ folds to an i followed by a combining dot, so the folded "ALİ Yılmaz" still begins
    // with the letters a, l, i and is found.
    QTest::newRow("latin") << "ali" << names({"ALİ Yılmaz", "Ali Raza", "ALIYA"});
    // The other way round the dot is part of what is searched for, so "Ali Raza" and "ALIYA",
    // which have none, must stay out.
    QTest::newRow("turkish dotted capital typed") << QString::fromUtf8("ALİ") << names({"ALİ Yılmaz"});
    // The ß folds to two letters, so the stored name becomes "hauptstrasse 5", which holds
    // "strasse".
    QTest::newRow("german sharp s") << "STRASSE" << names({"Hauptstraße 5"});
    // The final ς and the Σ both fold to σ, so the capitals find "σοφος". The name with accented
    // letters stays out, since folding case does not remove accents.
    QTest::newRow("greek final sigma") << QString::fromUtf8("ΣΟΦΟΣ") << names({"σοφος"});
    QTest::newRow("cyrillic") << QString::fromUtf8("иван") << names({"ИВАН Петров"});
    QTest::newRow("armenian") << QString::fromUtf8("ԱՐԱՄ") << names({"արամ"});
    // These letters take two 16-bit units each in a QString, so the folding has to work on whole
    // characters: capital U+10414 becomes U+1043C, the first letter of the stored name.
    QTest::newRow("deseret, beyond 16 bits") << QString::fromUtf8("\U00010414\U0001042F") << names({"\U0001043C\U0001042F\U00010445"});
    QTest::newRow("arabic has no case") << QString::fromUtf8("علي") << names({"علي رضا"});
}

// Runs the same pattern through the report's formula and through a RecordSet filter, and holds
// both to one expected list, so the two cannot drift apart unnoticed.
void ReportEngineTest::nameLikeFoldsLetterCaseInEveryScript()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    for (const char* name : {"ALİ Yılmaz", "Ali Raza", "ALIYA", "Yilmaz", "Hauptstraße 5", "σοφος", "ΣΟΦΌΣ σοφός",
                             "ИВАН Петров", "արամ", "\U0001043C\U0001042F\U00010445", "علي رضا"})
        insertEmployee(QString::fromUtf8(name), QStringLiteral("500"), QStringLiteral("0"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    const auto shown = run(engine, QStringLiteral("{emp.emp_name} like '*%1*'").arg(typed));
    QStringList reported = employeeNames(shown->text);
    reported.sort();
    QCOMPARE(reported, found);

    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    // The search side reads all employees and leaves the choice to the filter, as the report
    // leaves it to the program.
    RecordSet set;
    KELMORA_VERIFY_OK(set.open(QStringLiteral("select * from emp"), connection));
    KELMORA_VERIFY_OK(set.setFilter(QStringLiteral("emp_name like '*%1*'").arg(typed)));
    QStringList searched;
    // The move comes after the filter is set, so that the walk starts on the first row that passes
    // it, or at the end if none does.
    KELMORA_VERIFY_OK(set.moveFirst());
    while (!set.eof()) {
        searched << set.field(QStringLiteral("emp_name")).value().toTextOrEmpty();
        KELMORA_VERIFY_OK(set.moveNext());
    }
    searched.sort();
    QCOMPARE(searched, found);
}

// The rows include the days just before and just after the month, so a range one day too wide is
// caught as well as one that loses an end day.
void ReportEngineTest::januaryExpendituresIncludeBothEndDays()
{
    for (const char* date : {"2000-12-31", "2001-01-01", "2001-01-15", "2001-01-31", "2001-02-01"})
        insertExpenditure(QLatin1String(date), 10);
    ReportEngine engine(QLatin1String(ExpenditureReportRun::ReportFile), QLatin1String(ExpenditureReportRun::WindowTitle));
    bool ReportMode = true;
    auto shown = catchReport(*m_recorder);
    const QString query = frmExpendRptCrit::betweenQuery(QDate(2001, 1, 1), QDate(2001, 1, 31));
    ExpenditureReportRun::run(engine, AppSettings::connection(), query, ReportMode);
    QVERIFY(!ReportMode);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB              -Tandrel"));
    QStringList dates = expenditureDates(shown->text);
    dates.sort();
    QCOMPARE(dates, (QStringList{"01/01/2001", "01/15/2001", "01/31/2001"}));
    // Three rows of 10 make 30.00 in a column. Losing one end day would give 20.00, and letting in
    // a neighbouring day 40.00.
    QVERIFY2(shown->text.contains(QLatin1String("Grand Total | 30.00 | 30.00")), qPrintable(shown->text));
    QVERIFY(shown->text.contains(QLatin1String(" | 300.00")));
    // The dates went in as parameters, not as text of the statement.
    QVERIFY(!engine.lastStatement().sql.contains(QLatin1String("2001")));
    // The range needs one parameter for its first day and one for its last.
    QCOMPARE(engine.lastStatement().binds.size(), 2);
}

// Two rows share the day asked for, and both must print: a day selects rows, not one row.
void ReportEngineTest::currentDateReportShowsThatDaysRows()
{
    for (const char* date : {"2001-12-04", "2001-12-05", "2001-12-05", "2001-12-06"})
        insertExpenditure(QLatin1String(date), 7);
    ReportEngine engine(QLatin1String(ExpenditureReportRun::ReportFile), QLatin1String(ExpenditureReportRun::WindowTitle));
    bool ReportMode = true;
    auto shown = catchReport(*m_recorder);
    // currentDate gives a result that may be empty and is dereferenced here without a check, which
    // holds because the text is a real month/day/year date.
    ExpenditureReportRun::run(engine, AppSettings::connection(),
                              frmExpendRptCrit::dateQuery(*frmExpendRptCrit::currentDate(QStringLiteral("12/05/2001"))),
                              ReportMode);
    QCOMPARE(expenditureDates(shown->text), (QStringList{"12/05/2001", "12/05/2001"}));
    // The two rows of 7 for that day make 14.00; the neighbouring days would raise it.
    QVERIFY(shown->text.contains(QLatin1String("Grand Total | 14.00")));

    // Then all expenditures: the query of all rows replaces the date's.
    ReportMode = true;
    shown = catchReport(*m_recorder);
    ExpenditureReportRun::run(engine, AppSettings::connection(), QString(), ReportMode);
    // The day in between counts twice, so all four rows inserted are back, although the same
    // engine was limited to one date a moment ago.
    QCOMPARE(expenditureDates(shown->text).size(), 4);
}

// The names hold quotes, markup, an entity, right-to-left scripts and a word in braces. Any layer
// that read them as HTML or as a placeholder would change the text.
void ReportEngineTest::storedTextsPrintExactly()
{
    const QStringList names{QString::fromUtf8("O'Brien & <b>Sons</b> \"Ltd\""), QString::fromUtf8("علي رضا"),
                            QString::fromUtf8("דוד כהן"), QString::fromUtf8("Zoë Ünal 李"),
                            QStringLiteral("&amp; <script>x</script> {page}")};
    for (const QString& name : names)
        insertEmployee(name, QStringLiteral("1"), QStringLiteral("0"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    const auto shown = run(engine, QString(), QStringLiteral("select * from emp"));
    // The names are compared unsorted, so the rows must also come in the order they were inserted.
    QCOMPARE(employeeNames(shown->text), names);
    // And a name with a quote selects itself.
    const auto one = run(engine, QStringLiteral("{emp.emp_name} = 'O''Brien & <b>Sons</b> \"Ltd\"'"));
    // A quote inside a quoted text of a formula is doubled: O''Brien stands for the stored
    // O'Brien, and the count of one shows it was read so.
    QCOMPARE(engine.lastRowCount(), 1);
    QVERIFY(one->text.contains(names[0]));
    // Painting a page of right-to-left and markup texts works like any other.
    const QImage page = shown->document->pageImage(0, 50);
    QVERIFY(!page.isNull());
}

// SQLite keeps a text in an amount column of a database made elsewhere.
// The report prints it as it is stored, leaves it out of the totals and says
// so under them; a selection without that row prints as if it were not there.
void ReportEngineTest::valueThatIsNoNumberPrintsAsStoredAndLeavesTheTotals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("leftOut");
    // The %1 stays in the text for now: the employee's number is known only after the row has been
    // inserted, and the test fills it in.
    const QString salaryLeftOut = QStringLiteral("Salary of employee %1 is not a number: 'abc' \u2014 not counted");
    // The salaries add to 900 + 1200.25 = 2100.25 without Karim, while his overtime still counts:
    // 12.50 + 5 + 0 = 17.50. His net cannot be worked out, so that total is 912.50 + 1200.25 =
    // 2112.75. The number of entries still includes him.
    QTest::newRow("all employees")
        << "emp.rpt" << ""
        << QStringList{"Ali Raza | 01/15/2001 | 26 | 900.00 | 12.50 | 912.50", "Karim | 01/15/2001 | 26 | abc | 5.00 | abc",
                       "Total (3 entries) | 2100.25 | 17.50 | 2112.75"}
        << QStringList{salaryLeftOut};
    // The pattern has a small ö where the stored name has the capital, so this also goes through
    // case folding. Karim is not selected, so no note about him may appear.
    QTest::newRow("name like a name without it")
        << "emp.rpt" << QString::fromUtf8("{emp.emp_name} like '*\xc3\xb6zt\xc3\xbcrk*'")
        << QStringList{QString::fromUtf8("\xc3\x96zt\xc3\xbcrk | 01/15/2001 | 26 | 1200.25 | 0.00 | 1200.25"),
                       "Total (1 entry) | 1200.25 | 0.00 | 1200.25"}
        << QStringList{};
    // With no number left in the column its total is blank and not 0.00; the overtime is totalled
    // as usual.
    QTest::newRow("the employee holding it")
        << "emp.rpt" << "{emp.emp_name} = 'Karim'"
        << QStringList{"Karim | 01/15/2001 | 26 | abc | 5.00 | abc", "Total (1 entry) |  | 5.00 | "}
        << QStringList{salaryLeftOut};
    // The material total is the 10 of the other row alone, while the next column has both rows, 10
    // + 1 = 11.
    QTest::newRow("expenditures") << "expend.rpt" << ""
                                  << QStringList{"01/31/2001 | abc | 1.00", "Grand Total | 10.00 | 11.00"}
                                  << QStringList{"Material of the expenditure of 01/31/2001 is not a number: 'abc' \u2014 not counted"};
}

void ReportEngineTest::valueThatIsNoNumberPrintsAsStoredAndLeavesTheTotals()
{
    if (TestDatabase::engine() != Engine::SQLite)
        QSKIP("Only SQLite keeps a text in an amount column.");
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, leftOut);
    insertEmployee(QStringLiteral("Ali Raza"), QStringLiteral("900"), QStringLiteral("12.5"));
    insertEmployee(QStringLiteral("Karim"), QStringLiteral("abc"), QStringLiteral("5"));
    insertEmployee(QString::fromUtf8("\xc3\x96zt\xc3\xbcrk"), QStringLiteral("1200.25"), QStringLiteral("0"));
    const qint64 karim = TestDatabase::scalar(QStringLiteral("select emp_id from emp where emp_name = 'Karim'")).toLongLong();
    insertExpenditure(QStringLiteral("2001-01-15"), 10);
    insertExpenditure(QStringLiteral("2001-01-31"), 1);
    // The row is inserted with numbers and then altered in one column, so its other amounts remain
    // numbers and still count.
    TestDatabase::exec(QStringLiteral("update monthly_expend set material = 'abc' where \"date\" = '2001-01-31'"));

    ReportEngine engine(file, QStringLiteral("Kelmora DB"));
    const QString table = file == QLatin1String("emp.rpt") ? QStringLiteral("emp") : QStringLiteral("monthly_expend");
    // A data row without a formula is run with a select of the whole table; one with a formula
    // leaves the query empty.
    const auto shown = run(engine, formula, formula.isEmpty() ? QStringLiteral("select * from ") + table : QString());
    QVERIFY(shown->shown);
    for (const QString& line : lines)
        QVERIFY2(shown->text.contains(line), qPrintable(line + QLatin1String("\n") + shown->text));
    const QStringList all = shown->text.split(u'\n');
    const QString total = file == QLatin1String("emp.rpt") ? QStringLiteral("Total (") : QStringLiteral("Grand Total");
    // Gives the index of the first line that starts with the total's words. If there is none, the
    // index equals the number of lines, which the next check catches.
    const auto totalLine = std::find_if(all.begin(), all.end(), [&](const QString& line) { return line.startsWith(total); })
                           - all.begin();
    QVERIFY(totalLine < all.size());
    QStringList under;
    // Takes the notes standing directly under the total and stops at the first other line. A note
    // printed elsewhere is thus missed and fails the comparison, and an empty expected list means
    // that no note may follow.
    for (qsizetype line = totalLine + 1; line < all.size() && all[line].contains(QLatin1String("not counted")); ++line)
        under << all[line];
    QStringList expected;
    for (const QString& line : leftOut)
        expected << line.arg(karim);
    QCOMPARE(under, expected);
}

// Amounts stored as binary numbers (as SQLite keeps a number with decimals)
// read back as the four-decimal amounts they were written as: each row's
// parts add to its total, and the columns' totals to the grand total.
void ReportEngineTest::twelveDigitAmountsStoredAsDoublesCrossFoot_data()
{
    QTest::addColumn<QList<double>>("parts");
    QTest::addColumn<QString>("rowTotal");
    QTest::addColumn<QString>("line");
    // The parts add exactly in decimals: .7068 + .5371 = 1.2439, which carries one into the whole
    // number. The same sum done on doubles could end a little beside it.
    QTest::newRow("twelve digits") << QList<double>{124124691005.7068, 12207655261.5371}
                                   << "136332346267.2439" << "124124691005.7068 | 12207655261.5371 | ";
    // Just below 2^39, which is 549755813888, neighbouring doubles are about 0.00006 apart, so
    // four decimals can still be told from each other. From 2^39 on the step is about 0.00012 and
    // they cannot. The sum prints as .00 because zeros beyond two decimals are dropped.
    QTest::newRow("the largest exact") << QList<double>{549755813887.9999, 0.0001} << "549755813888.00"
                                       << "549755813887.9999 | 0.0001 | ";
    // The signs differ, so the total moves toward zero: -.4625 + .0003 = -.4622.
    QTest::newRow("negative and small") << QList<double>{-359876795765.4625, 0.0003} << "-359876795765.4622"
                                        << "-359876795765.4625 | 0.0003 | ";
}

void ReportEngineTest::twelveDigitAmountsStoredAsDoublesCrossFoot()
{
    QFETCH(QList<double>, parts);
    QFETCH(QString, rowTotal);
    QFETCH(QString, line);
    // On PostgreSQL the table is replaced by one with double precision columns, so that the
    // amounts are read back from binary numbers there too.
    if (TestDatabase::engine() == Engine::PostgreSQL)
    {
        QStringList columns{QStringLiteral("\"date\" date"), QStringLiteral("tot_monthly_expend double precision")};
        for (const char* column : AmountColumns)
            columns << QLatin1String(column) + QLatin1String(" double precision");
        TestDatabase::replaceTable(QStringLiteral("monthly_expend"), columns.join(QLatin1String(", ")));
    }
    // The parts go into two amount columns and the total into its own. The total is parsed from
    // its decimal text first, so the double stored is that of the exact sum and not of an addition
    // of doubles.
    TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", material, plastic_bag, tot_monthly_expend) "
                                      "values (?, ?, ?, ?)"),
                       {QDate(2001, 1, 31), parts[0], parts[1], Amount::fromDecimalText(rowTotal).value().toDouble()});
    ReportEngine engine(QLatin1String(ExpenditureReportRun::ReportFile), QLatin1String(ExpenditureReportRun::WindowTitle));
    const auto shown = run(engine, QString(), QStringLiteral("select * from monthly_expend"));
    QVERIFY2(shown->text.contains(line), qPrintable(shown->text));
    // The space before and the line break after pin the total to the end of a line, so it cannot
    // match as a piece of a longer number.
    QVERIFY2(shown->text.contains(u' ' + rowTotal + u'\n'), qPrintable(shown->text));
}

// Enough rows for at least three pages, to check that page numbers and column headings are
// repeated and that rows are not lost where a page ends.
void ReportEngineTest::longReportHasNumberedPages()
{
    for (int i = 1; i <= 150; ++i)
        insertEmployee(QStringLiteral("Employee %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("10"),
                       QStringLiteral("1"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    const auto shown = run(engine, QString());
    QVERIFY2(shown->pages >= 3, qPrintable(QString::number(shown->pages)));
    // The text has a form feed between pages, so splitting on it must give as many parts as the
    // window counted pages.
    const QStringList pages = shown->text.split(u'\f');
    QCOMPARE(pages.size(), shown->pages);
    int rows = 0;
    for (int page = 0; page < pages.size(); ++page) {
        QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(shown->pages)));
        QVERIFY(pages[page].contains(QLatin1String("ID | Name | Date")));
        // Counted over all pages: a row dropped or printed twice at a page break would move the
        // sum away from 150.
        rows += pages[page].count(QLatin1String("| Employee "));
    }
    QCOMPARE(rows, 150);
    // The total stands on the last page and covers all of them: 150 times 10, 150 times 1, and
    // their sum of 1650.
    QVERIFY(pages.last().contains(QLatin1String("Total (150 entries) | 1500.00 | 150.00 | 1650.00")));
}

// A name of 200 characters wraps on lines of its own; the column stays
// as wide as the other names need, and none of them wraps.
void ReportEngineTest::oneLongNameWrapsAlone()
{
    QString longName;
    // Each round adds nine characters, so the loop stops at 207, and 206 are left once the last
    // space is trimmed.
    while (longName.size() < 200)
        longName += QStringLiteral("Muhammad ");
    longName = longName.trimmed();
    // The long name is the thirtieth of sixty, so ordinary names stand before and after it and
    // would show any harm done to their column.
    for (int i = 1; i <= 60; ++i)
        insertEmployee(i == 30 ? longName : QStringLiteral("Employee Number %1 of the Counter Staff").arg(i), QStringLiteral("10"),
                       QStringLiteral("1"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    const auto shown = run(engine, QString(), QStringLiteral("select * from emp"));
    QVERIFY(shown->shown);
    int wrapped = 0;
    int names = 0;
    for (int page = 0; page < shown->pages; ++page) {
        // The long name must not push the table into landscape to make room for itself.
        QCOMPARE(shown->document->pageLayout().orientation(), QPageLayout::Portrait);
        // The laid-out items are looked at instead of the text, because wrapping shows only in the
        // height of an item's place.
        for (const ReportDocument::Item& item : shown->document->page(page).items) {
            if (item.text.startsWith(QLatin1String("Employee Number")) || item.text.startsWith(QLatin1String("Muhammad"))) {
                ++names;
                // At most somewhat smaller, as a table set near its size.
                QVERIFY2(item.scale >= 0.8, qPrintable(QString::number(item.scale)));
                // One and a half lines lies between a name on one line and one on two, so small
                // differences in height do not matter.
                if (item.place.height() > ReportDocument::lineHeight(item.style, item.scale) * 1.5)
                    ++wrapped;
            }
        }
    }
    // Each name must be a single item: fewer would mean a lost row, and more a name cut into
    // pieces.
    QCOMPARE(names, 60);
    QCOMPARE(wrapped, 1);
}

// Emoji in a name come out on paper in colour, from the installed emoji
// font: the PDF's page, rendered by poppler, holds their colours, and its
// text still holds the name.
void ReportEngineTest::emojiInANameArePrinted()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty() || QFontDatabase::families().filter(QStringLiteral("Emoji")).isEmpty())
        QSKIP("Needs pdftoppm (poppler-utils) and an emoji font (fonts-noto-color-emoji).");
    const QString name = QString::fromUtf8("Ali \xF0\x9F\xA7\xBA Raza \xF0\x9F\x91\x94");
    insertEmployee(name, QStringLiteral("10"), QStringLiteral("1"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    const auto shown = run(engine, QString(), QStringLiteral("select * from emp"));
    // The name has to be whole in the report's text before its picture on paper is worth checking.
    QVERIFY(shown->text.contains(name));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("employees.pdf"));
    KELMORA_VERIFY_OK(shown->document->writePdf(pdf));
    // With -singlefile pdftoppm writes the first page alone and adds no page number, so the
    // picture is called page.png, the name opened below. An exit code other than 0, or a program
    // that did not start, fails the check.
    QVERIFY(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, folder.filePath(QStringLiteral("page"))})
            == 0);
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // The report prints black on white: a coloured pixel is an emoji's.
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Grey edges of black letters have next to no saturation, and the limit on brightness
            // drops nearly black pixels, whose saturation says little.
            const QColor pixel = page.pixelColor(x, y);
            coloured += pixel.hsvSaturation() > 100 && pixel.value() > 100 ? 1 : 0;
        }
    }
    // A threshold above zero keeps a few stray pixels from passing for an emoji.
    QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
}

// Saves the report from its open window and compares the pages in the file with the pages the
// window counted.
void ReportEngineTest::pdfHoldsEveryPage()
{
    for (int i = 1; i <= 120; ++i)
        insertEmployee(QStringLiteral("Employee %1").arg(i), QStringLiteral("10"), QStringLiteral("1"));
    ReportEngine engine(QLatin1String(EmployeeReportRun::ReportFile), QLatin1String(EmployeeReportRun::WindowTitle));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("employees.pdf"));
    int pages = 0;
    // The function runs while setAction has the window open, which is the time to count pages and
    // save. It captures local variables by reference, so they have to outlive the setAction call
    // below. run() is not used because it puts its own catcher in place.
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        // The cast is not checked at run time; it holds because the report's window is the dialog
        // this run opens.
        auto& window = static_cast<ReportWindow&>(dialog);
        pages = window.document().pageCount();
        window.saveAsPdf(path);
        return int(QDialog::Accepted);
    });
    KELMORA_VERIFY_OK(engine.setConnect(connectText()));
    // Neither a formula nor a query was set, so the report covers all the employees inserted.
    KELMORA_VERIFY_OK(engine.setAction(1));
    // Its connection opened, the engine holds no password of it.
    QVERIFY(engine.connectText().isEmpty());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    // With a single page the comparison below would say little about the others.
    QVERIFY(pages >= 2);
    // Counts the page objects in the file's bytes, read as Latin-1 so that one byte is one
    // character. The character after "/Page" must not be an s, or the "/Pages" node of the page
    // tree would be counted as well.
    QCOMPARE(QString::fromLatin1(content).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), pages);
    QVERIFY(m_recorder->messages.isEmpty());
}

void ReportEngineTest::failureIsAnErrorAndShowsNoWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("query");
    // A data row has to give exactly the column's type, which is why the ErrorNumber values are
    // converted to qint64.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing report file") << "nosuch.rpt" << "" << "" << ReportError::FileMissing
                                         << "The report file \"nosuch.rpt\" cannot be found.";
    // A path gives the same error as a file that is not there: the report is asked for by a plain
    // file name.
    QTest::newRow("report file with a folder") << "../reports/cust.rpt" << "" << "" << ReportError::FileMissing
                                               << "cannot be found";
    QTest::newRow("formula ending in =") << "cust.rpt" << "{customer.receipt_no} =" << "" << ReportError::FormulaRefused
                                         << "the formula ends where a value";
    QTest::newRow("unknown column") << "cust.rpt" << "{customer.receipt} = 1" << "" << qint64(ErrorNumber::UnknownColumn)
                                    << "The table customer has no column receipt.";
    QTest::newRow("other table") << "cust.rpt" << "{emp.emp_id} = 1" << "" << qint64(ErrorNumber::UnknownColumn)
                                 << "not in the report's table customer";
    QTest::newRow("text for a number") << "cust.rpt" << "{customer.receipt_no} = '1'" << ""
                                       << qint64(ErrorNumber::TypeMismatch) << "holds a number and cannot be compared with a text";
    QTest::newRow("like on a number") << "cust.rpt" << "{customer.tot_qty} like '1*'" << ""
                                      << qint64(ErrorNumber::TypeMismatch) << "like compares texts only";
    // Only one statement may be sent, so the semicolon is refused before anything reaches the
    // database.
    QTest::newRow("second statement") << "expend.rpt" << "" << "select * from monthly_expend; delete from emp"
                                      << ReportQueryError::QueryRefused << "\";\" has no place in it";
    QTest::newRow("comment") << "expend.rpt" << "" << "select * from monthly_expend -- x"
                             << ReportQueryError::QueryRefused << "it holds a comment";
    QTest::newRow("not a select") << "expend.rpt" << "" << "delete from monthly_expend" << ReportQueryError::QueryRefused
                                  << "it is not a select statement";
    // The date has the right shape but February has no 30th, so the calendar has to be checked and
    // not the pattern alone.
    QTest::newRow("date that does not exist") << "expend.rpt" << ""
                                              << "select * from monthly_expend where monthly_expend.date = #02/30/2001#"
                                              << ReportQueryError::QueryRefused << "#02/30/2001# is not a month/day/year date";
}

void ReportEngineTest::failureIsAnErrorAndShowsNoWindow()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(QString, query);
    QFETCH(qint64, number);
    QFETCH(QString, description);
    insertOrder(1, QStringLiteral("Ali"));
    ReportEngine engine(file, QStringLiteral("Kelmora DB"));
    KELMORA_VERIFY_OK(engine.setConnect(connectText()));
    KELMORA_VERIFY_OK(engine.setSqlQuery(query));
    (void)engine.setSelectionFormula(formula);
    // A formula refused when it was set makes this call fail with the same error, so this is the
    // one place where the data rows' differing failures can be checked alike. The result of
    // setSelectionFormula itself is dropped for that reason.
    const Outcome ran = engine.setAction(1);
    QVERIFY(!ran.ok());
    QCOMPARE(ran.error().number, number);
    // The data rows give a telling part of the description, not the whole of it.
    QVERIFY2(ran.error().description.contains(description), qPrintable(ran.error().description));
    QVERIFY(m_recorder->dialogs.isEmpty());
    QVERIFY(m_recorder->messages.isEmpty());
    QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 0);
    // The order inserted at the start must still be there after the refused run.
    QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
}

// A refused formula must block the run and must not be forgotten, since running without it would
// print more than was asked for.
void ReportEngineTest::refusedFormulaStaysRefusedUntilSetAgain()
{
    insertOrder(1, QStringLiteral("Ali"));
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    KELMORA_VERIFY_OK(engine.setConnect(connectText()));
    const Outcome refused = engine.setSelectionFormula(QStringLiteral("{customer.receipt_no} ="));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().number, ReportError::FormulaRefused);
    // The run returns the very error of the refused formula, though the connect text is in order.
    QCOMPARE(engine.setAction(1).error(), refused.error());
    QVERIFY(m_recorder->dialogs.isEmpty());
    // Setting a good formula on the same engine lifts the refusal; the engine need not be made
    // again.
    const auto shown = run(engine, QStringLiteral("{customer.receipt_no} = 1"));
    QVERIFY(shown->shown);
    // Another action value does nothing.
    KELMORA_VERIFY_OK(engine.setAction(2));
    // The one dialog is that of the run above, so setAction(2) opened none.
    QCOMPARE(m_recorder->dialogs.size(), 1);
}

// The receipt prints what was paid and what is due from columns its query
// does not read: whoever runs it supplies them.
void ReportEngineTest::columnsSuppliedByTheCallerArePrinted()
{
    insertOrder(12, QStringLiteral("Ali"), {{"price", "400"}});
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    QStringList printed;
    // The engine calls this during the run with the names of the printed columns, which are kept
    // for the check below, and the rows, to which the columns are added. An empty Outcome at its
    // end means success.
    engine.setRowsCompletion([&printed](Connection&, const QStringList& printedColumns, ReportRows& rows) -> Outcome {
        printed = printedColumns;
        // A column takes one value for each row, so the vectors are as long as the rows. Amounts
        // are given in ten-thousandths: 1235000 units print as 123.50 and 70000 as 7.00.
        rows.addColumn(QStringLiteral("paid"), ColumnKind::Amount,
                       std::vector<FieldValue>(rows.size(), FieldValue::amount(Amount::fromUnits(1235000))));
        rows.addColumn(QStringLiteral("balance_due"), ColumnKind::Amount,
                       std::vector<FieldValue>(rows.size(), FieldValue::amount(Amount::fromUnits(70000))));
        rows.addColumn(QStringLiteral("paid_by"), ColumnKind::Text, std::vector<FieldValue>(rows.size(), FieldValue::text("card")));
        rows.addColumn(QStringLiteral("garment_notes"), ColumnKind::Text,
                       std::vector<FieldValue>(rows.size(), FieldValue::text(QStringLiteral("Coat: a button missing"))));
        return {};
    });
    auto shown = catchReport(*m_recorder);
    KELMORA_VERIFY_OK(engine.setConnect(connectText()));
    KELMORA_VERIFY_OK(engine.setSelectionFormula(QStringLiteral("{customer.receipt_no} = 12")));
    KELMORA_VERIFY_OK(engine.setAction(1));
    QVERIFY(shown->shown);
    QVERIFY(printed.contains(QLatin1String("paid")) && printed.contains(QLatin1String("balance_due")));
    QVERIFY2(shown->text.contains(QLatin1String("Paid (Rs) | 123.50\n")), qPrintable(shown->text));
    // The price is 400, so 7.00 cannot have been worked out from it and the 123.50 paid: the
    // balance printed is the one supplied. The pattern also fixes the order of the two lines.
    QVERIFY2(shown->text.contains(QLatin1String("Balance (Rs) | 7.00\nPaid by | card\n")), qPrintable(shown->text));
    QVERIFY2(shown->text.contains(QLatin1String("Notes | Coat: a button missing\n")), qPrintable(shown->text));
}

void ReportEngineTest::runWithoutThePrintedColumnsShowsNoWindow_data()
{
    // True means that a completion is set, one that returns an error; false means that none is
    // set.
    QTest::addColumn<bool>("completed");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    // The engine adds nothing of its own, not even on a shop with the day book.
    QTest::newRow("no completion") << false << ReportError::FileRefused
                                   << "prints the column paid, which the report's rows do not have";
    QTest::newRow("completion failing") << true << qint64(ErrorNumber::Overflow) << "the completion's own error";
}

void ReportEngineTest::runWithoutThePrintedColumnsShowsNoWindow()
{
    QFETCH(bool, completed);
    QFETCH(qint64, number);
    QFETCH(QString, description);
    insertOrder(12, QStringLiteral("Ali"), {{"price", "400"}});
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    KELMORA_VERIFY_OK(DayBookSchema::install(connection));
    // A payment is really recorded, 10000 units being 1.00, so the amount paid is in the database.
    // A run without a completion must still be refused and not print a figure found there.
    KELMORA_VERIFY_OK(DayBook(connection).takePayment(12, Amount::fromUnits(10000), PaymentKind::Advance,
                                                      QDateTime::currentDateTime(), Amount()));
    // The test's own connection is closed before the engine opens one for the run.
    connection.close();
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    if (completed)
        engine.setRowsCompletion([description](Connection&, const QStringList&, ReportRows&) -> Outcome {
            // The error of a completion must reach the caller of setAction with its own number and
            // description.
            return DataError{ErrorNumber::Overflow, description};
        });
    KELMORA_VERIFY_OK(engine.setConnect(connectText()));
    KELMORA_VERIFY_OK(engine.setSelectionFormula(QStringLiteral("{customer.receipt_no} = 12")));
    const Outcome ran = engine.setAction(1);
    QVERIFY(!ran.ok());
    QCOMPARE(ran.error().number, number);
    QVERIFY2(ran.error().description.contains(description), qPrintable(ran.error().description));
    QVERIFY(m_recorder->dialogs.isEmpty());
}

void ReportEngineTest::connectTextParts_data()
{
    QTest::addColumn<QString>("text");
    // Where this is false the three texts after it are empty and are not compared.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("source");
    QTest::newRow("defaults") << "UID=admin;PWD=58zephyrbox;DSN=kelmora" << true << "admin" << "58zephyrbox" << "kelmora";
    // The password runs to the last ";DSN=" of the text, so a semicolon or an equals sign inside
    // it is kept.
    QTest::newRow("password with ; and =") << "UID=a;PWD=x;y=z;DSN=shop" << true << "a" << "x;y=z" << "shop";
    // Of the two ";DSN=" the last one ends the password, which leaves "p;DSN=q" as the password
    // and "shop" as the source.
    QTest::newRow("password holding ;DSN=") << "UID=a;PWD=p;DSN=q;DSN=shop" << true << "a" << "p;DSN=q" << "shop";
    QTest::newRow("empty password") << "UID=a;PWD=;DSN=shop" << true << "a" << "" << "shop";
    QTest::newRow("password in braces") << "UID=a;PWD={x=y};DSN=shop" << true << "a" << "x=y" << "shop";
    // In braces a doubled closing brace stands for one, and what looks like a further part is
    // plain text: {a}}b;DSN=q} is read as a}b;DSN=q.
    QTest::newRow("doubled brace in braces") << "UID=a;PWD={a}}b;DSN=q};DSN=shop" << true << "a" << "a}b;DSN=q"
                                             << "shop";
    QTest::newRow("user in braces") << "UID={a;PWD=b};PWD=c;DSN=shop" << true << "a;PWD=b" << "c" << "shop";
    // Braces count as quoting only if the closing one ends the value. Here and in the next row
    // they do not, so they stay in the password as ordinary characters.
    QTest::newRow("braces not closed") << "UID=a;PWD={x;DSN=shop" << true << "a" << "{x" << "shop";
    QTest::newRow("more after the braces") << "UID=a;PWD={x}y;DSN=shop" << true << "a" << "{x}y" << "shop";
    QTest::newRow("no data source") << "UID=a;PWD=b;DSN=" << false << "" << "" << "";
    // The parts are read in one order, UID, PWD, DSN; another order is refused and not guessed at.
    QTest::newRow("order changed") << "DSN=shop;UID=a;PWD=b" << false << "" << "" << "";
    QTest::newRow("empty") << "" << false << "" << "" << "";
}

void ReportEngineTest::connectTextParts()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    const auto settings = ConnectionText::readReportText(text);
    QCOMPARE(settings.ok(), readable);
    if (!readable) {
        // A refused text gives an error and no value, so the test ends here without touching
        // value().
        QCOMPARE(settings.error().number, ReportError::ConnectionTextRefused);
        // The description never repeats the text, which holds the password.
        QVERIFY(!settings.error().description.contains(QLatin1String("PWD=b")));
        return;
    }
    // QTEST compares with the data column of the given name, so these three need no QFETCH.
    QTEST(settings.value().user, "user");
    QTEST(settings.value().password, "password");
    QTEST(settings.value().dataSourceName, "source");
}

void ReportEngineTest::missingDataSourceFailsWithoutThePassword()
{
    ReportEngine engine(QStringLiteral("cust.rpt"), QLatin1String(ReceiptTitle));
    // The text is well formed, so setting it succeeds although the source does not exist; the
    // failure comes when setAction opens the connection. The password has a percent sign followed
    // by digits, which QString::arg would take for a placeholder.
    KELMORA_VERIFY_OK(engine.setConnect(QStringLiteral("UID=admin;PWD=Secret%42;DSN=no_such_source")));
    KELMORA_VERIFY_OK(engine.setSelectionFormula(QStringLiteral("{customer.receipt_no} = 1")));
    const Outcome ran = engine.setAction(1);
    QVERIFY(!ran.ok());
    // The exact number and wording are left open here; the test asks that there are some and that
    // the password is not among them.
    QVERIFY(ran.error().number != 0);
    QVERIFY(!ran.error().description.isEmpty());
    QVERIFY(!ran.error().description.contains(QLatin1String("Secret%42")));
    QVERIFY(m_recorder->dialogs.isEmpty());
}

// With KELMORA_REPORT_PICTURES naming a folder, writes one page of each
// report there as a PNG (the pictures of the README).
void ReportEngineTest::picturesOfEachReport()
{
    const QString folder = qEnvironmentVariable("KELMORA_REPORT_PICTURES");
    if (folder.isEmpty())
        QSKIP("KELMORA_REPORT_PICTURES is not set");
    insertOrder(12, QString::fromUtf8("Ayesha O'Brien & Sons"),
                {{"address", QString::fromUtf8("14 Mall Road, Lahore")}, {"shirt", 3}, {"pant", 2}, {"suit_3pc", 1},
                 {"sari_blouse", 1}, {"other1", "Carpet:1"}, {"tot_qty", 8}, {"price", "1450"}});
    // The names include an Arabic one and one with markup characters, so the picture shows how
    // such texts are printed.
    const struct {
        const char* name;
        const char* phone;
        const char* salary;
        const char* overtime;
    } staff[] = {{"Ali Raza", "555-0101", "9000", "450"},  {"Khalid Mehmood", "555-0102", "8500", "0"},
                 {"Natalia Khan", "555-0103", "9200", "720.5"}, {"علي حسن", "555-0104", "7800", "300"},
                 {"Sameer <Jr.> & Co", "555-0105", "8100", "125"}};
    for (const auto& person : staff)
        insertEmployee(QString::fromUtf8(person.name), QLatin1String(person.salary), QLatin1String(person.overtime));
    for (const char* date : {"2001-01-31", "2001-02-28", "2001-03-31", "2001-04-30", "2001-05-31", "2001-06-30"})
        insertExpenditure(QLatin1String(date), 1250);
    const struct {
        const char* file;
        const char* formula;
        const char* picture;
    } reports[] = {{"cust.rpt", "{customer.receipt_no} = 12", "report-receipt.png"},
                   {"emp.rpt", "", "report-employees.png"},
                   {"expend.rpt", "", "report-expenditures.png"}};
    for (const auto& report : reports) {
        ReportEngine engine(QLatin1String(report.file), QStringLiteral("Kelmora DB"));
        // The run() of this class sets no coverage, so it is set here, before the run and from the
        // same formula. The receipt gets none.
        if (QLatin1String(report.file) == QLatin1String(EmployeeReportRun::ReportFile))
            engine.setCoverage(EmployeeReportRun::coverage(QLatin1String(report.formula)));
        else if (QLatin1String(report.file) == QLatin1String(ExpenditureReportRun::ReportFile))
            engine.setCoverage(ExpenditureReportRun::coverage(QLatin1String(report.formula)));
        const auto shown = run(engine, QLatin1String(report.formula));
        QVERIFY(shown->shown);
        // The folder is not created here: if it does not exist, save returns false and the test
        // fails.
        QVERIFY(shown->document->pageImage(0, 110).save(QDir(folder).filePath(QLatin1String(report.picture))));
    }

    // The receipt on an 80 mm roll, with the shop's details and a payment.
    ShopDetails shop;
    shop.address = QStringLiteral("14 Mall Road, Lahore");
    shop.phone = QStringLiteral("042 3576 0199");
    shop.receiptFooter = QStringLiteral("Thank you. Garments are kept for 30 days.");
    KELMORA_VERIFY_OK(AppSettings::writeShopDetails(shop));
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    KELMORA_VERIFY_OK(DayBookSchema::install(connection));
    // The day book's tables have to be installed before a payment can be taken. The 500 is less
    // than the price of 1450, so part of it remains due.
    KELMORA_VERIFY_OK(DayBook(connection).takePayment(12, Amount::fromDecimalText(QStringLiteral("500")).value(),
                                                      PaymentKind::Advance, QDateTime::currentDateTime(), Amount()));
    connection.close();
    ReportEngine roll(QStringLiteral("cust-80mm.rpt"), QLatin1String(ReceiptTitle));
    const auto shown = run(roll, QStringLiteral("{customer.receipt_no} = 12"));
    QVERIFY(shown->shown);
    QVERIFY(shown->document->pageImage(0, 150).save(QDir(folder).filePath(QStringLiteral("report-receipt-80mm.png"))));
}

// The class with Q_OBJECT is declared in a .cpp, so moc's output for it has to be included after
// the class, as the next line does.
KELMORA_TEST_MAIN_EVERY_ENGINE(ReportEngineTest)
#include "tst_reportengine.moc"
