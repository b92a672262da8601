/*
 * Drives the report window and the performance chart as a user would, and checks the names and
 * places of the PDF files they propose or write, who may read those files, and where the window
 * opens. runReport starts a report and hands the open window to the test's function; a dialog
 * opened from there is answered by a second handler, armed inside the first. HOME points to a
 * temporary folder for the whole run, and cleanup empties it after each test, because the proposed
 * names depend on the files already there.
 */
#include "connectiontext.h"
#include "messagerecorder.h"
#include "orderpayments.h"
#include "performancechart.h"
#include "receiptcolumns.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;

namespace {
// The bytes a PDF writer stores a text string of its information in.
QByteArray pdfText(const QString& text)
{
    // The two bytes mark the text as UTF-16 with the high byte first. Each character then follows
    // as two bytes, so "R" becomes 00 52. The length is given explicitly so that exactly these two
    // bytes are taken.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar character : text) {
        bytes += char(character.unicode() >> 8);
        bytes += char(character.unicode() & 0xFF);
    }
    return bytes;
}

// The permission bits of everyone but the owner. A file is the owner's only when its permissions
// have none of them in common with this mask.
constexpr QFileDevice::Permissions OthersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther
                                               | QFileDevice::ExeOther;
}  // namespace

// The report window's Save as PDF: the name it proposes, the folder it
// opens, and the file it writes.
class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QTemporaryDir m_home;
    // The HOME of the process before the tests, put back by cleanupTestCase.
    QByteArray m_realHome;

    // Runs a report; the window is handed to `inWindow` while it is open.
    void runReport(const QString& file, const QString& formula, const std::function<void(ReportWindow&)>& inWindow)
    {
        // The handler is set before the engine runs and is called once the report window opens.
        // The cast relies on that window being the next dialog, so nothing else may open one in
        // between. Accepted is returned when the test's function is done.
        m_recorder->driveNextDialog([inWindow](QDialog& dialog) {
            inWindow(static_cast<ReportWindow&>(dialog));
            return int(QDialog::Accepted);
        });
        // This title is passed to the engine but must not end up in a saved PDF, which one of the
        // tests checks by searching for this very text.
        ReportEngine engine(file, QStringLiteral("Kelmora DB         -Tandrel "));
        engine.setRowsCompletion(&ReceiptColumns::add);
        KELMORA_VERIFY_OK(engine.setConnect(ConnectionText::reportText(AppSettings::connection())));
        KELMORA_VERIFY_OK(engine.setSelectionFormula(formula));
        // The action starts the report, so the row completion, the connection and the formula have
        // to be set before it.
        KELMORA_VERIFY_OK(engine.setAction(1));
    }

private slots:
    void initTestCase()
    {
        m_realHome = qgetenv("HOME");
        // On Unix, Qt takes the home folder from HOME, so the default folders of the dialogs now
        // lie inside the temporary one.
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    void cleanupTestCase() { qputenv("HOME", m_realHome); }
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        insertOrder(12, QStringLiteral("Ali"), {{"shirt", 2}, {"tot_qty", 2}});
        insertEmployee(QStringLiteral("Ali"), QStringLiteral("100"), QStringLiteral("5"));
        insertExpenditure(QStringLiteral("2001-01-31"), 10);
    }
    void cleanup()
    {
        m_recorder.reset();
        // The files of one test would push the numbers in the next test's names up, from "(2)" to
        // "(3)" for instance. The folder itself goes too and is made again, as HOME still points
        // to it.
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    void savePdfProposesANameAfterTheReport_data();
    void savePdfProposesANameAfterTheReport();
    void pdfIsTheOwnersOnlyAndTitledAfterTheReport_data();
    void pdfIsTheOwnersOnlyAndTitledAfterTheReport();
    void printToFileWritesTheOwnersOnlyUnderTheReportsName_data();
    void printToFileWritesTheOwnersOnlyUnderTheReportsName();
    void opensFittedIntoTheMiddleOfItsScreen();
};

void ReportWindowTest::savePdfProposesANameAfterTheReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("documentsFolder");
    QTest::addColumn<QString>("proposed");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("receipt, no documents folder") << "cust.rpt" << "{customer.receipt_no} = 12" << false << "Receipt 12.pdf";
    QTest::newRow("receipt") << "cust.rpt" << "{customer.receipt_no} = 12" << true << "Receipt 12.pdf";
    QTest::newRow("employees") << "emp.rpt" << "" << true << "Employees " + today + ".pdf";
    QTest::newRow("expenditures, no documents folder") << "expend.rpt" << "" << false << "Expenditures " + today + ".pdf";
    QTest::newRow("third employees of the day") << "emp.rpt" << "" << true << "Employees " + today + " (3).pdf";
}

void ReportWindowTest::savePdfProposesANameAfterTheReport()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(bool, documentsFolder);
    QFETCH(QString, proposed);
    const QString documents = QDir(m_home.path()).filePath(QStringLiteral("Documents"));
    if (documentsFolder)
        QVERIFY(QDir().mkpath(documents));
    // Two reports of the day saved before.
    if (proposed.endsWith(QLatin1String(" (3).pdf"))) {
        // The ending " (3).pdf" is 8 characters long, so chopping it leaves the bare name with its
        // date. The plain name and the one with "(2)" are then taken, and the next free number is
        // 3.
        for (const QString& earlier : {proposed.chopped(8) + ".pdf", proposed.chopped(8) + " (2).pdf"}) {
            QFile file(QDir(documents).filePath(earlier));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    QString folder;
    QStringList selected;
    runReport(file, formula, [&](ReportWindow& window) {
        // The handler for the file dialog is armed inside the open report window, just before the
        // click that opens the dialog. It notes the folder and the name and then rejects, so
        // nothing is written.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            auto& chooser = static_cast<QFileDialog&>(dialog);
            folder = chooser.directory().absolutePath();
            selected = chooser.selectedFiles();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSavePdf")), Qt::LeftButton);
    });
    QCOMPARE(m_recorder->dialogs, (QStringList{"ReportWindow", "SavePdfDialog"}));
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    // Without a Documents folder the dialog falls back to the home folder and not to a path that
    // does not exist.
    QCOMPARE(folder, documentsFolder ? documents : QDir(m_home.path()).absolutePath());
    QCOMPARE(selected.size(), 1);
    QCOMPARE(QFileInfo(selected[0]).fileName(), proposed);
    QCOMPARE(QFileInfo(selected[0]).absolutePath(), folder);
}

void ReportWindowTest::pdfIsTheOwnersOnlyAndTitledAfterTheReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("replacesAFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("receipt") << "cust.rpt" << "{customer.receipt_no} = 12" << false << "Receipt 12";
    QTest::newRow("employees over a file others could read") << "emp.rpt" << "" << true << "Employees";
}

void ReportWindowTest::pdfIsTheOwnersOnlyAndTitledAfterTheReport()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(bool, replacesAFile);
    QFETCH(QString, title);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    if (replacesAFile) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Group and others may read the old file. The check on OthersMay below therefore fails if
        // saving keeps the permissions of the file it replaces.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
    }
    // Starts as false, so the test also fails if the window never opened.
    bool saved = false;
    runReport(file, formula, [&](ReportWindow& window) { saved = window.saveAsPdf(path); });
    QVERIFY(saved);
    QVERIFY(m_recorder->messages.isEmpty());
    const QFileInfo written(path);
    QVERIFY(written.permissions() & QFileDevice::ReadOwner);
    QCOMPARE(written.permissions() & OthersMay, QFileDevice::Permissions());
    // Only the PDF itself is left in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    QVERIFY2(content.contains(pdfText(title)), qPrintable(title));
    // The title in the PDF comes from the report, such as "Receipt 12", and the engine's window
    // title must not appear in the same encoding.
    QVERIFY(!content.contains(pdfText(QStringLiteral("Kelmora DB         -Tandrel "))));
}

void ReportWindowTest::printToFileWritesTheOwnersOnlyUnderTheReportsName_data()
{
    QTest::addColumn<QString>("file");  // empty: the graph
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("earlier");  // files of that name there before
    QTest::addColumn<QString>("written");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("receipt") << "cust.rpt" << "{customer.receipt_no} = 12" << 0 << "Receipt 12.pdf";
    QTest::newRow("employees") << "emp.rpt" << "" << 0 << "Employees " + today + ".pdf";
    QTest::newRow("second employees of the day") << "emp.rpt" << "" << 1 << "Employees " + today + " (2).pdf";
    QTest::newRow("graph") << "" << "" << 0 << "Performance 2015-01-01 to 2024-12-31.pdf";
}

// The print dialog's "Print to File (PDF)", as it opens.
void ReportWindowTest::printToFileWritesTheOwnersOnlyUnderTheReportsName()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(int, earlier);
    QFETCH(QString, written);
    const QDir home(m_home.path());
    if (earlier > 0) {
        // The ending " (2).pdf" is 8 characters long as well, so this creates the file with the
        // plain name and leaves number 2 as the next one.
        QFile before(home.filePath(written.chopped(8) + ".pdf"));
        QVERIFY(before.open(QIODevice::WriteOnly));
    }
    // The listing from before the print is taken away from the one after it, so that exactly the
    // newly written file remains to be compared.
    const QStringList before = home.entryList(QDir::Files | QDir::Hidden);
    // Arms an answer for one dialog only, so it has to be called right before the step that opens
    // the print dialog. If the dialog has no list of printers, it is rejected and the missing file
    // fails the test.
    const auto printToFile = [this] {
        m_recorder->driveNextDialog([](QDialog& dialog) {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            if (!printers)
                return int(QDialog::Rejected);
            // Shown, it lists printing to a file last.
            dialog.show();
            printers->setCurrentIndex(printers->count() - 1);
            dialog.accept();
            return dialog.result();
        });
    };
    // The graph has no report window: it is drawn first, and the handler is armed only after that,
    // ahead of the print action.
    if (file.isEmpty()) {
        PerformanceChart chart;
        chart.setPrintName(QStringLiteral("Performance 2015-01-01 to 2024-12-31"));
        chart.setDrawAction(PerformanceChart::Draw);
        printToFile();
        chart.setDrawAction(PerformanceChart::Print);
    } else {
        runReport(file, formula, [&](ReportWindow& window) {
            printToFile();
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        });
    }
    QCOMPARE(m_recorder->texts(), QStringList());
    QCOMPARE(m_recorder->dialogs.last(), file.isEmpty() ? "dlgPrintChart" : "dlgPrintReport");
    QStringList after = home.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : before)
        after.removeOne(name);
    QCOMPARE(after, QStringList{written});
    const QFileInfo pdf(home.filePath(written));
    QCOMPARE(pdf.permissions() & OthersMay, QFileDevice::Permissions());
    QFile content(pdf.filePath());
    QVERIFY(content.open(QIODevice::ReadOnly));
    QVERIFY(content.read(5) == "%PDF-");
}

void ReportWindowTest::opensFittedIntoTheMiddleOfItsScreen()
{
    QRect room;
    QRect placed;
    runReport(QStringLiteral("emp.rpt"), QString(), [&](ReportWindow& window) {
        window.show();
        // The frame around the window has its final size and place only once the window system
        // shows it, so the geometry is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        room = window.screen()->availableGeometry();
        placed = window.frameGeometry();
        window.hide();
    });
    // A failed check inside the function above leaves only that function, and room then keeps its
    // empty default; this line stops the test before the positions are compared.
    QVERIFY(!room.isEmpty());
    QVERIFY2(room.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
    // One pixel of difference is allowed because QRect::center rounds: in a room 1000 wide the
    // centre is 499, and a window 801 wide placed at 100 has its centre at 500.
    QVERIFY(std::abs(placed.center().x() - room.center().x()) <= 1);
    QVERIFY(std::abs(placed.center().y() - room.center().y()) <= 1);
}

KELMORA_TEST_MAIN(ReportWindowTest)
#include "tst_reportwindow.moc"
