#include "employeereportrun.h"
#include "expenditurereportrun.h"
#include "frmexpendrptcrit.h"
#include "frmreportcriteria.h"
#include "messagerecorder.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ReportFixture;

namespace {
// Drives a criteria dialog: checks an option, fills boxes, presses OK.
std::function<int(QDialog&)> pressOk(const QString& option, QList<QPair<const char*, QString>> boxes = {})
{
    return [option, boxes](QDialog& dialog) {
        dialog.show();
        if (auto* chosen = dialog.findChild<QRadioButton*>(option))
            QTest::mouseClick(chosen, Qt::LeftButton);
        for (const auto& [name, text] : boxes)
            dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(text);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return dialog.result();
    };
}

// The way a screen wires its report: a FilterRecordSet that sends the text
// to the report run while ReportMode is set and counts the texts that would
// have filtered the screen otherwise.
struct ScreenStandIn {
    bool ReportMode = false;
    QStringList filtered;
    QStringList handed;
    ReportEngine engine;
    bool expenditures;

    explicit ScreenStandIn(bool forExpenditures)
        : engine(QLatin1String(forExpenditures ? ExpenditureReportRun::ReportFile : EmployeeReportRun::ReportFile),
                 QLatin1String(forExpenditures ? ExpenditureReportRun::WindowTitle : EmployeeReportRun::WindowTitle)),
          expenditures(forExpenditures)
    {
    }

    void FilterRecordSet(const QString& text)
    {
        if (!ReportMode) {
            filtered << text;
            return;
        }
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

QStringList namesIn(const QString& text)
{
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() > 2 && !cells[0].isEmpty() && cells[0][0].isDigit())
            names << cells[1];
    }
    names.sort();
    return names;
}
}  // namespace

class ReportDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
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
    void expenditureReportForEachChoice_data();
    void expenditureReportForEachChoice();
    void unusableCurrentDateShowsTheMessage_data();
    void unusableCurrentDateShowsTheMessage();
    void expenditureCloseBoxRunsNoReport();
    void failingReportIsSilentInReportMode();
};

void ReportDialogsTest::employeeFormulaForEachChoice_data()
{
    using Choice = frmReportCriteria::Choice;
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QString>("empId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");
    QTest::newRow("all") << Choice::AllEmployees << "7" << "ali" << "";
    QTest::newRow("current") << Choice::CurrentEmployee << "7" << "" << "{emp.emp_id} = 7";
    QTest::newRow("current with spaces") << Choice::CurrentEmployee << " 1 2 " << "" << "{emp.emp_id} = 12";
    QTest::newRow("current without id") << Choice::CurrentEmployee << "" << "" << "{emp.emp_id} =";
    QTest::newRow("current not a number") << Choice::CurrentEmployee << "7 or 1=1" << "" << "{emp.emp_id} =";
    QTest::newRow("name") << Choice::NameLike << "7" << "  ali " << "{emp.emp_name} like '*ali*'";
    QTest::newRow("name with quote") << Choice::NameLike << "" << "O'Neil" << "{emp.emp_name} like '*O''Neil*'";
    QTest::newRow("name empty") << Choice::NameLike << "" << "   " << "";
    QTest::newRow("nothing chosen") << Choice::None << "7" << "ali" << "";
}

void ReportDialogsTest::employeeFormulaForEachChoice()
{
    QFETCH(frmReportCriteria::Choice, choice);
    QFETCH(QString, empId);
    QFETCH(QString, name);
    QTEST(frmReportCriteria::selectionFormula(choice, empId, name), "formula");
}

void ReportDialogsTest::employeeDialogLooksAsDesigned()
{
    frmReportCriteria dialog(QStringLiteral("1"), [](const QString&) {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Criteria             -Kelmora DB "));
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("optAllEmps"))->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("txtName"))->maxLength(), 30);
    QVERIFY(dialog.windowFlags() & Qt::Tool);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("optName")), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("txtName")));
}

void ReportDialogsTest::employeeReportForEachChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("all employees") << "optAllEmps" << "" << QStringList{"Ali Raza", "Khalid", "O'Neil", "Sameer"};
    QTest::newRow("current employee") << "optCurntEmp" << "" << QStringList{"Khalid"};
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
    const QString khalid = TestDatabase::scalar(QStringLiteral("select emp_id from emp where emp_name = 'Khalid'")).toString();
    ScreenStandIn screen(false);
    m_recorder->driveNextDialog(pressOk(option, {{"txtName", name}}));
    const auto shown = catchReport(*m_recorder);
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, khalid, screen.callback());
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB"));
    QTEST(namesIn(shown->text), "printed");
    QVERIFY(!screen.ReportMode);
    QVERIFY(screen.filtered.isEmpty());
    QCOMPARE(m_recorder->dialogs, (QStringList{"frmReportCriteria", "ReportWindow"}));
    QVERIFY(m_recorder->messages.isEmpty());
}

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
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        modeWhileOpen = screen.ReportMode;
        dialog.show();
        dialog.close();  // the close box
        return dialog.result();
    });
    frmReportCriteria::openForReport(nullptr, screen.ReportMode, QStringLiteral("1"), screen.callback());
    QVERIFY(modeWhileOpen);
    QVERIFY(!screen.ReportMode);
    QVERIFY(screen.handed.isEmpty());
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmReportCriteria")});
    // A search afterwards filters as usual.
    screen.FilterRecordSet(QStringLiteral("emp_name like '*A*'"));
    QCOMPARE(screen.filtered.size(), 1);
    QCOMPARE(m_recorder->dialogs.size(), 1);
}

void ReportDialogsTest::currentDateReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("month first") << "12/05/2001" << QDate(2001, 12, 5);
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
    QCOMPARE(frmExpendRptCrit::currentDate(text).value_or(QDate()), date);
}

void ReportDialogsTest::expenditureDialogLooksAsDesigned()
{
    bool ReportMode = true;
    frmExpendRptCrit dialog(QStringLiteral("12/05/2001"), [](const QString&) {}, ReportMode);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelmora DB               -Tandrel"));
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("OptCurrent"))->isChecked());
    dialog.show();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QRadioButton*>(QStringLiteral("OptCurrent")));
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("optBetween")), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("txtDate1")));
    QCOMPARE(frmExpendRptCrit::dateQuery(QDate(2001, 12, 5)),
             QStringLiteral("select * from monthly_expend where monthly_expend.date = #12/05/2001#"));
    QCOMPARE(frmExpendRptCrit::betweenQuery(QDate(2001, 1, 1), QDate(2001, 1, 31)),
             QStringLiteral("select * from monthly_expend where monthly_expend.date between #01/01/2001# and #01/31/2001#"));
}

void ReportDialogsTest::expenditureReportForEachChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("printed");
    const QStringList all{"01/01/2001", "01/31/2001", "02/01/2001", "12/05/2001", "12/05/2001", "12/31/2000"};
    QTest::newRow("all") << "optAll" << "" << "" << all;
    QTest::newRow("current") << "OptCurrent" << "" << "" << QStringList{"12/05/2001", "12/05/2001"};
    QTest::newRow("between January") << "optBetween" << "01/01/2001" << "01/31/2001"
                                     << QStringList{"01/01/2001", "01/31/2001"};
    QTest::newRow("between, second empty") << "optBetween" << "01/01/2001" << "" << all;
    QTest::newRow("between, second not a date") << "optBetween" << "01/01/2001" << "01/32/2001" << all;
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
    frmExpendRptCrit::openForReport(nullptr, screen.ReportMode, QStringLiteral("12/05/2001"), screen.callback());
    QVERIFY(shown->shown);
    QCOMPARE(shown->title, QStringLiteral("Kelmora DB              -Tandrel"));
    QStringList dates;
    for (const QString& line : shown->text.split(u'\n')) {
        if (line.size() > 10 && line[2] == u'/' && line[5] == u'/')
            dates << line.left(10);
    }
    dates.sort();
    QTEST(dates, "printed");
    QVERIFY(!screen.ReportMode);
    QVERIFY(m_recorder->messages.isEmpty());
    QVERIFY(screen.engine.selectionFormula().isEmpty());
}

void ReportDialogsTest::unusableCurrentDateShowsTheMessage_data()
{
    QTest::addColumn<QString>("dateBox");
    QTest::newRow("empty, as after Add") << "";
    QTest::newRow("no slashes") << "12052001";
    QTest::newRow("no such date") << "13/05/2001";
}

void ReportDialogsTest::unusableCurrentDateShowsTheMessage()
{
    QFETCH(QString, dateBox);
    insertExpenditure(QStringLiteral("2001-12-05"), 3);
    ScreenStandIn screen(true);
    bool modeAfterMessage = true;
    m_recorder->driveNextDialog([&](QDialog& dialog) {
        const int result = pressOk(QStringLiteral("OptCurrent"))(dialog);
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
    screen.FilterRecordSet(QStringLiteral("date = #12/05/2001#"));
    QCOMPARE(screen.filtered.size(), 1);
    QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmExpendRptCrit")});
}

void ReportDialogsTest::failingReportIsSilentInReportMode()
{
    // A missing report file and then a missing data source: no window, no message.
    ScreenStandIn employees(false);
    employees.engine.setReportFileName(QStringLiteral("missing.rpt"));
    m_recorder->driveNextDialog(pressOk(QStringLiteral("optAllEmps")));
    frmReportCriteria::openForReport(nullptr, employees.ReportMode, QStringLiteral("1"), employees.callback());
    QVERIFY(!employees.ReportMode);

    TestDatabase::removeDataSource();
    ScreenStandIn expenditures(true);
    m_recorder->driveNextDialog(pressOk(QStringLiteral("optAll")));
    frmExpendRptCrit::openForReport(nullptr, expenditures.ReportMode, QStringLiteral("12/05/2001"),
                                    expenditures.callback());
    QVERIFY(!expenditures.ReportMode);
    QCOMPARE(expenditures.handed, QStringList{QString()});
    QVERIFY(m_recorder->messages.isEmpty());
    QCOMPARE(m_recorder->dialogs, (QStringList{"frmReportCriteria", "frmExpendRptCrit"}));
}

KELMORA_TEST_MAIN_EVERY_ENGINE(ReportDialogsTest)
#include "tst_reportdialogs.moc"
