/*
 * Prints receipts, the employee report and the performance graph to a PDF queue and measures the
 * pages of the file that comes out. A data row names the printout, its paper and whether the user
 * is asked; the test writes these to the settings file, drives the program's print path through
 * runPrinted and compares the result with the document the report window showed. The server serves
 * the whole class, while the database, the recorder and the queue's files are renewed before each
 * row. An answer to a dialog has to be registered with the recorder before the action that opens
 * the dialog.
 */
#include "connectiontext.h"
#include "messagerecorder.h"
#include "orderpayments.h"
#include "performancechart.h"
#include "printsettings.h"
#include "receiptrun.h"
#include "receiptsettings.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"
#include "testprintserver.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>
#include <optional>

using namespace ReportFixture;

namespace {
// Receipt and Employees go through ReportEngine and its window; Graph is printed by the chart
// itself, so it yields no document to count pages from.
enum class Printed { Receipt, Employees, Graph };

// An inch is 72 points and 25.4 mm, so a millimetre is about 2.835 points and an 80 mm roll about
// 226.8 points wide.
constexpr double PointsPerMillimetre = 72 / 25.4;
constexpr double Tolerance = 1.5;  // points: CUPS rounds a custom size to whole points

QString sizeText(const QSizeF& size)
{
    return QStringLiteral("%1 x %2 pt").arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
}

// Width is compared with width and height with height, so a sheet lying on its side (841.9 x
// 595.3) does not pass for an upright A4.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) <= Tolerance && std::abs(a.height() - b.height()) <= Tolerance;
}

// The drawn graph of a ten-year period.
void drawGraph(PerformanceChart& chart)
{
    // Labels and values run in step, entry 0 belonging to point 1; both need PointCount entries,
    // since the loop reads that many.
    const char* const labels[] = {"Income", "Salary", "Expenditure", "Profit"};
    const char* const values[] = {"5000000.25", "1200000", "300000.5", "3499999.75"};
    chart.setTitle(QStringLiteral("Kelmora Performance\n(01/01/2015 - 12/31/2024)"));
    chart.setAxisTitle(QStringLiteral("Amount\n(Rs)"));
    for (int number = 1; number <= PerformanceChart::PointCount; ++number) {
        // The label, value and legend set next belong to the point chosen here, so this call comes
        // first.
        chart.setCurrentPoint(number);
        chart.setPointLabel(QLatin1String(labels[number - 1]));
        chart.setPointValue(Amount::fromDecimalText(QString::fromLatin1(values[number - 1])).value());
        chart.setPointLegend(QStringLiteral("Rs.") + QLatin1String(values[number - 1]));
    }
    chart.setDrawAction(PerformanceChart::Draw);
}
}  // namespace

// Printing through a real print server: the receipts, a report of several
// pages and the graph go to a PDF queue of CUPS by the program's own print
// path, with the print dialog or without asking, and what the queue prints
// has the report's own pages, each of its size.
class PrintingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestPrintServer> m_server;
    std::unique_ptr<MessageRecorder> m_recorder;
    // The name addPdfQueue returned: written to the settings as the printer, and used to find what
    // was printed.
    QString m_queue;

    // The print dialog is accepted as it opened: on the printer the
    // settings name, with the paper it chose itself.
    void acceptNextPrintDialog(QString* printerShown)
    {
        // The callback keeps the pointer, so the caller's string must still exist when the dialog
        // opens.
        m_recorder->driveNextDialog([printerShown](QDialog& dialog) {
            // The cast is unchecked: the next dialog to open has to be the print dialog.
            auto& print = static_cast<QPrintDialog&>(dialog);
            *printerShown = print.printer()->printerName();
            print.accept();
            return print.result();
        });
    }

    // Runs what is printed; in its window (when it opens one) presses Print.
    // The expected pages are the window's.
    void runPrinted(Printed printed, bool pressPrint, std::optional<ReportDocument>& shown, QString* printerShown)
    {
        // No report window opens here, so shown stays empty and the test expects a single page.
        if (printed == Printed::Graph) {
            PerformanceChart chart;
            chart.resize(900, 600);
            drawGraph(chart);
            if (pressPrint)
                acceptNextPrintDialog(printerShown);
            chart.setDrawAction(PerformanceChart::Print);
            return;
        }
        // Where printing goes ahead without asking, no window opens: this callback is not run and
        // shown stays empty, which the test checks.
        m_recorder->driveNextDialog([&, pressPrint](QDialog& dialog) {
            auto& window = static_cast<ReportWindow&>(dialog);
            // Kept by value, because the pages are counted after the window has closed.
            shown = window.document();
            if (pressPrint) {
                // The click below opens the print dialog while this window is still being driven,
                // so the second answer has to be waiting by then.
                acceptNextPrintDialog(printerShown);
                QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
            }
            return int(QDialog::Accepted);
        });
        if (printed == Printed::Receipt) {
            ReportEngine engine(QLatin1String(ReceiptRun::ReportFile), QLatin1String(ReceiptRun::WindowTitle));
            // Receipt 12 is the order the test inserts before it prints.
            KELMORA_VERIFY_OK(ReceiptRun::run(engine, AppSettings::connection(), QStringLiteral("12")));
            return;
        }
        ReportEngine engine(QStringLiteral("emp.rpt"), QStringLiteral("Kelmora DB         -Tandrel "));
        // The connection goes in before setAction(1), which is what runs the report.
        KELMORA_VERIFY_OK(engine.setConnect(ConnectionText::reportText(AppSettings::connection())));
        KELMORA_VERIFY_OK(engine.setAction(1));
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestPrintServer>();
        // A server that cannot start gives its reason as text, and the whole class is skipped; a
        // queue that cannot be added is a failure.
        if (const QString why = m_server->start(); !why.isEmpty())
            QSKIP(qPrintable(why));
        m_queue = m_server->addPdfQueue(QStringLiteral("pdf"));
        QVERIFY2(!m_queue.isEmpty(), qPrintable(m_server->log()));
    }
    void cleanupTestCase() { m_server.reset(); }
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        // All rows print to one queue, so files left by an earlier row would upset the count of
        // printed files.
        m_server->removePrintedFiles(m_queue);
    }
    void cleanup() { m_recorder.reset(); }

    void printsEveryPageOnItsOwnPaper_data();
    void printsEveryPageOnItsOwnPaper();
    void aPrinterThisComputerLacksPrintsNothing();
};

void PrintingTest::printsEveryPageOnItsOwnPaper_data()
{
    QTest::addColumn<Printed>("printed");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("withoutAsking");
    // The sheet, as it lies in the printer: a landscape graph comes out
    // turned on it. Empty: the roll's width and the receipt's length.
    QTest::addColumn<QSizeF>("sheet");
    // Goes into the settings for receipts. Rows state no page count: it is taken from the window's
    // document, where a second copy means further pages.
    QTest::addColumn<int>("copies");
    // A4 is 210 x 297 mm, and 210 * 72 / 25.4 = 595.3, 297 * 72 / 25.4 = 841.9.
    const QSizeF a4(595.3, 841.9);
    const QSizeF a5(419.5, 595.3);
    QTest::newRow("A5 receipt through the dialog") << Printed::Receipt << "A5" << false << a5 << 1;
    QTest::newRow("A5 receipt without asking") << Printed::Receipt << "A5" << true << a5 << 1;
    // A default QSizeF has sides of -1 and counts as empty, which makes the test take the size
    // from the document shown.
    QTest::newRow("80 mm roll through the dialog") << Printed::Receipt << "80mm" << false << QSizeF() << 1;
    QTest::newRow("80 mm roll without asking") << Printed::Receipt << "80mm" << true << QSizeF() << 1;
    QTest::newRow("80 mm roll, two copies, without asking") << Printed::Receipt << "80mm" << true << QSizeF() << 2;
    QTest::newRow("58 mm roll without asking") << Printed::Receipt << "58mm" << true << QSizeF() << 1;
    QTest::newRow("employees on the report's paper") << Printed::Employees << "" << false << a4 << 1;
    QTest::newRow("employees on the paper set for them") << Printed::Employees << "A5" << false << a5 << 1;
    QTest::newRow("graph on the printer's paper") << Printed::Graph << "" << false << a4 << 1;
    QTest::newRow("graph on the paper set for it") << Printed::Graph << "Letter" << false << QSizeF(612, 792) << 1;
    QTest::newRow("graph without asking") << Printed::Graph << "A5" << true << a5 << 1;
}

void PrintingTest::printsEveryPageOnItsOwnPaper()
{
    QFETCH(Printed, printed);
    QFETCH(QString, paper);
    QFETCH(bool, withoutAsking);
    QFETCH(QSizeF, sheet);
    QFETCH(int, copies);
    insertOrder(12, QStringLiteral("Ali"), {{"shirt", 2}, {"pant", 3}, {"tot_qty", 5}});
    // Enough rows to fill more than one page, which the test insists on for the employee report.
    for (int employee = 1; employee <= 120; ++employee)
        insertEmployee(QStringLiteral("Employee %1").arg(employee), QStringLiteral("1000.5"), 3);

    const QString section = printed == Printed::Receipt   ? QLatin1String(PrintSettings::Receipt)
                            : printed == Printed::Graph ? QLatin1String(PerformanceChart::PrintSection)
                                                        : QStringLiteral("employees");
    {
        // The paper as the administrator writes it.
        QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
        // An empty paper leaves the key out, so the report's or the printer's own paper applies.
        if (!paper.isEmpty())
            settings.setValue(section + QStringLiteral("/paper"), paper);
        settings.setValue(section + QStringLiteral("/printer"), m_queue);
        if (printed == Printed::Receipt)
            settings.setValue(QStringLiteral("receipt/copies"), copies);
    }
    // The QSettings object above is gone by now, and its destructor has written the keys to the
    // file this reads.
    if (printed == Printed::Receipt)
        KELMORA_VERIFY_OK(ReceiptSettings::read().outcome());

    // The pages as the window shows them, before they are printed.
    std::optional<ReportDocument> shown;
    QString printerShown;
    // In a row without asking, this first run of a report presses no Print; it serves to learn the
    // pages from the window.
    runPrinted(printed, !withoutAsking, shown, &printerShown);
    if (withoutAsking) {
        // Reading the section first keeps the printer and paper written above; the flag alone
        // changes.
        PrintSettings asked = PrintSettings::read(section).value();
        asked.withoutAsking = true;
        KELMORA_VERIFY_OK(PrintSettings::write(section, asked));
        // Forgets the dialogs of the first run, so that the checks below see those of the second.
        m_recorder->clear();
        std::optional<ReportDocument> none;
        runPrinted(printed, false, none, &printerShown);
        // Straight to the printer: no window, no dialog.
        QCOMPARE(m_recorder->dialogs, QStringList());
        QVERIFY(!none);
    } else {
        QCOMPARE(printerShown, m_queue);
    }
    QCOMPARE(m_recorder->texts(), QStringList());

    // One print job is one file, however many pages or copies it holds.
    const QStringList files = m_server->printedFiles(m_queue, 1);
    QVERIFY2(files.size() == 1, qPrintable(files.join(u',') + m_server->log()));
    const std::vector<QSizeF> pages = TestPrintServer::pageSizes(files[0]);
    const int expectedPages = shown ? shown->pageCount() : 1;
    QVERIFY(expectedPages >= 1);
    if (printed == Printed::Employees)
        QVERIFY2(expectedPages > 1, "the report takes several pages");
    QCOMPARE(int(pages.size()), expectedPages);
    QSizeF expected = sheet;
    if (expected.isEmpty()) {
        // Just receipt rows have an empty sheet, and their first run has filled shown, so it can
        // be read here.
        const QSizeF roll = shown->pageLayout().fullRect(QPageLayout::Point).size();
        // 80 mm is 226.8 points and 58 mm is 164.4; a point either way is allowed.
        QVERIFY(std::abs(roll.width() - (paper == QLatin1String("80mm") ? 80 : 58) * PointsPerMillimetre) < 1);
        QVERIFY(roll.height() > roll.width());
        expected = roll;
    }
    for (std::size_t page = 0; page < pages.size(); ++page)
        QVERIFY2(sameSize(pages[page], expected), qPrintable(QStringLiteral("page %1: %2, not %3")
                                                                  .arg(page + 1)
                                                                  .arg(sizeText(pages[page]), sizeText(expected))));
}

// With asking switched off there is no dialog in which to choose another printer, so an unknown
// name has to end the run with an error.
void PrintingTest::aPrinterThisComputerLacksPrintsNothing()
{
    insertOrder(12, QStringLiteral("Ali"), {{"shirt", 2}, {"tot_qty", 2}});
    PrintSettings print;
    print.printer = QStringLiteral("kelmora-test-no-such-printer");
    print.withoutAsking = true;
    KELMORA_VERIFY_OK(PrintSettings::write(QLatin1String(PrintSettings::Receipt), print));
    ReportEngine engine(QLatin1String(ReceiptRun::ReportFile), QLatin1String(ReceiptRun::WindowTitle));
    const Outcome run = ReceiptRun::run(engine, AppSettings::connection(), QStringLiteral("12"));
    QVERIFY(!run.ok());
    QCOMPARE(run.error().description,
             QStringLiteral("The printer \"kelmora-test-no-such-printer\" is not among this computer's printers."));
    QCOMPARE(m_recorder->dialogs, QStringList());
    // The settings name another printer, but a job that fell back on this queue would show here.
    QVERIFY(m_server->printedFiles(m_queue, 0).isEmpty());
}

KELMORA_TEST_MAIN(PrintingTest)
#include "tst_printing.moc"
