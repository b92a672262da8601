/*
 * Drives the two report criteria dialogs as an operator would and checks the text they hand over,
 * the report that gets printed and the messages shown. A test first registers a driver with the
 * recorder and, where a report is expected, calls catchReport; only then does it open the dialog
 * through openForReport. The driver presses OK, the dialog passes its selection text to
 * ScreenStandIn, and that runs the report while ReportMode is set. The caught text is then reduced
 * to sorted names or dates and compared with the expected list. The database and the recorder are
 * set up afresh before each data row, so rows cannot influence one another.
 */
#include "connection.h"
#include "employeereportrun.h"
#include "expenditurereportrun.h"
#include "frmexpendrptcrit.h"
#include "programwindow.h"
#include "twipsrect.h"
#include "frmreportcriteria.h"
#include "messagerecorder.h"
#include "reportengine.h"
#include "errornumbers.h"
#include "reportfile.h"
#include "reportfixture.h"
#include "recordset.h"
#include "searchfilter.h"
#include "settings.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;

namespace {
// Drives a criteria dialog: checks an option, fills boxes, presses OK.
std::function<int(QDialog&)> pressOk(const QString& option, QList<QPair<const char*, QString>> boxes = {})
{
    // Both arguments are captured by copy, because the driver runs later, when the dialog opens,
    // and the caller's temporaries are gone by then.
    return [option, boxes](QDialog& dialog) {
        dialog.show();
        // An option name that the dialog does not have is passed over, and the dialog keeps the
        // choice it opened with. A misspelt name therefore shows up as a wrong report and not as a
        // crash.
        if (auto* chosen = dialog.findChild<QRadioButton*>(option))
            QTest::mouseClick(chosen, Qt::LeftButton);
        // The boxes get no such check: the pointer is used as found, so each name must belong to
        // the dialog that will open. The employee dialog has txtName, the expenditure dialog
        // txtDate1 and txtDate2.
        for (const auto& [name, text] : boxes)
            dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(text);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Read after the click has been handled, so it is the result the OK button left behind, or
        // the initial one if the dialog refused the input.
        return dialog.result();
    };
}

// The way a screen wires its report: a FilterRecordSet that sends the text
// to the report run while ReportMode is set and counts the texts that would
// have filtered the screen otherwise.
struct ScreenStandIn {
    // Handed to openForReport, which switches it on while the dialog is open. The tests check that
    // it is off again at the end; left on, the next search would print instead of filter.
    bool ReportMode = false;
    QStringList filtered;
    // Texts that arrived while ReportMode was set, in order of arrival.
    QStringList handed;
    ReportEngine engine;
    bool expenditures;

    // The engine is built from the parameter and not from the member, since expenditures is
    // declared after engine and has no value yet at that point.
    explicit ScreenStandIn(bool forExpenditures)
        : engine(QLatin1String(forExpenditures ? ExpenditureReportRun::ReportFile : EmployeeReportRun::ReportFile),
                 QLatin1String(forExpenditures ? ExpenditureReportRun::WindowTitle : EmployeeReportRun::WindowTitle)),
          expenditures(forExpenditures)
    {
    }

    void FilterRecordSet(const QString& text)
    {
        // ReportMode alone decides where the text goes. With it off, "emp_name like '*A*'" lands
        // in filtered and no report runs.
        if (!ReportMode) {
            filtered << text;
            return;
        }
        // Noted before the run, so a report that fails still leaves its text here.
        // failedReportShowsTheErrorBox relies on that.
        handed << text;
        if (expenditures)
            ExpenditureReportRun::run(engine, AppSettings::connection(), text, ReportMode);
        else
            EmployeeReportRun::run(engine, AppSettings::connection(), text, ReportMode);
    }
    std::function<void(const QString&)> callback()
    {
        return [this](const QString& text) { FilterRecordSet(text); };
    }
};

// Picks the detail rows of a printed expenditure report by their shape: slashes at positions 2 and
// 5 and a " | " between cells. A covering line such as "01/01/2001 – 01/31/2001" has the slashes
// but no cell separator, so it is not counted as a row. The length is tested first, which keeps
// the index accesses in range.
QStringList expenditureDatesIn(const QString& text)
{
    QStringList dates;
    for (const QString& line : text.split(u'\n')) {
        if (line.size() > 10 && line[2] == u'/' && line[5] == u'/' && line.contains(QLatin1String(" | ")))
            dates << line.left(10);
    }
    // Sorted as text and not by calendar: "12/31/2000" comes after "12/05/2001". Expected lists
    // must be written in that order, and repeated dates are kept.
    dates.sort();
    return dates;
}

// Picks the names out of a printed employee report. A line counts as a detail row if it has at
// least three cells and the first begins with a digit, as an id does; the second cell is then the
// name. Headings and covering lines drop out that way.
QStringList namesIn(const QString& text)
{
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() > 2 && !cells[0].isEmpty() && cells[0][0].isDigit())
            names << cells[1];
    }
    // Sorting makes the comparison independent of the order in which the report prints its rows.
    names.sort();
    return names;
}
}  // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once for each
// row, calling init() before and cleanup() after. A new test needs its declaration under private
// slots, or it is not run.
class ReportDialogsTest : public QObject {
    Q_OBJECT

private:
    // Stands in for the operator: it runs the registered drivers and notes which dialogs and
    // messages appeared. It lives for one row, so the counts of dialogs and messages start from
    // nothing each time.
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    // Qt Test calls this after a failed check too, so a recorder does not outlive its row.
    void cleanup() { m_recorder.reset(); }

    void employeeFormulaForEachChoice_data();
    void employeeFormulaForEachChoice();
    void employeeDialogLooksAsDesigned();
    void employeeReportForEachChoice_data();
    void employeeReportForEachChoice();
    void currentEmployeeWithoutIdPrintsNothing();
    void employeeCloseBoxRunsNoReport();
    void currentDateReading_data();
    void currentDateReading();
    void expenditureDialogLooksAsDesigned();
    void expenditureDialogOpensAtItsPlaceKeptOnTheScreen_data();
    void expenditureDialogOpensAtItsPlaceKeptOnTheScreen();
    void expenditureReportForEachChoice_data();
    void expenditureReportForEachChoice();
    void unusableCurrentDateShowsTheMessage_data();
    void unusableCurrentDateShowsTheMessage();
    void expenditureCloseBoxRunsNoReport();
    void betweenDateThatDoesNotReadIsRefused_data();
    void betweenDateThatDoesNotReadIsRefused();
    void failedReportShowsTheErrorBox_data();
    void failedReportShowsTheErrorBox();
    void nameLikeSelectsWhatTheSearchSelects_data();
    void nameLikeSelectsWhatTheSearchSelects();
    void everyPageSaysWhatTheReportCovers_data();
    void everyPageSaysWhatTheReportCovers();
};

void ReportDialogsTest::employeeFormulaForEachChoice_data()
{
    using Choice = frmReportCriteria::Choice;
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QString>("empId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");
    // An id and a name are given although neither may be used: the choice alone decides which of
    // them enters the formula.
    QTest::newRow("all") << Choice::AllEmployees << "7" << "ali" << "";
    QTest::newRow("current") << Choice::CurrentEmployee << "7" << "" << "{emp.emp_id} = 7";
    // Spaces are dropped inside the number as well as around it, so " 1 2 " becomes 12.
    QTest::newRow("current with spaces") << Choice::CurrentEmployee << " 1 2 " << "" << "{emp.emp_id} = 12";
    QTest::newRow("current without id") << Choice::CurrentEmployee << "" << "" << "{emp.emp_id} =";
    // Text that is not a number is left out whole instead of being cut to its leading 7. The
    // formula then ends after the equals sign, the same text currentEmployeeWithoutIdPrintsNothing
    // expects to be handed over.
    QTest::newRow("current not a number") << Choice::CurrentEmployee << "7 or 1=1" << "" << "{emp.emp_id} =";
    QTest::newRow("name") << Choice::NameLike << "7" << "  ali " << "{emp.emp_name} like '*ali*'";
    // A quote inside the name is doubled, since a single one would end the quoted pattern early:
    // O'Neil becomes '*O''Neil*'.
    QTest::newRow("name with quote") << Choice::NameLike << "" << "O'Neil" << "{emp.emp_name} like '*O''Neil*'";
    QTest::newRow("name empty") << Choice::NameLike << "" << "   " << "";
    QTest::newRow("nothing chosen") << Choice::None << "7" << "ali" << "";
}

void ReportDialogsTest::employeeFormulaForEachChoice()
{
    QFETCH(frmReportCriteria::Choice, choice);
    QFETCH(QString, empId);
    QFETCH(QString, name);
    // selectionFormula is called on the class, so these rows need neither a dialog nor any rows in
    // the table.
    QTEST(frmReportCriteria::selectionFormula(choice, empId, name), "formula");
}

void ReportDialogsTest::employeeDialogLooksAsDesigned()
{
    // The callback does nothing, because OK is never pressed here.
    frmReportCriteria dialog(QStringLiteral("1"), [](const QString&) {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Criteria             -Kelmora DB "));
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("optAllEmps"))->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("txtName"))->maxLength(), 30);
    QVERIFY(dialog.windowFlags() & Qt::Tool);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("optName")), Qt::LeftButton);
    // Choosing the name option moves the cursor to its box. Focus may arrive only after the window
    // has been activated, so the check is repeated while events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("txtName")));
}

void ReportDialogsTest::employeeReportForEachChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("printed");
    // Expected names stand in the sorted order namesIn returns, not in the order of insertion,
    // where Sameer comes before O'Neil.
    QTest::newRow("all employees") << "optAllEmps" << "" << QStringList{"Ali Raza", "Khalid", "O'Neil", "Sameer"};
    QTest::newRow("current employee") << "optCurntEmp" << "" << QStringList{"Khalid"};
    // The match ignores case and may lie inside the name: "ali" finds both Ali Raza and Khalid.
    QTest::newRow("name like ali") << "optName" << "ali" << QStringList{"Ali Raza", "Khalid"};
    QTest::newRow("name with a quote") << "optName" << "'ne" << QStringList{"O'Neil"};
    QTest::newRow("name empty") << "optName" << "" << QStringList{"Ali Raza", "Khalid", "O'Neil", "Sameer"};
}

void ReportDialogsTest::employeeReportForEachChoice()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    for (const char* person : {"Ali Raza", "Khalid", "Sameer", "O'Neil"})
        insertEmployee(QLatin1String(person), QStringLiteral("100"), QStringLiteral("5"));
    // insertEmployee is given no id, so the one Khalid received is read back from the table.
    const QString khalid = TestDatabase::scalar(QStringLiteral("select emp_id from emp where emp_name = 'Khalid'")).toString();
    ScreenStandIn screen(false);
    m_recorder->driveNextDialog(pressOk(option, {{"txtName", name}}));
    // Must come before openForReport, which opens the report window before it returns. The object
    // behind the pointer is filled in then and is worth reading only afterwards.
    const auto shown = catchReport(*m_recorder);
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, khalid, screen.callback());
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB"));
    QTEST(namesIn(shown->text), "printed");
    QVERIFY(!screen.ReportMode);
    QVERIFY(screen.filtered.isEmpty());
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its comma into two macro arguments. The order matters as well: the criteria dialog
    // comes first, then the report window.
    QCOMPARE(m_recorder->dialogs, (QStringList{"frmReportCriteria", "ReportWindow"}));
    QVERIFY(m_recorder->messages.isEmpty());
}

// Without an id the dialog still hands over a formula, one that ends after the equals sign. The
// run then ends quietly: no report window, no message, and ReportMode is off again.
void ReportDialogsTest::currentEmployeeWithoutIdPrintsNothing()
{
    insertEmployee(QStringLiteral("Ali"), QStringLiteral("100"), QStringLiteral("5"));
    ScreenStandIn screen(false);
    m_recorder->driveNextDialog(pressOk(QStringLiteral("optCurntEmp")));
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, QString(), screen.callback());
    QCOMPARE(screen.handed, QStringList{QStringLiteral("{emp.emp_id} =")});
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmReportCriteria")});
    QVERIFY(m_recorder->messages.isEmpty());
    QVERIFY(!screen.ReportMode);
}

void ReportDialogsTest::employeeCloseBoxRunsNoReport()
{
    insertEmployee(QStringLiteral("Ali"), QStringLiteral("100"), QStringLiteral("5"));
    ScreenStandIn screen(false);
    bool modeWhileOpen = false;
    // Capturing by reference is sound here because the driver runs inside openForReport, while
    // both locals still exist.
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        modeWhileOpen = screen.ReportMode;
        dialog.show();
        dialog.close();  // the close box
        return dialog.result();
    });
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, QStringLiteral("1"), screen.callback());
    // Shows that the flag really was on while the dialog was open; without this, the next check
    // would also pass if it had never been set.
    QVERIFY(modeWhileOpen);
    QVERIFY(!screen.ReportMode);
    QVERIFY(screen.handed.isEmpty());
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmReportCriteria")});
    // A search afterwards filters as usual.
    screen.FilterRecordSet(QStringLiteral("emp_name like '*A*'"));
    QCOMPARE(screen.filtered.size(), 1);
    // The count is unchanged, so the search opened no report window.
    QCOMPARE(m_recorder->dialogs.size(), 1);
}

// An empty QDate in the second column means the text must be refused. Month comes first, so
// "31/12/2001" fails on month 31 while "12/05/2001" is 5 December.
void ReportDialogsTest::currentDateReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("month first") << "12/05/2001" << QDate(2001, 12, 5);
    // One-digit parts and surrounding spaces are accepted, but a two-digit year further down is
    // not.
    QTest::newRow("short parts") << " 1/5/2001 " << QDate(2001, 1, 5);
    QTest::newRow("leap day") << "02/29/2000" << QDate(2000, 2, 29);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("one slash") << "12/2001" << QDate();
    QTest::newRow("no such day") << "02/30/2001" << QDate();
    QTest::newRow("day first") << "31/12/2001" << QDate();
    QTest::newRow("dashes") << "12-05-2001" << QDate();
    QTest::newRow("letters") << "ab/cd/efgh" << QDate();
    QTest::newRow("two-digit year") << "12/05/01" << QDate();
}

void ReportDialogsTest::currentDateReading()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // currentDate returns an optional; turning "no value" into an empty QDate lets one column
    // describe both accepted and refused texts.
    QCOMPARE(frmExpendRptCrit::currentDate(text).value_or(QDate()), date);
}

void ReportDialogsTest::expenditureDialogLooksAsDesigned()
{
    // The dialog is built directly here and not through openForReport, so the test has to provide
    // the flag itself.
    bool ReportMode = true;
    frmExpendRptCrit dialog(QStringLiteral("12/05/2001"), [](const QString&) {}, ReportMode);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelmora DB               -Tandrel"));
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("OptCurrent"))->isChecked());
    dialog.show();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QRadioButton*>(QStringLiteral("OptCurrent")));
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("optBetween")), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("txtDate1")));
    // Dates are written between # signs, month first and padded to two digits, whatever the form
    // the operator typed them in.
    QCOMPARE(frmExpendRptCrit::dateQuery(QDate(2001, 12, 5)),
             QStringLiteral("select * from monthly_expend where monthly_expend.date = #12/05/2001#"));
    QCOMPARE(frmExpendRptCrit::betweenQuery(QDate(2001, 1, 1), QDate(2001, 1, 31)),
             QStringLiteral("select * from monthly_expend where monthly_expend.date between #01/01/2001# and #01/31/2001#"));
}

// 3690, 930 twips from the top left corner of the screen, moved in as far
// as the screen's free area needs.
void ReportDialogsTest::expenditureDialogOpensAtItsPlaceKeptOnTheScreen_data()
{
    QTest::addColumn<QPoint>("fromTopLeft");  // empty: the dialog's own place
    QTest::newRow("its own place") << QPoint();
    // Far outside on both axes, so the dialog has to be moved in from the right and the bottom;
    // the next row does the same for the left and the top.
    QTest::newRow("a place beyond the screen") << QPoint(100000, 100000);
    QTest::newRow("a place before the screen") << QPoint(-5000, -5000);
}

void ReportDialogsTest::expenditureDialogOpensAtItsPlaceKeptOnTheScreen()
{
    QFETCH(QPoint, fromTopLeft);
    // Never shown. It serves as the dialog's parent and tells which display to measure against.
    QWidget screen;
    screen.setGeometry(twipsRect(1980, 600, 7920, 6990));
    bool ReportMode = true;
    frmExpendRptCrit dialog(QStringLiteral("12/05/2001"), [](const QString&) {}, ReportMode, &screen);
    const QRect display = screen.screen()->geometry();
    // isNull() is also true for an explicit 0,0, so that point cannot be used as a row of its own.
    if (fromTopLeft.isNull()) {
        // The offset counts from the corner of the whole display, while the check below uses the
        // free area, which leaves out task bars and the like.
        QCOMPARE(dialog.frameGeometry().topLeft(), display.topLeft() + twipsRect(3690, 930, 0, 0).topLeft());
    } else {
        ProgramWindow::placeOnScreen(&dialog, fromTopLeft, screen.screen());
    }
    QVERIFY2(screen.screen()->availableGeometry().contains(dialog.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2").arg(dialog.frameGeometry().x()).arg(dialog.frameGeometry().y())));
}

void ReportDialogsTest::expenditureReportForEachChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("printed");
    // Text order again, so the oldest date, 12/31/2000, stands last. 12/05/2001 appears twice
    // because two rows are stored for that day.
    const QStringList all{"01/01/2001", "01/31/2001", "02/01/2001", "12/05/2001", "12/05/2001", "12/31/2000"};
    QTest::newRow("all") << "optAll" << "" << "" << all;
    QTest::newRow("current") << "OptCurrent" << "" << "" << QStringList{"12/05/2001", "12/05/2001"};
    // Both ends belong to the range. The stored rows for 12/31/2000 and 02/01/2001 lie one day
    // outside on either side and must not be printed.
    QTest::newRow("between January") << "optBetween" << "01/01/2001" << "01/31/2001"
                                     << QStringList{"01/01/2001", "01/31/2001"};
    // The dialog puts the two dates in order, so January typed backwards prints the same two rows.
    QTest::newRow("between in reverse order") << "optBetween" << "01/31/2001" << "01/01/2001"
                                              << QStringList{"01/01/2001", "01/31/2001"};
}

void ReportDialogsTest::expenditureReportForEachChoice()
{
    QFETCH(QString, option);
    QFETCH(QString, first);
    QFETCH(QString, second);
    for (const char* date : {"2000-12-31", "2001-01-01", "2001-01-31", "2001-02-01", "2001-12-05", "2001-12-05"})
        insertExpenditure(QLatin1String(date), 3);
    ScreenStandIn screen(true);
    m_recorder->driveNextDialog(pressOk(option, {{"txtDate1", first}, {"txtDate2", second}}));
    const auto shown = catchReport(*m_recorder);
    // The date given here is the one the screen currently shows; only the OptCurrent choice prints
    // by it.
    frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB              -Tandrel"));
    QTEST(expenditureDatesIn(shown->text), "printed");
    QVERIFY(!screen.ReportMode);
    QVERIFY(m_recorder->messages.isEmpty());
    // The employee choice travels as a formula, but the expenditure choice is a whole select
    // statement, so no selection formula may remain on the engine.
    QVERIFY(screen.engine.selectionFormula().isEmpty());
}

void ReportDialogsTest::unusableCurrentDateShowsTheMessage_data()
{
    QTest::addColumn<QString>("dateBox");
    QTest::newRow("empty, as after Add") << "";
    QTest::newRow("no slashes") << "12052001";
    // Contains both slashes but names month 13, so the check has to go beyond the layout of the
    // text.
    QTest::newRow("no such date") << "13/05/2001";
}

void ReportDialogsTest::unusableCurrentDateShowsTheMessage()
{
    QFETCH(QString, dateBox);
    insertExpenditure(QStringLiteral("2001-12-05"), 3);
    ScreenStandIn screen(true);
    // Starts as true so that the check below passes only if the driver ran and found the flag
    // cleared.
    bool modeAfterMessage = true;
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        // pressOk returns a driver, which is called at once on this dialog so that the state right
        // after the message can be read.
        const int result = pressOk(QStringLiteral("OptCurrent"))(dialog);
        // Read while openForReport is still running: the refusal itself clears the flag, not just
        // the end of the dialog. A refused "between" date behaves differently and leaves it set.
        modeAfterMessage = screen.ReportMode;
        return result;
    });
    frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, dateBox, screen.callback());
    QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Date Entered is not in valid Format !( MM/DD/YYYY)")});
    QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
    QCOMPARE(m_recorder->messages[0].title, QStringLiteral("Kelmora DB"));
    QVERIFY(!modeAfterMessage);
    QVERIFY(screen.handed.isEmpty());
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmExpendRptCrit")});
}

void ReportDialogsTest::expenditureCloseBoxRunsNoReport()
{
    ScreenStandIn screen(true);
    m_recorder->driveNextDialog([](QDialog& dialog) {
        dialog.show();
        dialog.close();
        return dialog.result();
    });
    frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    QVERIFY(!screen.ReportMode);
    QVERIFY(screen.handed.isEmpty());
    // With the flag cleared by the close box, this text must count as a search and not start a
    // report.
    screen.FilterRecordSet(QStringLiteral("date = #12/05/2001#"));
    QCOMPARE(screen.filtered.size(), 1);
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmExpendRptCrit")});
}

// refusedBox names the box that must hold the focus after the message. In each row the other box
// already holds its proper end of January, so correcting one box is enough to get the whole month.
void ReportDialogsTest::betweenDateThatDoesNotReadIsRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusedBox");
    QTest::newRow("30 February") << "01/01/2001" << "02/30/2001" << "txtDate2";
    QTest::newRow("32 January") << "01/01/2001" << "01/32/2001" << "txtDate2";
    QTest::newRow("first of no month") << "13/01/2001" << "01/31/2001" << "txtDate1";
    QTest::newRow("second empty") << "01/01/2001" << "" << "txtDate2";
    QTest::newRow("first empty") << "" << "01/31/2001" << "txtDate1";
    // Text without any digits is refused in the same way as an impossible date.
    QTest::newRow("a month's name") << "January" << "01/31/2001" << "txtDate1";
}

void ReportDialogsTest::betweenDateThatDoesNotReadIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, refusedBox);
    for (const char* date : {"2000-12-31", "2001-01-01", "2001-01-31", "2001-02-01"})
        insertExpenditure(QLatin1String(date), 3);
    ScreenStandIn screen(true);
    // Both flags start as false, so the later checks fail if the driver never ran.
    bool openAfterMessage = false;
    bool modeAfterMessage = false;
    QString focusAfterMessage;
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        // First press, with the faulty date. The dialog shows the message and must stay open,
        // keeping the other date and ReportMode for a second try.
        pressOk(QStringLiteral("optBetween"), {{"txtDate1", first}, {"txtDate2", second}})(dialog);
        openAfterMessage = dialog.isVisible();
        modeAfterMessage = screen.ReportMode;
        // If nothing has the focus, the name stays empty and the comparison below reports it,
        // where a null pointer would end the test program.
        if (dialog.focusWidget())
            focusAfterMessage = dialog.focusWidget()->objectName();
        // The operator corrects the date and presses OK again.
        dialog.findChild<QLineEdit*>(refusedBox)->setText(refusedBox == QLatin1String("txtDate1") ? QStringLiteral("01/01/2001")
                                                                                                   : QStringLiteral("01/31/2001"));
        // Second press on the same dialog, now with two readable dates. It has to go through
        // without another message, which is why exactly one text is expected below.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return dialog.result();
    });
    const auto shown = catchReport(*m_recorder);
    frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Date Entered is not in valid Format !( MM/DD/YYYY)")});
    QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
    QCOMPARE(m_recorder->messages[0].title, QStringLiteral("Kelmora DB"));
    QVERIFY(openAfterMessage);
    QVERIFY(modeAfterMessage);
    QCOMPARE(focusAfterMessage, refusedBox);
    // Nothing went to the report until the dates read; then January's rows.
    QCOMPARE(screen.handed.size(), 1);
    QVERIFY(shown->shown);
    QCOMPARE(expenditureDatesIn(shown->text), (QStringList{"01/01/2001", "01/31/2001"}));
    QVERIFY(!screen.ReportMode);
}

void ReportDialogsTest::failedReportShowsTheErrorBox_data()
{
    QTest::addColumn<bool>("expenditures");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("says");
    const QString missing = QString::number(ReportError::FileMissing);
    const QString refused = QString::number(ReportError::FileRefused);
    // The wanted text names the report file, so the two reports cannot be mistaken for each other.
    QTest::newRow("employees, missing report file") << false << "missing file" << missing << "\"emp.rpt\" cannot be found";
    QTest::newRow("expenditures, missing report file") << true << "missing file" << missing << "\"expend.rpt\" cannot be found";
    QTest::newRow("employees, a column the table lacks") << false << "missing column" << refused << "the column overtime";
    QTest::newRow("expenditures, a column the table lacks") << true << "missing column" << refused << "the column gas_bill";
    QTest::newRow("employees, unreachable database") << false << "no database" << "" << "";
    QTest::newRow("expenditures, unreachable database") << true << "no database" << "" << "";
}

void ReportDialogsTest::failedReportShowsTheErrorBox()
{
    QFETCH(bool, expenditures);
    QFETCH(QString, failure);
    QFETCH(QString, number);
    QFETCH(QString, says);
    // Has to live until the report has run, because the folder is deleted together with this
    // object.
    QTemporaryDir emptyFolder;
    if (failure == QLatin1String("missing file")) {
        // Points the search for report files at a folder that holds none, so the employee and the
        // expenditure run both miss theirs.
        qputenv(ReportFiles::FolderVariable, emptyFolder.path().toLocal8Bit());
    } else if (failure == QLatin1String("missing column")) {
        // A shop's tables made elsewhere, without a column the report prints.
        if (expenditures)
            TestDatabase::replaceTable(QStringLiteral("monthly_expend"),
                                       QStringLiteral("\"date\" DATE, material DECIMAL(19,4), plastic_bag DECIMAL(19,4), "
                                                      "hanger DECIMAL(19,4), printer DECIMAL(19,4), elect_bill DECIMAL(19,4), "
                                                      "phone_bill DECIMAL(19,4), water_bill DECIMAL(19,4), "
                                                      "maintain DECIMAL(19,4), stationary DECIMAL(19,4), "
                                                      "tot_monthly_expend DECIMAL(19,4)"));
        else
            TestDatabase::replaceTable(QStringLiteral("emp"),
                                       QStringLiteral("emp_id ") + TestDatabase::assignedKeyType()
                                           + QStringLiteral(", emp_name VARCHAR(30), address VARCHAR(50), phone VARCHAR(20), "
                                                            "salary DECIMAL(19,4), attendance INTEGER, \"date\" DATE"));
    } else {
        // This takes away what the later rows need too; init() calls TestDatabase::recreate()
        // before the next one starts.
        TestDatabase::removeDataSource();
    }
    ScreenStandIn screen(expenditures);
    m_recorder->driveNextDialog(pressOk(QLatin1String(expenditures ? "optAll" : "optAllEmps")));
    if (expenditures)
        frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    else
        frmReportCriteria::openForReport(nullptr, screen.ReportMode, QStringLiteral("1"), screen.callback());
    // Done before any check, since a failed QCOMPARE leaves the function at once and the variable
    // would then still point later tests at the deleted folder.
    qunsetenv(ReportFiles::FolderVariable);

    // One empty text, not an empty list: the dialog did its part and the failure came from the
    // report run.
    QCOMPARE(screen.handed, QStringList{QString()});
    QVERIFY(!screen.ReportMode);
    // Has to precede the access to messages[0]; on any other count the test stops here.
    QCOMPARE(m_recorder->messages.size(), 1);
    const MessageSeam::Message& box = m_recorder->messages[0];
    // The box begins with the error number, and a colon with a line break separates the heading
    // from the explanation.
    QVERIFY2(box.text.startsWith(number) && box.text.contains(QLatin1String(":\r\n")), qPrintable(box.text));
    QVERIFY2(box.text.contains(says), qPrintable(box.text));
    QVERIFY(!box.text.contains(QLatin1String("58zephyrbox")));
    QCOMPARE(box.icon, MessageSeam::Icon::Information);
    QCOMPARE(box.buttons, MessageSeam::Buttons::Ok);
    QCOMPARE(box.title, QStringLiteral("Kelmora DB"));
    QVERIFY(!m_recorder->dialogs.contains(QStringLiteral("ReportWindow")));
}

void ReportDialogsTest::nameLikeSelectsWhatTheSearchSelects_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    // The counts are out of the eleven names stored by the test. For "ali" these are Ali Raza,
    // KHALID and ÖZTÜRK Ali.
    QTest::newRow("ali") << "ali" << 3;
    QTest::newRow("özt, letters beyond ASCII") << "özt" << 2;
    QTest::newRow("ÇEL in capitals") << "ÇEL" << 1;
    // Case is ignored beyond ASCII too: σοφ finds ΣΟΦΙΑ Παππά and σοφία.
    QTest::newRow("Greek σοφ") << "σοφ" << 2;
    // A question mark stands for itself and is no wildcard, so it finds Who? Me and What? and not
    // all names.
    QTest::newRow("a question mark") << "?" << 2;
    // The star is a wildcard. It matches all eleven names but not the two rows whose name is NULL.
    QTest::newRow("a star") << "*" << 11;
    // Needs an a followed later by a z: Ali Raza and Aziz fit, while ÖZTÜRK Ali has them the other
    // way round.
    QTest::newRow("a star inside") << "a*z" << 2;
    QTest::newRow("a backslash") << "\\" << 1;
    // Both characters have a meaning in SQL patterns but are taken literally here, so only 50%_off
    // is found.
    QTest::newRow("percent and underscore") << "%_" << 1;
}

void ReportDialogsTest::nameLikeSelectsWhatTheSearchSelects()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    const char* const names[] = {"Ali Raza",     "KHALID",   "Öztürk Çelik", "ÖZTÜRK Ali", "Who? Me", "What?",
                                 "ΣΟΦΙΑ Παππά", "σοφία",    "Aziz",         "C:\\dir",     "50%_off"};
    // The names go beyond ASCII, so they must be read as UTF-8; the QLatin1String used in other
    // tests would garble them.
    for (const char* name : names)
        insertEmployee(QString::fromUtf8(name), QStringLiteral("100"), QStringLiteral("5"));
    // These two rows are turned into NULL names by the update below and must appear in neither the
    // search nor the report.
    insertEmployee(QString(), QStringLiteral("100"), QStringLiteral("5"));
    insertEmployee(QString(), QStringLiteral("100"), QStringLiteral("5"));
    TestDatabase::exec(QStringLiteral("update emp set emp_name = NULL where emp_name = ''"));

    // What the employee search shows for the typed text.
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    RecordSet records;
    KELMORA_VERIFY_OK(records.open(QStringLiteral("select * from emp"), connection));
    // The filter and the count need the complete set of rows, so loading has to finish first.
    KELMORA_VERIFY_OK(records.waitForLoad());
    KELMORA_VERIFY_OK(records.setFilter(SearchFilterOrNothing(QStringLiteral("emp_name"), SearchValueKind::Text, typed)));
    QStringList searched;
    // Stops on a failed move as well as at the end, so an error cannot turn into an endless loop.
    for (Outcome moved = records.moveFirst(); moved.ok() && !records.eof(); moved = records.moveNext())
        searched << records.field(QStringLiteral("emp_name")).value().toTextOrEmpty();
    // Same ordering as in namesIn, so the two lists can be compared directly.
    searched.sort();
    records.close();
    connection.close();
    // Checked against a fixed number as well; otherwise search and report could agree on the same
    // wrong result.
    QCOMPARE(searched.size(), found);

    ScreenStandIn screen(false);
    m_recorder->driveNextDialog(pressOk(QStringLiteral("optName"), {{"txtName", typed}}));
    const auto shown = catchReport(*m_recorder);
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, QStringLiteral("1"), screen.callback());
    QVERIFY(shown->shown);
    QCOMPARE(namesIn(shown->text), searched);
    QVERIFY(m_recorder->messages.isEmpty());
}

void ReportDialogsTest::everyPageSaysWhatTheReportCovers_data()
{
    QTest::addColumn<bool>("expenditures");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("covers");
    QTest::newRow("all employees") << false << "optAllEmps" << "" << "" << "All employees";
    // The id is known only at run time, so the test puts it in place of %1.
    QTest::newRow("current employee") << false << "optCurntEmp" << "" << "" << "Employee %1";
    QTest::newRow("names") << false << "optName" << "ali" << "" << "Names containing 'ali'";
    // The typed text is shown as it was entered: its quote appears once, although the formula
    // doubles it.
    QTest::newRow("a name with a star and a quote") << false << "optName" << "'A*i?" << "" << "Names containing ''A*i?'";
    QTest::newRow("all expenditures") << true << "optAll" << "" << "" << "All expenditure data";
    QTest::newRow("current date") << true << "OptCurrent" << "" << "" << "12/05/2001";
    QTest::newRow("between") << true << "optBetween" << "01/01/2001" << "01/31/2001" << "01/01/2001 \u2013 01/31/2001";
    // The heading gives the earlier date first, whichever box it was typed in.
    QTest::newRow("between in reverse") << true << "optBetween" << "01/31/2001" << "01/01/2001"
                                        << "01/01/2001 \u2013 01/31/2001";
}

void ReportDialogsTest::everyPageSaysWhatTheReportCovers()
{
    QFETCH(bool, expenditures);
    QFETCH(QString, option);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, covers);
    // Enough rows of each choice for several pages.
    for (int i = 0; i < 80; ++i) {
        // The names start with a quote and contain "Ali?", so both "ali" and "'A*i?" select all
        // eighty.
        insertEmployee(QStringLiteral("'Ali? %1").arg(i), QStringLiteral("100"), QStringLiteral("5"));
        // Runs through the days of January and starts over: i = 0 gives 2001-01-01, i = 30 gives
        // 2001-01-31 and i = 31 is the first again. All eighty rows therefore lie inside the
        // "between" range.
        insertExpenditure(QStringLiteral("2001-01-%1").arg(1 + i % 31, 2, 10, QLatin1Char('0')), 3);
        insertExpenditure(QStringLiteral("2001-12-05"), 3);
    }
    const QString firstId = TestDatabase::scalar(QStringLiteral("select min(emp_id) from emp")).toString();
    // A plain replacement leaves the texts without %1 untouched, so it can be applied to all rows.
    covers.replace(QLatin1String("%1"), firstId);
    ScreenStandIn screen(expenditures);
    // The box names have to suit the dialog that opens, because pressOk uses them without a check.
    QList<QPair<const char*, QString>> boxes{{"txtName", first}};
    if (expenditures)
        boxes = {{"txtDate1", first}, {"txtDate2", second}};
    m_recorder->driveNextDialog(pressOk(option, boxes));
    const auto shown = catchReport(*m_recorder);
    if (expenditures)
        frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    else
        frmReportCriteria::openForReport(nullptr, screen.ReportMode, firstId, screen.callback());
    QVERIFY(shown->shown);
    // A form feed separates the pages in the caught text.
    const QStringList pages = shown->text.split(u'\f');
    // One employee fits on a single page; the other choices must fill at least two, or the check
    // below would say nothing about later pages.
    QVERIFY(pages.size() >= 2 || option == QLatin1String("optCurntEmp"));
    // The covering text must be a line of its own on the page, so a longer line that merely
    // contains it does not count.
    for (const QString& page : pages)
        QVERIFY2(page.split(u'\n').contains(covers), qPrintable(page.left(300)));
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc file has to be included
// after it; without that include the program does not link.
KELMORA_TEST_MAIN_EVERY_ENGINE(ReportDialogsTest)
#include "tst_reportdialogs.moc"
