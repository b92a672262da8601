/*
 * Clicks the report label on two data entry screens and follows the whole way through: a driver
 * fills in the criteria dialog and presses OK, a second catches the report that follows, and the
 * test then looks at the report's text and the screen's state. Both drivers must be queued with
 * the recorder before the click, in the order in which the windows open, and the caught report is
 * read only afterwards.
 */
#include "activelabel.h"
#include "frmemp.h"
#include "frmexpenditure.h"
#include "messagerecorder.h"
#include "reportfixture.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ReportFixture;

namespace {
// Builds a driver for a criteria dialog that opens later, hence the captures by value. The box
// names are kept as bare pointers, so callers should pass string literals, which outlive the wait.
std::function<int(QDialog&)> chooseAndPressOk(const QString& option, QList<QPair<const char*, QString>> boxes = {})
{
    return [option, boxes](QDialog& dialog) {
        // The dialog has to be visible and laid out before simulated mouse clicks can reach its
        // buttons.
        dialog.show();
        QTest::mouseClick(dialog.findChild<QRadioButton*>(option), Qt::LeftButton);
        for (const auto& [name, text] : boxes)
            dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(text);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Hands back the result the OK button led to instead of forcing Accepted, so a dialog that
        // refuses its input is not reported as accepted.
        return dialog.result();
    };
}

void clickLabel(QWidget* screen, const char* name)
{
    QTest::mouseClick(screen->findChild<ActiveLabel*>(QLatin1String(name)), Qt::LeftButton);
}
}  // namespace

// The employee and expenditure screens' Report buttons, end to end: the
// criteria dialog, the report it prints, and the screen left as it was.
class ScreenReportsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    // Runs after the test function has returned, so the screen, a local there, is gone before the
    // recorder.
    void cleanup() { m_recorder.reset(); }

    void employeeReportOfTheEmployeeShown()
    {
        // "Bilal" does not contain "Alia" in this letter case, so the two text checks below really
        // tell the employees apart.
        insertEmployee(QStringLiteral("Alia"), QStringLiteral("900"), 50);
        insertEmployee(QStringLiteral("Bilal"), QStringLiteral("800"), 0);
        auto screen = std::make_unique<frmEmp>(std::function<void()>());
        QVERIFY(screen->Load());
        screen->show();

        m_recorder->driveNextDialog(chooseAndPressOk(QStringLiteral("optCurntEmp")));
        const auto shown = catchReport(*m_recorder);
        clickLabel(screen.get(), "lblReport");

        QVERIFY(shown->shown);
        QVERIFY(shown->text.contains(QStringLiteral("Alia")));
        QVERIFY(!shown->text.contains(QStringLiteral("Bilal")));
        QVERIFY(!screen->reportMode());
        QVERIFY(!screen->filtered());
        // The first of two records: the total still counts Bilal, so the report's restriction to
        // Alia has not stayed on the screen.
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("txtRecordNo"))->text(), QStringLiteral("1/2"));
    }

    void expenditureReportBetweenTwoDates()
    {
        // The first two dates are the limits themselves and the third is one day past the end, so
        // the test shows that both limits are included. Rows are stored as year-month-day, while
        // the dialog and the report use month/day/year.
        insertExpenditure(QStringLiteral("2001-01-01"), 10);
        insertExpenditure(QStringLiteral("2001-01-31"), 20);
        insertExpenditure(QStringLiteral("2001-02-01"), 30);
        auto screen = std::make_unique<frmExpenditure>(std::function<void()>());
        QVERIFY(screen->Load());
        screen->show();

        m_recorder->driveNextDialog(chooseAndPressOk(
            QStringLiteral("optBetween"), {{"txtDate1", QStringLiteral("01/01/2001")}, {"txtDate2", QStringLiteral("01/31/2001")}}));
        const auto shown = catchReport(*m_recorder);
        clickLabel(screen.get(), "lblReport");

        QVERIFY(shown->shown);
        QVERIFY(shown->text.contains(QStringLiteral("01/01/2001")));
        QVERIFY(shown->text.contains(QStringLiteral("01/31/2001")));
        QVERIFY(!shown->text.contains(QStringLiteral("02/01/2001")));
        QVERIFY(!screen->reportMode());
        QVERIFY(!screen->filtered());
    }
};

KELMORA_TEST_MAIN(ScreenReportsTest)
#include "tst_screenreports.moc"
