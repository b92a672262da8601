#include "connectiontext.h"
#include "messagerecorder.h"
#include "receiptcolumns.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "reportwindow.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;

namespace {
// The bytes a PDF writer stores a text string of its information in.
QByteArray pdfText(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar character : text) {
        bytes += char(character.unicode() >> 8);
        bytes += char(character.unicode() & 0xFF);
    }
    return bytes;
}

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
    QByteArray m_realHome;

    // Runs a report; the window is handed to `inWindow` while it is open.
    void runReport(const QString& file, const QString& formula, const std::function<void(ReportWindow&)>& inWindow)
    {
        m_recorder->driveNextDialog([inWindow](QDialog& dialog) {
            inWindow(static_cast<ReportWindow&>(dialog));
            return int(QDialog::Accepted);
        });
        ReportEngine engine(file, QStringLiteral("Kelmora DB         -Tandrel "));
        engine.setRowsCompletion(&ReceiptColumns::add);
        KELMORA_VERIFY_OK(engine.setConnect(ConnectionText::reportText(AppSettings::connection())));
        KELMORA_VERIFY_OK(engine.setSelectionFormula(formula));
        KELMORA_VERIFY_OK(engine.setAction(1));
    }

private slots:
    void initTestCase()
    {
        m_realHome = qgetenv("HOME");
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
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    void savePdfProposesANameAfterTheReport_data();
    void savePdfProposesANameAfterTheReport();
    void pdfIsTheOwnersOnlyAndTitledAfterTheReport_data();
    void pdfIsTheOwnersOnlyAndTitledAfterTheReport();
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
    QString folder;
    QStringList selected;
    runReport(file, formula, [&](ReportWindow& window) {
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
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
    }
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
    QVERIFY(!content.contains(pdfText(QStringLiteral("Kelmora DB         -Tandrel "))));
}

KELMORA_TEST_MAIN(ReportWindowTest)
#include "tst_reportwindow.moc"
