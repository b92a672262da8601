/*
 * Checks that the receipt, employee and expenditure reports open when the database password holds
 * characters with a meaning of their own in a connection text. Each data row brings one password:
 * the test inserts shop data, logOnAs creates a server role with that password and puts it in the
 * settings, and the screen then loads and opens its report under that role. MessageRecorder
 * answers the dialogs on the way, while catchReport keeps the report's text for the checks. Both
 * have to be armed before the click that starts the report.
 */
#include "activelabel.h"
#include "frmcustomer.h"
#include "frmemp.h"
#include "frmexpenditure.h"
#include "messagerecorder.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ReportFixture;

namespace {
void clickLabel(QWidget* screen, const char* name)
{
    QTest::mouseClick(screen->findChild<ActiveLabel*>(QLatin1String(name)), Qt::LeftButton);
}

// The closure keeps its own copy of the option's name, because it runs only when the dialog opens,
// after this function has returned. It hands back the result that the click on cmdOK left in the
// dialog.
std::function<int(QDialog&)> chooseAndPressOk(const QString& option)
{
    return [option](QDialog& dialog) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QRadioButton*>(option), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return dialog.result();
    };
}
}  // namespace

// The three reports of a shop whose database user has a password that a
// connection text must hold in braces: the report engine logs on with the
// password itself, as the screens do.
class ReportPasswordsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    int m_roles = 0;

    // A role of the test server with the password, allowed to read the
    // shop's tables, in the settings in place of the test user.
    void logOnAs(const QString& password)
    {
        // Server roles belong to the whole PostgreSQL server, not to one database, so the name
        // must differ between processes and between data rows: the second call in process 4711
        // makes kelmora_report_4711_2.
        const QString role =
            QStringLiteral("kelmora_report_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_roles);
        TestDatabase::createServerRole(role, password);
        TestDatabase::exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role));
        // This grant reaches only tables that exist at this moment, so the shop's tables must be
        // there before logOnAs is called.
        TestDatabase::exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role));
        // Starting from the stored settings keeps everything but the user and the password as the
        // test server needs it.
        ConnectionSettings settings = AppSettings::connection();
        settings.user = role;
        settings.password = password;
        AppSettings::store(settings);
    }

    QString boxTexts() const { return m_recorder->texts().join(u'\n'); }

    static void addPasswords()
    {
        // A skip inside a data function passes over the whole test function, so no test body runs
        // without a password to fetch.
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("The SQLite driver checks no password.");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "58zephyrbox";
        QTest::newRow("equals sign") << "x=y";
        QTest::newRow("closing brace and blanks") << " a}b c ";
        QTest::newRow("in braces") << "{x}";
        // Outside braces the semicolon would end the password at "p" and the rest would read as a
        // second entry, DSN=q.
        QTest::newRow("semicolon and data source") << "p;DSN=q";
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup() { m_recorder.reset(); }

    void receiptOfTheOrder_data() { addPasswords(); }
    void receiptOfTheOrder()
    {
        QFETCH(QString, password);
        insertOrder(0, QStringLiteral("Zara"));
        logOnAs(password);
        frmCustomer screen([] {});
        QVERIFY2(screen.Load(), qPrintable(boxTexts()));
        screen.show();
        const auto receipt = catchReport(*m_recorder);
        clickLabel(&screen, "lblReport");
        QVERIFY2(receipt->shown, qPrintable(boxTexts()));
        QVERIFY(receipt->text.contains(QLatin1String("Customer | Zara\n")));
        QVERIFY(m_recorder->messages.isEmpty());

        // The engine overwrote the password once its connection was open;
        // the screen gives it again for the next receipt.
        const auto again = catchReport(*m_recorder);
        clickLabel(&screen, "lblReport");
        QVERIFY2(again->shown, qPrintable(boxTexts()));
        QVERIFY(again->text.contains(QLatin1String("Customer | Zara\n")));
    }

    // The report mode shows no failure: without the window nothing is seen.
    void employeeReport_data() { addPasswords(); }
    void employeeReport()
    {
        QFETCH(QString, password);
        insertEmployee(QStringLiteral("Alia"), QStringLiteral("900"), 50);
        logOnAs(password);
        frmEmp screen{std::function<void()>()};
        QVERIFY2(screen.Load(), qPrintable(boxTexts()));
        screen.show();
        // One click leads through two windows: the dialog with the options is answered first, then
        // the report is caught. Both are prepared before the click.
        m_recorder->driveNextDialog(chooseAndPressOk(QStringLiteral("optCurntEmp")));
        const auto report = catchReport(*m_recorder);
        clickLabel(&screen, "lblReport");
        QVERIFY(report->shown);
        QVERIFY(report->text.contains(QLatin1String("Alia")));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(boxTexts()));
    }

    void expenditureReport_data() { addPasswords(); }
    void expenditureReport()
    {
        QFETCH(QString, password);
        insertExpenditure(QStringLiteral("2001-01-31"), 20);
        logOnAs(password);
        frmExpenditure screen{std::function<void()>()};
        QVERIFY2(screen.Load(), qPrintable(boxTexts()));
        screen.show();
        m_recorder->driveNextDialog(chooseAndPressOk(QStringLiteral("optAll")));
        const auto report = catchReport(*m_recorder);
        clickLabel(&screen, "lblReport");
        QVERIFY(report->shown);
        // The date stored as 2001-01-31 is printed month first.
        QVERIFY(report->text.contains(QLatin1String("01/31/2001")));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(boxTexts()));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(ReportPasswordsTest)
#include "tst_reportpasswords.moc"
