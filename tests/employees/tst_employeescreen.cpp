/*
 * Drives the employee screen through its boxes and buttons and checks what it stores in the emp
 * table, what it shows afterwards and which messages it raises. A test inserts its rows first and
 * then calls openScreen, because the screen has to find them when it loads. From there the probe
 * types, clicks and reads the boxes, while the recorder collects messages and hands an opened
 * dialog to a callback. That callback has to be registered before the click that opens the dialog.
 * Expected values are compared both with the boxes and with the database, so a value that is only
 * shown or only stored fails.
 */
#include "frmemp.h"
#include "messagerecorder.h"
#include "recordscreenprobe.h"
#include "searchdialog.h"
#include "testdatabase.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

// Lets the enum travel in a QVariant. The macro has to stand at global scope, hence its place
// before the unnamed namespace.
Q_DECLARE_METATYPE(MessageSeam::Icon)

namespace {
using Edits = QList<QPair<QString, QString>>;

// These texts are compared character for character with what the screen raises, so the spelling,
// the blanks before the exclamation marks and the trailing blank in the last three all count.
const QString NameMessage = QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)");
const QString DateMessage = QStringLiteral("Enter Vaild Date ! (MM/DD/YYYY)");
const QString SalaryMessage = QStringLiteral("Enter a Valid Salary ! ");
const QString AttendanceMessage = QStringLiteral("Enter a Valid Attendance Value ! ");
const QString OvertimeMessage = QStringLiteral("Enter a Valid Overtime (Rs) ! ");

// Writes straight to the table and so bypasses the screen's own checks. Several tests lean on the
// defaults: salary 900 and overtime 0 give the net salary 900 expected wherever extra leaves them
// alone. emp_id is not among the defaults; a test that needs a known one passes it in extra.
void insertEmployee(const QString& name, const QVariantMap& extra = {})
{
    QVariantMap values{{"emp_name", name}, {"address", QStringLiteral("Street of ") + name},
                       {"phone", "555"},   {"salary", "900"},
                       {"attendance", 30}, {"date", "2001-02-01"},
                       {"overtime", "0"}};
    // Inserting under a key that is already there replaces its value, so extra wins over the
    // defaults and may also add a column such as emp_id.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    TestDatabase::insert(QStringLiteral("emp"), values);
}

// Takes the row with the highest emp_id as the newest one. The column name is pasted into the
// statement because a bound value cannot stand for a column, so callers pass fixed names only.
QVariant lastStored(const QString& column)
{
    return TestDatabase::scalar(QStringLiteral("select %1 from emp order by emp_id desc limit 1").arg(column));
}

// A report dialog that hands its formula over on OK, as the real one does,
// and notes what the screen's report mode was while it stood open.
class EmployeeScreenWithReportDialog : public frmEmp {
public:
    using frmEmp::frmEmp;
    // The formula given to FilterRecordSet when pressesOk is true; it has to be set before the
    // report button is clicked.
    QString handOver;
    // False plays a dialog that is closed without OK: nothing is handed over, and the screen still
    // has to leave report mode.
    bool pressesOk = true;
    bool reportModeWhileOpen = false;
    // Collects the formulas that reach runReport, so a test can tell a formula sent to the report
    // from one applied to the rows.
    QStringList reportsRun;

protected:
    void openReportDialog() override
    {
        // Read before the hand-over and kept in a field, because the tests expect the mode to be
        // off again once the click returns.
        reportModeWhileOpen = reportMode();
        if (pressesOk)
            FilterRecordSet(handOver);
    }
    // Notes the formula in place of running a report, so no report engine is needed here.
    void runReport(const QString& formula) override { reportsRun << formula; }
};
}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each data row as well as
// each plain test. A slot ending in _data supplies the rows for the slot of the same name without
// that ending.
class EmployeeScreenTest : public QObject {
    Q_OBJECT

private:
    // Created in init, before a screen exists, so that messages raised while loading are recorded
    // too.
    std::unique_ptr<MessageRecorder> m_recorder;
    // Clears itself when the screen is destroyed. A test may therefore delete the screen halfway
    // and open another, and cleanup can delete whatever is left, including nothing.
    QPointer<frmEmp> m_screen;
    // Outlives the single test, so it has to be pointed at the current screen before use;
    // openScreen does that.
    RecordScreenProbe m_probe;

    // Shows the given screen, or a plain frmEmp when none is given. A screen passed in belongs to
    // the fixture from here on and is deleted in cleanup, so the test must not delete it through
    // its own pointer.
    void openScreen(frmEmp* screen = nullptr)
    {
        m_screen = screen ? screen : new frmEmp({});
        m_probe.setScreen(m_screen);
        QVERIFY(m_screen->Load());
        m_screen->show();
    }
    QString text(const QString& name) const { return m_probe.text(name); }
    void type(const QString& name, const QString& value) const { m_probe.type(name, value); }
    void click(const char* name) const { m_probe.click(name); }
    // Types in list order, so when a box is named twice the later value stands.
    void apply(const Edits& edits) const
    {
        for (const auto& [boxName, value] : edits)
            type(boxName, value);
    }

    // Fills the boxes that are tested on saving and leaves address and phone alone. With 900 and
    // 12.5 the net salary after saving is 912.5. Attendance 26 differs from the 30 of
    // insertEmployee, which keeps typed rows and inserted rows apart.
    void fillValidEmployee(const QString& name = QStringLiteral("Ali"))
    {
        apply({{"txtEmpName", name},
               {"txtDate", "01/15/2001"},
               {"txtSalary", "900"},
               {"txtAttendance", "26"},
               {"txtOverTime", "12.5"}});
    }

    // Opens the search dialog, chooses the option and presses OK.
    void searchFor(const QString& option, const QString& typed)
    {
        // Registered before the click, because the dialog runs inside that click. For the same
        // reason the callback can hold the arguments by reference: they are still alive when it is
        // called.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            RecordScreenProbe::search(dialog, option, typed);
            return dialog.result();
        });
        click("cmdCriteria");
    }

private slots:
    void init()
    {
        // A new database for each test and data row, so counts and record numbers such as 1/1 do
        // not depend on what ran before.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The screen goes first, while the recorder is still there. When a test is skipped before
        // opening a screen the pointer is null, and deleting null does nothing.
        delete m_screen.data();
        m_recorder.reset();
    }

    void emptyTableTakesTheFirstEmployee()
    {
        openScreen();
        QCOMPARE(text(QStringLiteral("txtEmpName")), QString());
        QCOMPARE(m_probe.recordNumber(), QString());
        QCOMPARE(m_probe.status(), QStringLiteral("Normal Data"));

        // With no rows to move to, Next raises the message and leaves a blank new record with
        // overtime preset to 0. The entry below is typed into that record without a click on Add.
        click("lblNext");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Records are Available ! ")});
        QCOMPARE(text(QStringLiteral("txtOverTime")), QStringLiteral("0"));
        for (const char* boxName : {"txtEmpId", "txtEmpName", "txtAddress", "txtPhone", "txtSalary",
                                    "txtAttendance", "txtDate", "txtNetSalary"})
            QCOMPARE(text(QLatin1String(boxName)), QString());

        fillValidEmployee();
        click("lblUpdate");
        // Still the one message from Next: the save itself must not add another.
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 1);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtEmpId")), lastStored(QStringLiteral("emp_id")).toString());
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("912.5"));
        QCOMPARE(text(QStringLiteral("txtDate")), QStringLiteral("01/15/2001"));
    }

    // A net salary of twelve digits and four decimals is seen whole, in a
    // smaller font or marked as going on, with the whole amount at hand.
    void largeNetSalaryIsSeenWhole_data()
    {
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QString>("overtime");
        QTest::addColumn<QString>("net");
        // The first amount has sixteen significant digits, so a shorter number format would round
        // it. In the second the last digit comes from the overtime alone: 12345678 + 0.0001 =
        // 12345678.0001.
        QTest::newRow("twelve digits") << "123555554444.1234" << "0" << "123555554444.1234";
        QTest::newRow("a ten-thousandth of overtime") << "12345678" << "0.0001" << "12345678.0001";
    }

    void largeNetSalaryIsSeenWhole()
    {
        QFETCH(QString, salary);
        QFETCH(QString, overtime);
        QFETCH(QString, net);
        insertEmployee(QStringLiteral("Rich"), {{"salary", salary}, {"overtime", overtime}});
        openScreen();
        QCOMPARE(text(QStringLiteral("txtNetSalary")), net);
        // An empty result is the good case here: the probe has no cut-off text to report for the
        // box.
        for (const char* name : {"txtSalary", "txtOverTime", "txtNetSalary"})
            QCOMPARE(m_probe.cutText(QLatin1String(name)), QString());
    }

    void newEmployeeShowsItsEmpId()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        openScreen();
        click("lblAdd");
        QCOMPARE(text(QStringLiteral("txtEmpId")), QString());
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QString());
        // The pending record is not counted yet, so the number stays at 2/2 and becomes 3/3 only
        // after the save.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/2"));
        fillValidEmployee(QStringLiteral("Carla"));
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        // The new id is read from the database and not assumed to be 3, since numbering is the
        // engine's affair.
        const QString newId = lastStored(QStringLiteral("emp_id")).toString();
        QCOMPARE(lastStored(QStringLiteral("emp_name")).toString(), QStringLiteral("Carla"));
        QCOMPARE(text(QStringLiteral("txtEmpId")), newId);
        QCOMPARE(text(QStringLiteral("txtEmpName")), QStringLiteral("Carla"));
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("3/3"));
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("912.5"));
    }

    // An empty message means the entry is accepted, and only then is the attendance column looked
    // at; the 0 in refused rows is a filler. Rows with two bad values pin the order of the tests:
    // name, date, salary, attendance, overtime. With attendance 99 and an empty overtime, for
    // instance, only the attendance message may appear.
    void saveTestsRunInOrder_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("attendance");  // stored, when the entry is accepted
        QTest::newRow("empty name") << Edits{{"txtEmpName", ""}} << NameMessage << 0;
        QTest::newRow("name of digits") << Edits{{"txtEmpName", "123"}} << NameMessage << 0;
        QTest::newRow("name with a letter") << Edits{{"txtEmpName", "123a"}} << QString() << 26;
        QTest::newRow("name of spaces") << Edits{{"txtEmpName", "   "}} << QString() << 26;
        QTest::newRow("name before date") << Edits{{"txtEmpName", ""}, {"txtDate", "13/45/2003"}} << NameMessage << 0;
        QTest::newRow("empty date") << Edits{{"txtDate", ""}} << DateMessage << 0;
        // Well formed, but February has no 30th day, so the date has to exist and not merely look
        // right.
        QTest::newRow("no such date") << Edits{{"txtDate", "02/30/2003"}} << DateMessage << 0;
        QTest::newRow("date before salary") << Edits{{"txtDate", "x"}, {"txtSalary", ""}} << DateMessage << 0;
        QTest::newRow("empty salary") << Edits{{"txtSalary", ""}} << SalaryMessage << 0;
        QTest::newRow("salary of spaces") << Edits{{"txtSalary", "   "}} << SalaryMessage << 0;
        QTest::newRow("salary before attendance") << Edits{{"txtSalary", "x"}, {"txtAttendance", "40"}}
                                                  << SalaryMessage << 0;
        QTest::newRow("attendance 31") << Edits{{"txtAttendance", "31"}} << QString() << 31;
        // Rounded down this would be 31 and pass, so its refusal shows that the upper limit is
        // applied to the value as typed, before the fraction is dropped.
        QTest::newRow("attendance 31.5") << Edits{{"txtAttendance", "31.5"}} << AttendanceMessage << 0;
        QTest::newRow("attendance 32") << Edits{{"txtAttendance", "32"}} << AttendanceMessage << 0;
        QTest::newRow("attendance 20.9") << Edits{{"txtAttendance", "20.9"}} << QString() << 20;
        QTest::newRow("attendance -3") << Edits{{"txtAttendance", "-3"}} << QString() << -3;
        // Rounding goes down and not towards zero: 20.9 is stored as 20, but -0.5 as -1.
        QTest::newRow("attendance -0.5") << Edits{{"txtAttendance", "-0.5"}} << QString() << -1;
        QTest::newRow("attendance of letters") << Edits{{"txtAttendance", "abc"}} << AttendanceMessage << 0;
        QTest::newRow("empty attendance") << Edits{{"txtAttendance", ""}} << AttendanceMessage << 0;
        QTest::newRow("attendance before overtime") << Edits{{"txtAttendance", "99"}, {"txtOverTime", ""}}
                                                    << AttendanceMessage << 0;
        QTest::newRow("overtime emptied") << Edits{{"txtOverTime", ""}} << OvertimeMessage << 0;
        QTest::newRow("overtime of letters") << Edits{{"txtOverTime", "Rs 5"}} << OvertimeMessage << 0;
        QTest::newRow("overtime 0") << Edits{{"txtOverTime", "0"}} << QString() << 26;
        // Address and phone are not tested on saving and may stay empty.
        QTest::newRow("no address or phone") << Edits{{"txtAddress", ""}, {"txtPhone", ""}} << QString() << 26;
        QTest::newRow("negative salary") << Edits{{"txtSalary", "-50.25"}} << QString() << 26;
    }

    void saveTestsRunInOrder()
    {
        QFETCH(Edits, edits);
        QFETCH(QString, message);
        QFETCH(int, attendance);
        openScreen();
        click("lblAdd");
        fillValidEmployee();
        // Typed over a complete valid entry, so the boxes named in the row are the only possible
        // reason for a refusal.
        apply(edits);
        click("lblUpdate");
        if (message.isEmpty()) {
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 1);
            QCOMPARE(lastStored(QStringLiteral("attendance")).toInt(), attendance);
            // The box has to show the stored whole number after saving, so 20.9 turns into 20 on
            // the screen as well.
            QCOMPARE(text(QStringLiteral("txtAttendance")), QString::number(attendance));
            for (const char* column : {"emp_name", "address", "phone"}) {
                // column is a plain char pointer; wrapping the other side in a QByteArrayView
                // makes the comparison look at the characters and not at the addresses.
                const QString boxName = column == QByteArrayView("emp_name") ? QStringLiteral("txtEmpName")
                                        : column == QByteArrayView("address") ? QStringLiteral("txtAddress")
                                                                              : QStringLiteral("txtPhone");
                // A Null turns into an empty string here, so an empty address passes whether it
                // was stored as Null or as empty text.
                QCOMPARE(lastStored(QLatin1String(column)).toString(), text(boxName));
            }
            return;
        }
        // Exactly one message: testing stops at the first bad value and does not go on to report
        // the next.
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(int(m_recorder->messages.first().buttons), int(MessageSeam::Buttons::Ok));
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 0);
        // A refusal leaves the typed text in the boxes, ready to be corrected.
        for (const auto& [boxName, value] : edits)
            QCOMPARE(text(boxName), value);
        // Looks at the first edit only, so a data row that changes the name has to list it first.
        // In other rows the name from fillValidEmployee must still be there.
        QCOMPARE(text(QStringLiteral("txtEmpName")), edits.first().first == QLatin1String("txtEmpName")
                                                         ? edits.first().second
                                                         : QStringLiteral("Ali"));
    }

    void updateWithoutTypingAfterAddIsRefused()
    {
        openScreen();
        click("lblAdd");
        click("lblUpdate");
        // All the boxes but overtime are untouched, so several tests would fail; the name is
        // tested first and is the only one reported.
        QCOMPARE(m_recorder->texts(), QStringList{NameMessage});
        QCOMPARE(text(QStringLiteral("txtOverTime")), QStringLiteral("0"));
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 0);
        // corrected, the same pending row is stored once
        fillValidEmployee();
        click("lblUpdate");
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 1);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
    }

    void storedFormsOfTheWrites()
    {
        openScreen();
        click("lblAdd");
        fillValidEmployee();
        // A thousands separator and surrounding blanks are accepted on entry. They do not survive
        // the save: the boxes then show the plain numbers, and 1250.75 + 12.5 gives 1263.25.
        apply({{"txtSalary", "1,250.75"}, {"txtOverTime", " 12.50 "}});
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(lastStored(QStringLiteral("salary")).toDouble(), 1250.75);
        QCOMPARE(lastStored(QStringLiteral("overtime")).toDouble(), 12.5);
        QCOMPARE(text(QStringLiteral("txtSalary")), QStringLiteral("1250.75"));
        QCOMPARE(text(QStringLiteral("txtOverTime")), QStringLiteral("12.5"));
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("1263.25"));
    }

    void correctingAnEmployeeKeepsItsIdAndPlace()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        insertEmployee(QStringLiteral("C"));
        openScreen();
        // Moves to the middle row of three, so that a jump to the first or last row after saving
        // would show in the record number.
        click("lblNext");
        const QString id = text(QStringLiteral("txtEmpId"));
        type(QStringLiteral("txtSalary"), QStringLiteral("1000"));
        click("lblUpdate");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(text(QStringLiteral("txtEmpId")), id);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("1000"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select salary from emp where emp_id = ?"), {id}).toDouble(),
                 1000.0);
        // The other two rows keep the default 900, which shows that the update touched one row
        // only.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from emp where salary = 900")).toInt(), 2);
    }

    void netSalaryOfTheRowShown_data()
    {
        QTest::addColumn<QVariant>("salary");
        QTest::addColumn<QVariant>("overtime");
        QTest::addColumn<QString>("overtimeShown");
        QTest::addColumn<QString>("net");
        QTest::newRow("900 + 12.5") << QVariant("900") << QVariant("12.5") << "12.5" << "912.5";
        QTest::newRow("900 + 0") << QVariant("900") << QVariant("0") << "0" << "900";
        // In binary floating point 0.1 + 0.2 comes out as 0.30000000000000004; the box has to show
        // 0.3.
        QTest::newRow("fractions") << QVariant("0.1") << QVariant("0.2") << "0.2" << "0.3";
        // A Null of string type: the overtime box stays blank, and the sum counts it as nothing,
        // leaving 900.
        QTest::newRow("Null overtime") << QVariant("900") << QVariant(QMetaType::fromType<QString>()) << ""
                                       << "900";
    }

    void netSalaryOfTheRowShown()
    {
        QFETCH(QVariant, salary);
        QFETCH(QVariant, overtime);
        QFETCH(QString, overtimeShown);
        QFETCH(QString, net);
        insertEmployee(QStringLiteral("A"), {{"salary", salary}, {"overtime", overtime}});
        openScreen();
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(text(QStringLiteral("txtOverTime")), overtimeShown);
        QCOMPARE(text(QStringLiteral("txtNetSalary")), net);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
    }

    // Only a database that keeps text in a numeric column can hold an empty
    // overtime; SQLite does.
    void emptyOvertimeTextShowsBlank()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("only SQLite keeps an empty text in a numeric column");
        insertEmployee(QStringLiteral("A"), {{"overtime", QStringLiteral("")}});
        openScreen();
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(text(QStringLiteral("txtOverTime")), QString());
        // Empty text counts as nothing in the sum, just as Null does.
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("900"));
    }

    // The net salary belongs to the stored row, not to the text in the boxes, so it stays at 900
    // until the record is saved.
    void typingDoesNotChangeTheNetSalary()
    {
        insertEmployee(QStringLiteral("A"));
        openScreen();
        type(QStringLiteral("txtSalary"), QStringLiteral("5000"));
        // A real key press this time, so a handler for single keystrokes would be noticed too.
        QTest::keyClick(m_probe.box(QStringLiteral("txtOverTime")), Qt::Key_5);
        QCOMPARE(text(QStringLiteral("txtNetSalary")), QStringLiteral("900"));
    }

    void searchDialogNarrowsTheEmployees_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Blanks around the text are dropped, case is ignored and the text may stand anywhere:
        // "ali" is found in "Ali Raza" and inside "Salim".
        QTest::newRow("name contains ali") << "optEmpName" << "  ali " << QStringList{"Ali Raza", "Salim"};
        QTest::newRow("quote in a name") << "optEmpName" << "O'Neil" << QStringList{"O'Neil"};
        QTest::newRow("empty name") << "optEmpName" << "" << QStringList{"Ali Raza", "Salim", "O'Neil", "Bob"};
        // A star typed by the user keeps its meaning as a wildcard, so S*m reaches Salim.
        QTest::newRow("wildcard kept") << "optEmpName" << "S*m" << QStringList{"Salim"};
        QTest::newRow("ID 7") << "optEmpId" << " 7 " << QStringList{"O'Neil"};
        QTest::newRow("unknown ID") << "optEmpId" << "99" << QStringList{};
        QTest::newRow("date 01/15/2001") << "optDate" << "01/15/2001" << QStringList{"Ali Raza", "Bob"};
        QTest::newRow("unknown date") << "optDate" << "12/31/1999" << QStringList{};
        // Compared as a number and not as text: 1,200.50 finds the stored 1200.5.
        QTest::newRow("salary") << "optSalary" << "1,200.50" << QStringList{"Salim"};
        QTest::newRow("attendance") << "optAttendance" << "31" << QStringList{"Bob"};
        QTest::newRow("overtime") << "optOverTime" << "12.5" << QStringList{"Ali Raza"};
        QTest::newRow("address") << "optAddress" << "of sal" << QStringList{"Salim"};
        QTest::newRow("phone") << "optPhone" << "77" << QStringList{"O'Neil"};
    }

    void searchDialogNarrowsTheEmployees()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        insertEmployee(QStringLiteral("Ali Raza"), {{"date", "2001-01-15"}, {"overtime", "12.5"}});
        insertEmployee(QStringLiteral("Salim"), {{"salary", "1200.5"}});
        // The fixed emp_id gives the ID search a known target on every engine.
        insertEmployee(QStringLiteral("O'Neil"), {{"emp_id", 7}, {"phone", "0771"}});
        insertEmployee(QStringLiteral("Bob"), {{"date", "2001-01-15"}, {"attendance", 31}});
        openScreen();
        searchFor(option, typed);
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmEmpSearch")});
        // The 4 is the number of rows inserted above and has to change with them.
        m_probe.verifySearchOutcome(*m_recorder, QStringLiteral("txtEmpName"), found, 4);
    }

    void searchRefusesAValueOfTheWrongKind_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        // Taken from the dialog's own constants, so a change of wording there needs no change
        // here.
        const QString number = QLatin1String(SearchDialog::NumberMessage);
        const QString date = QLatin1String(SearchDialog::DateMessage);
        QTest::newRow("ID of letters") << "optEmpId" << "abc" << number << "7";
        QTest::newRow("empty ID") << "optEmpId" << "" << number << "7";
        QTest::newRow("ID and a letter") << "optEmpId" << "7a" << number << "7";
        QTest::newRow("salary of spaces") << "optSalary" << "   " << number << "900";
        QTest::newRow("attendance") << "optAttendance" << "x" << number << "30";
        // A blank inside a number is refused, while blanks around one are dropped, as the search
        // for " 7 " shows.
        QTest::newRow("overtime") << "optOverTime" << "1 2" << number << "0";
        // Dates are read month first, and 15 is no month.
        QTest::newRow("day-first date") << "optDate" << "15/01/2001" << date << "02/01/2001";
        QTest::newRow("empty date") << "optDate" << "" << date << "02/01/2001";
    }

    void searchRefusesAValueOfTheWrongKind()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        insertEmployee(QStringLiteral("A"), {{"emp_id", 7}});
        // Differs from A in salary, attendance, overtime and date, so each corrected value finds A
        // alone and the record number has to be 1/1.
        insertEmployee(QStringLiteral("B"), {{"salary", "1"}, {"attendance", 1}, {"overtime", "1"},
                                             {"date", "2002-02-02"}});
        openScreen();
        bool stayedOpen = false;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            // The last argument lets the probe ask whether the screen is still unfiltered, as a
            // refused value must not reach the rows.
            stayedOpen = RecordScreenProbe::searchRefusedThenCorrected(dialog, option, typed, corrected,
                                                                       [&] { return !m_screen->filtered(); });
            return dialog.result();
        });
        click("cmdCriteria");
        // The flag starts as false, so the test also fails if the dialog was never opened.
        QVERIFY(stayedOpen);
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().title, QStringLiteral("Kelmora DB"));
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(m_probe.status(), QStringLiteral("Searched Data"));
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtEmpName")), QStringLiteral("A"));
    }

    void noOptionSelectedSearchesTheDate()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"), {{"date", "2001-01-15"}});
        openScreen();
        m_recorder->driveNextDialog([](QDialog& dialog) {
            // Only B has this date; A keeps the default 2001-02-01. Finding B alone shows that the
            // text was taken as a date.
            RecordScreenProbe::searchWithNoOption(dialog, QStringLiteral("01/15/2001"));
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtEmpName")), QStringLiteral("B"));
    }

    void searchDialogOpensOnEmployeeIdWithTheFocusInTheValue()
    {
        openScreen();
        // Noted inside the callback and checked after it, because the check macros leave a
        // function with a bare return, which a callback that returns a result cannot use.
        bool onEmployeeId = false;
        bool focusInValue = false;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            dialog.show();
            onEmployeeId = dialog.findChild<QRadioButton*>(QStringLiteral("optEmpId"))->isChecked();
            // Focus may arrive only after events have been processed, so this polls instead of
            // looking once. There may be no focus widget at first, hence the null test before its
            // name is read.
            focusInValue = QTest::qWaitFor([&] {
                return dialog.focusWidget() && dialog.focusWidget()->objectName() == QLatin1String("txtCriteria");
            });
            dialog.reject();
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(onEmployeeId);
        QVERIFY(focusInValue);
        QCOMPARE(m_probe.status(), QStringLiteral("Normal Data"));
    }

    void closingTheSearchDialogHandsNothing()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        openScreen();
        click("lblNext");
        m_recorder->driveNextDialog([](QDialog& dialog) {
            // Together with the preselected employee ID this would be a valid search, so nothing
            // but the rejection keeps it from the screen.
            dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(QStringLiteral("1"));
            dialog.reject();
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(m_probe.status(), QStringLiteral("Normal Data"));
        // The test moved to the second row beforehand, so a reload that went back to the first
        // would be seen here.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/2"));
        QVERIFY(!m_screen->filtered());
    }

    void criteriaWhileSearchedOnlyWarns()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        openScreen();
        searchFor(QStringLiteral("optEmpName"), QStringLiteral("B"));
        click("cmdCriteria");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("First Normalize the Data then apply Search !")});
        // Still the one dialog from searchFor: the second click only warns and opens nothing.
        QCOMPARE(m_recorder->dialogs.size(), 1);
    }

    void reportHandsItsFormulaToTheReportNotToTheRows()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        auto* screen = new EmployeeScreenWithReportDialog(std::function<void()>());
        // Read as a filter on the rows this would leave B alone. The 1/2 checked below shows that
        // both rows are still there.
        screen->handOver = QStringLiteral("{emp.emp_name} like '*B*'");
        openScreen(screen);
        QVERIFY(!screen->reportMode());
        click("lblReport");
        QVERIFY(screen->reportModeWhileOpen);
        QCOMPARE(screen->reportsRun, QStringList{QStringLiteral("{emp.emp_name} like '*B*'")});
        // The mode has to end with the dialog; otherwise the next search would go to the report
        // instead of the rows.
        QVERIFY(!screen->reportMode());
        QVERIFY(!screen->filtered());
        QCOMPARE(m_probe.status(), QStringLiteral("Normal Data"));
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/2"));
        QVERIFY(m_recorder->messages.isEmpty());

        // afterwards a search filters the rows again
        searchFor(QStringLiteral("optEmpName"), QStringLiteral("B"));
        QCOMPARE(m_probe.status(), QStringLiteral("Searched Data"));
        // The search must not have reached runReport, so the count stays at the one report from
        // before.
        QCOMPARE(screen->reportsRun.size(), 1);
    }

    void reportDialogClosedWithoutOkLeavesReportMode()
    {
        insertEmployee(QStringLiteral("A"));
        insertEmployee(QStringLiteral("B"));
        auto* screen = new EmployeeScreenWithReportDialog(std::function<void()>());
        screen->pressesOk = false;
        openScreen(screen);
        click("lblReport");
        QVERIFY(screen->reportModeWhileOpen);
        QVERIFY(!screen->reportMode());
        QVERIFY(screen->reportsRun.isEmpty());
        // A search straight afterwards is the practical proof that the mode was left: it has to
        // narrow the rows to A.
        searchFor(QStringLiteral("optEmpName"), QStringLiteral("A"));
        QCOMPARE(m_probe.status(), QStringLiteral("Searched Data"));
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
    }

    // Texts that mean something to SQL, to a filter or to a driver: stored
    // and shown exactly as typed, and found by a search as themselves.
    void hostileTextsAreStoredShownAndFoundLiterally_data()
    {
        QTest::addColumn<QString>("hostile");
        QTest::addColumn<QString>("decoy");  // found only if the text were read as a pattern
        QTest::newRow("statement in quotes") << "x'); DROP TABLE emp; --" << "x";
        QTest::newRow("filter in quotes") << "' or emp_name like '*" << "or emp_name like";
        QTest::newRow("double quotes and backslash") << "He said \"hi\" \\ back\\" << "He said hi back";
        // As an SQL pattern the percent sign stands for any run of characters, even none, so "50%
        // off" would also match the decoy "50 off".
        QTest::newRow("percent") << "50% off" << "50 off";
        // As an SQL pattern the underscore stands for any one character, so "a_b" would also match
        // "axb".
        QTest::newRow("underscore") << "a_b" << "axb";
        QTest::newRow("placeholders") << "? :name @p $1 {fn now()}" << "p 1";
        QTest::newRow("date and hash") << "#12/31/2003#" << "12/31/2003";
        // The outer blanks have to be stored as typed. A search drops them from its own text, but
        // the rest is still contained in the stored value and so is found.
        QTest::newRow("blanks, tab and others") << "  Zo\u00eb\tS\u00fckr\u00fc \u540d\u524d  " << "Zo";
        // 304 characters with a quote near the end, so shortening the text would lose that quote
        // and the comparison would fail.
        QTest::newRow("longer than any box") << QString(300, QLatin1Char('W')) + QStringLiteral("'end") << "W";
    }

    void hostileTextsAreStoredShownAndFoundLiterally()
    {
        QFETCH(QString, hostile);
        QFETCH(QString, decoy);
        // The decoy goes into all three searched columns, so a text read as a pattern would find
        // two rows and show 1/2 instead of 1/1.
        insertEmployee(decoy, {{"phone", decoy}, {"address", decoy}});
        openScreen();
        click("lblAdd");
        fillValidEmployee(hostile);
        type(QStringLiteral("txtAddress"), hostile);
        type(QStringLiteral("txtPhone"), hostile);
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 2);
        for (const char* column : {"emp_name", "address", "phone"})
            QCOMPARE(lastStored(QLatin1String(column)).toString(), hostile);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer")).toInt(), 0);

        // shown exactly when read back afresh
        delete m_screen.data();
        // The new screen has to fetch its rows from the database, so what the old one still held
        // in its boxes cannot hide a loss.
        openScreen();
        click("lblLast");
        for (const char* boxName : {"txtEmpName", "txtAddress", "txtPhone"})
            QCOMPARE(text(QLatin1String(boxName)), hostile);

        for (const char* option : {"optEmpName", "optAddress", "optPhone"}) {
            searchFor(QLatin1String(option), hostile);
            QCOMPARE(m_probe.status(), QStringLiteral("Searched Data"));
            QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
            QCOMPARE(text(QStringLiteral("txtEmpName")), hostile);
            // Returns to the full list before the next option is tried, as the criteria button
            // only warns while a search is in force.
            click("cmdNormalize");
        }
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 2);
    }

    void tabOrderRunsThroughTheBoxes()
    {
        openScreen();
        // The 12 is the length of the expected list. The two read-only boxes come last, after the
        // record number and the buttons, so typing runs through the editable boxes without a stop.
        QCOMPARE(RecordScreenProbe::focusOrder(m_probe.box(QStringLiteral("txtEmpName")), 12),
                 (QStringList{"txtEmpName", "txtDate", "txtAddress", "txtPhone", "txtSalary", "txtAttendance",
                              "txtOverTime", "txtRecordNo", "cmdNormalize", "cmdCriteria", "txtEmpId", "txtNetSalary"}));
    }

    void captionsFitTheirPlaces()
    {
        openScreen();
        const QList<QLabel*> labels = m_screen->findChildren<QLabel*>();
        // Without this an empty list would pass the loop below unnoticed.
        QVERIFY(labels.size() > 10);
        for (const QLabel* label : labels) {
            if (label->text().isEmpty())
                continue;
            // The size hint is the width the text needs in the current font, so a caption wider
            // than its label would be cut.
            QVERIFY2(label->sizeHint().width() <= label->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(label->objectName())
                                    .arg(label->sizeHint().width())
                                    .arg(label->width())));
        }
        // The boxes behind these four captions start blank on a new record and are refused while
        // blank; overtime, which starts at 0, is not in the list.
        for (const char* red : {"lblEmpName", "lblDate", "lblSalary", "lblAttendance"})
            QVERIFY(m_screen->findChild<QLabel*>(QLatin1String(red))->styleSheet().contains(QLatin1String("#ff0000")));
        QVERIFY(m_probe.box(QStringLiteral("txtEmpId"))->isReadOnly());
        QVERIFY(m_probe.box(QStringLiteral("txtNetSalary"))->isReadOnly());
        QCOMPARE(m_screen->size(), QSize(530, 357));
    }

    void searchDialogOptionsFitTheirPlaces()
    {
        openScreen();
        QStringList cut;
        qsizetype options = 0;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            const QList<QRadioButton*> buttons = dialog.findChildren<QRadioButton*>();
            options = buttons.size();
            for (const QRadioButton* option : buttons) {
                // A caption may be cut in two ways: its button is too narrow for the text, or the
                // button reaches beyond the dialog's edge.
                if (option->sizeHint().width() > option->width() || !dialog.rect().contains(option->geometry()))
                    cut << option->objectName();
            }
            return dialog.result();
        });
        click("cmdCriteria");
        // One option for each searchable column: ID, name, date, salary, attendance, overtime,
        // address and phone. The count also keeps an empty list from passing.
        QCOMPARE(options, 8);
        QCOMPARE(cut, QStringList());
    }

    // A picture of the screen for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfAStoredEmployee()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        insertEmployee(QStringLiteral("Ali Raza"), {{"address", "12 Mall Road, Lahore"}, {"phone", "042-5551234"},
                                                   {"salary", "9000"}, {"attendance", 26},
                                                   {"date", "2001-01-15"}, {"overtime", "450.5"}});
        // A second row, so the picture shows a record number out of two.
        insertEmployee(QStringLiteral("Salim"));
        openScreen();
        // Grabbing waits until the window is really on the display; the short pause after it
        // leaves time for painting to settle.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen));
        QTest::qWait(200);
        // Saving does not create the folder, so a path that does not exist makes the test fail.
        QVERIFY(m_screen->grab().save(QDir(folder).filePath(QStringLiteral("employee-screen.png"))));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it, which the last line does.
KELMORA_TEST_MAIN_EVERY_ENGINE(EmployeeScreenTest)
#include "tst_employeescreen.moc"
