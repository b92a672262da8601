// The receipt's barcode, as a scanner meets it: the printed PDF of each
// paper is turned into a picture and read back by a barcode reader, which
// must find the receipt number and nothing else.

#include "activelabel.h"
#include "connection.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "receiptsettings.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;
using Paper = ReceiptSettings::Paper;

class ReceiptBarcodeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // Becomes null by itself when the screen is destroyed, so the delete in cleanup is harmless if
    // none was made or it is already gone.
    QPointer<frmCustomer> m_screen;

private slots:
    void initTestCase()
    {
        // pdftoppm turns the PDF into a picture and zbarimg reads the barcode in it; if one is
        // missing the class is skipped.
        for (const char* tool : {"pdftoppm", "zbarimg"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-packages.sh --tests)").arg(tool)));
        }
    }

    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
    }

    void printedBarcodeReadsAsTheReceiptNumber_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<int>("receiptNo");
        QTest::newRow("A5, receipt 1") << Paper::A5 << 1;
        QTest::newRow("80 mm, a receipt of seven digits") << Paper::Roll80 << 1234567;
        QTest::newRow("58 mm, receipt 12") << Paper::Roll58 << 12;
        // Code 128 can pack digits in pairs, so five digits leave one over to be encoded on its
        // own.
        QTest::newRow("58 mm, an odd count of digits") << Paper::Roll58 << 40961;
        // 2^31 - 1, the largest 32-bit int: ten digits on the narrowest paper.
        QTest::newRow("58 mm, the largest receipt number") << Paper::Roll58 << 2147483647;
    }

    void printedBarcodeReadsAsTheReceiptNumber()
    {
        QFETCH(Paper, paper);
        QFETCH(int, receiptNo);
        ReceiptSettings settings;
        settings.paper = paper;
        // Written before the click, since the receipt takes its paper from the settings.
        KELMORA_VERIFY_OK(ReceiptSettings::write(settings));
        insertOrder(receiptNo, QStringLiteral("Ali"), {{"price", "400"}, {"coat", 2}, {"tot_qty", 2}});

        m_screen = new frmCustomer([] {});
        QVERIFY(m_screen->Load());
        m_screen->FilterRecordSet(QStringLiteral("receipt_no = %1").arg(receiptNo));
        // Has to be in place before the click that opens the report window.
        auto shown = catchReport(*m_recorder);
        QTest::mouseClick(m_screen->findChild<ActiveLabel*>(QStringLiteral("lblReport")), Qt::LeftButton);
        // When no report opened, the recorder's messages tell why.
        QVERIFY2(shown->shown, qPrintable(m_recorder->texts().join(u'\n')));

        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("receipt.pdf"));
        KELMORA_VERIFY_OK(shown->document->writePdf(pdf));
        // The whole list is compared, so a second barcode fails as well as a misread one. Receipt
        // 12 must give exactly "CODE-128:12".
        QCOMPARE(barcodesIn(pdf, folder.path()), QStringList{QStringLiteral("CODE-128:%1").arg(receiptNo)});
        // A picture of the 80 mm receipt, to look at (KELMORA_PICTURES names the folder).
        const QString pictures = qEnvironmentVariable("KELMORA_PICTURES");
        // Restricted to one paper, which a single row uses, so no other row overwrites the
        // picture.
        if (!pictures.isEmpty() && paper == Paper::Roll80)
            QVERIFY(shown->document->pageImage(0, 150).save(pictures + QStringLiteral("/receipt-barcode.png")));
    }
};

KELMORA_TEST_MAIN(ReceiptBarcodeTest)
#include "tst_receiptbarcode.moc"
