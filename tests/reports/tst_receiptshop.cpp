// The shop's own receipt: report files taken first from the user's own
// folder, which installing never writes, and the shop's name, address,
// phone and last line from the settings on the receipt.

#include "activelabel.h"
#include "errornumbers.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "receiptsettings.h"
#include "reportfile.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;
using Item = ReportDocument::Item;

namespace {
// init and cleanup delete this folder with everything in it, so whatever data folder the
// environment names loses its own report files on each run.
QString userReportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kelmora/reports");
}

// The file comes from ReportFiles::locate, so a copy in the user's folder would be the one read:
// call this before writing such a copy or naming another folder. A file that won't open gives an
// empty string.
QString shippedFile(const QString& name)
{
    QFile file(ReportFiles::locate(name).value());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QString& content)
{
    // init has removed the user's folder, and QFile makes no missing folders, so without this the
    // open below would fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here leaves only this helper, though it marks the test failed; the calling test
    // runs on. The file is closed as the function returns, so the next receipt reads the whole
    // content.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.toUtf8());
}

// Takes exactly four values in the order name, address, phone, footer. An empty name keeps the one
// ShopDetails starts with, which the receipt then prints, while the other three are set even when
// empty.
ShopDetails detailsOf(const QStringList& values)
{
    ShopDetails details;
    if (!values[0].isEmpty())
        details.name = values[0];
    details.address = values[1];
    details.phone = values[2];
    details.receiptFooter = values[3];
    return details;
}
}  // namespace

// Each test starts from a new database holding order 1, changes report files or settings, then
// prints through the real order screen and compares the text of the receipts. Running order
// between tests doesn't matter, because init and cleanup reset the folder, the screen and the
// recorder around every data row.
class ReceiptShopTest : public QObject {
    Q_OBJECT

private:
    // receipt() dereferences this without a check, so it must be set whenever a receipt is
    // printed.
    std::unique_ptr<MessageRecorder> m_recorder;
    // A QPointer turns null when the screen is destroyed by other means, so the deletes in
    // receipt() and cleanup never touch a dead screen.
    QPointer<frmCustomer> m_screen;

    // The receipt of order 1 as the order screen prints it; null when no
    // report window opened (the messages say why, and the recorder is
    // made afresh before the next).
    std::shared_ptr<ShownReport> receipt()
    {
        // Each receipt gets a new screen, so one printed after a change of settings or files owes
        // nothing to the screen before. Tests go on using earlier receipts after this delete, so a
        // ShownReport must not depend on its screen.
        delete m_screen.data();
        m_screen = new frmCustomer([] {});
        if (!m_screen->Load())
            return {};
        // The catcher has to be in place before the click, since the click is what opens the
        // report.
        auto shown = catchReport(*m_recorder);
        QTest::mouseClick(m_screen->findChild<ActiveLabel*>(QStringLiteral("lblReport")), Qt::LeftButton);
        return shown->shown ? shown : nullptr;
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        // Also done in cleanup; repeated here because a run that was broken off may have left
        // files that would be found first.
        QDir(userReportFolder()).removeRecursively();
        m_recorder = std::make_unique<MessageRecorder>();
        // The counts agree, 2 coats and 1 shirt making 3 pieces, and the price 400 is what the
        // receipt shows as "Charges (Rs) | 400.00".
        insertOrder(1, QStringLiteral("Ali"), {{"price", "400"}, {"coat", 2}, {"shirt", 1}, {"tot_qty", 3}});
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
        // cleanup runs even when a check has ended the test early, so a folder named by one test
        // can't reach the next.
        qunsetenv(ReportFiles::FolderVariable);
        QDir(userReportFolder()).removeRecursively();
    }

    void reportFoldersInTheirOrder()
    {
        qunsetenv(ReportFiles::FolderVariable);
        const QStringList folders = ReportFiles::searchFolders();
        // Guards the indexing below.
        QVERIFY(folders.size() >= 3);
        QCOMPARE(folders[0], userReportFolder());
        QVERIFY(folders[0].startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QCOMPARE(folders[1], QCoreApplication::applicationDirPath() + QStringLiteral("/reports"));
        // The folder a test or a shop names is the only one looked in.
        QTemporaryDir chosen;
        qputenv(ReportFiles::FolderVariable, chosen.path().toLocal8Bit());
        QCOMPARE(ReportFiles::searchFolders(), QStringList{chosen.path()});
    }

    void userFolderComesBeforeTheProgramsOwn_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("file");
        QTest::newRow("A5") << int(ReceiptSettings::Paper::A5) << "cust.rpt";
        QTest::newRow("80 mm") << int(ReceiptSettings::Paper::Roll80) << "cust-80mm.rpt";
    }

    void userFolderComesBeforeTheProgramsOwn()
    {
        QFETCH(int, paper);
        QFETCH(QString, file);
        ReceiptSettings settings;
        settings.paper = ReceiptSettings::Paper(paper);
        KELMORA_VERIFY_OK(ReceiptSettings::write(settings));
        // Read before the shop's copy exists, as afterwards the same lookup would find that copy.
        const QString shipped = shippedFile(file);
        // Proves that the replace below has a title to change, and catches the empty string of a
        // failed read.
        QVERIFY(shipped.contains(QLatin1String("\"Customer Receipt\"")));
        const auto programs = receipt();
        QVERIFY(programs);
        QVERIFY(programs->text.contains(QLatin1String("\nCustomer Receipt\n")));

        // The shop's own receipt in its own folder is the one printed.
        const QString own = userReportFolder() + u'/' + file;
        writeFile(own, QString(shipped).replace(QLatin1String("\"Customer Receipt\""), QLatin1String("\"Our Own Receipt\"")));
        const auto shops = receipt();
        QVERIFY2(shops, qPrintable(m_recorder->texts().join(u'\n')));
        QVERIFY(shops->text.contains(QLatin1String("\nOur Own Receipt\n")));
        // With the title put back the two texts must be equal, so the title is all that differs.
        QCOMPARE(QString(shops->text).replace(QLatin1String("Our Own Receipt"), QLatin1String("Customer Receipt")),
                 programs->text);
        // Every other report still comes from beside the program.
        QVERIFY(!QFile::exists(userReportFolder() + QStringLiteral("/emp.rpt")));
        KELMORA_VERIFY_OK(ReportFiles::read(QStringLiteral("emp.rpt")));

        // A file of the shop's that cannot be read is said so, not passed
        // over for the program's.
        writeFile(own, QStringLiteral("kelmora-report 1\npage A3 portrait\n"));
        QVERIFY(!receipt());
        // The recorder has been running since init, so a count of one also shows that the two good
        // receipts raised no message.
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->messages[0].text.startsWith(QString::number(ReportError::FileRefused)),
                 qPrintable(m_recorder->messages[0].text));
        QVERIFY(m_recorder->messages[0].text.contains(file));

        // Without it, the program's own again.
        QVERIFY(QFile::remove(own));
        // Reset first because the assignment alone would build the new recorder while the old one
        // still lived.
        m_recorder.reset();
        m_recorder = std::make_unique<MessageRecorder>();
        const auto again = receipt();
        QVERIFY(again);
        QCOMPARE(again->text, programs->text);
    }

    void shopDetailsOnTheReceipt_data()
    {
        QTest::addColumn<QStringList>("details");  // name, address, phone, footer
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("lastLine");  // empty: none after the charges
        const QString tagline = QStringLiteral("Dry Cleaning, Washing & Pressing\nCustomer Receipt\n");
        QTest::newRow("none set") << QStringList{"", "", "", ""} << "Kelmora Dry Cleaners\n" + tagline << "";
        QTest::newRow("the name") << QStringList{"Sara's Cleaners", "", "", ""} << "Sara's Cleaners\n" + tagline << "";
        // All four set: name, address and phone each take a line above the tagline, and the footer
        // follows the charges.
        QTest::newRow("every detail")
            << QStringList{"Sara's Cleaners", "14 Mall Road, Lahore", "042 3576 0199", "Thank you!"}
            << "Sara's Cleaners\n14 Mall Road, Lahore\n042 3576 0199\n" + tagline << "Thank you!";
        QTest::newRow("the phone and the footer")
            << QStringList{"", "", "042 3576 0199", "Kept for 30 days"}
            << "Kelmora Dry Cleaners\n042 3576 0199\n" + tagline << "Kept for 30 days";
        // Values of spaces alone count as unset, so they must leave no blank lines.
        QTest::newRow("blanks only") << QStringList{"", "   ", " ", "  "} << "Kelmora Dry Cleaners\n" + tagline << "";
        // Details that look like the report's own placeholders must come out unchanged, not be
        // filled in.
        QTest::newRow("braces printed as typed")
            << QStringList{"{page} & {copy}", "{today} {shop_name}", "{covers}", "{receipt_footer}{pages}"}
            << "{page} & {copy}\n{today} {shop_name}\n{covers}\n" + tagline << "{receipt_footer}{pages}";
        QTest::newRow("right to left") << QStringList{QString::fromUtf8("دھوبی گھاٹ"), "", "", ""}
                                       << QString::fromUtf8("دھوبی گھاٹ\n") + tagline << "";
    }

    void shopDetailsOnTheReceipt()
    {
        QFETCH(QStringList, details);
        QFETCH(QString, header);
        QFETCH(QString, lastLine);
        // Printed before any details are stored, as the baseline for the A5 comparison below.
        const auto unset = receipt();
        QVERIFY(unset);
        KELMORA_VERIFY_OK(AppSettings::writeShopDetails(detailsOf(details)));
        for (const ReceiptSettings::Paper paper : {ReceiptSettings::Paper::A5, ReceiptSettings::Paper::Roll80}) {
            ReceiptSettings settings;
            settings.paper = paper;
            KELMORA_VERIFY_OK(ReceiptSettings::write(settings));
            const auto shown = receipt();
            QVERIFY2(shown, qPrintable(m_recorder->texts().join(u'\n')));
            // The header must run straight into the receipt number, so a stray or blank line
            // between them fails.
            QVERIFY2(shown->text.startsWith(header + QStringLiteral("Receipt No. | 1\n")), qPrintable(shown->text));
            const QString charges = QStringLiteral("Charges (Rs) | 400.00\n");
            const QString footer = paper == ReceiptSettings::Paper::A5 ? QStringLiteral("Receipt printed")
                                                                       : QStringLiteral("Printed");
            // For "Kept for 30 days" on A5 this is the charges line, that text, then "Receipt
            // printed"; with no footer the charges line is followed directly by "Receipt printed".
            const QString tail = lastLine.isEmpty() ? charges + footer : charges + lastLine + u'\n' + footer;
            QVERIFY2(shown->text.contains(tail), qPrintable(shown->text));
            if (paper == ReceiptSettings::Paper::A5) {
                // The rest of the receipt is the receipt without details.
                const QString body = shown->text.mid(shown->text.indexOf(QLatin1String("Receipt No.")));
                // The headers differ by design, so both texts are cut at "Receipt No." and the
                // footer line is taken out; an empty footer removes nothing.
                QCOMPARE(QString(body).remove(lastLine.isEmpty() ? QString() : lastLine + u'\n'),
                         unset->text.mid(unset->text.indexOf(QLatin1String("Receipt No."))));
            }
        }
    }

    void receiptWithoutDetailsIsTheReceiptAsItWas()
    {
        // The receipt's file as it was before the shop's details and the
        // copies' mark: its name in the file, no lines for the rest.
        QStringList lines;
        // Lines holding the address, phone or copy placeholder, and those starting with "note",
        // are dropped, and the name placeholder becomes the default name.
        for (const QString& line : shippedFile(QStringLiteral("cust.rpt")).split(u'\n')) {
            if (!line.contains(QLatin1String("{shop_address}")) && !line.contains(QLatin1String("{shop_phone}"))
                && !line.contains(QLatin1String("{copy}")) && !line.startsWith(QLatin1String("note")))
                lines << QString(line).replace(QLatin1String("{shop_name}"), QLatin1String("Kelmora Dry Cleaners"));
        }
        // Has to be printed before the variable is set, since from then on only the temporary
        // folder is searched.
        const auto shipped = receipt();
        QVERIFY(shipped);
        QTemporaryDir before;
        writeFile(before.filePath(QStringLiteral("cust.rpt")), lines.join(u'\n'));
        qputenv(ReportFiles::FolderVariable, before.path().toLocal8Bit());
        const auto asItWas = receipt();
        QVERIFY(asItWas);
        QCOMPARE(shipped->text, asItWas->text);
        // Equal text could hide a moved or restyled item, so layout, place and style are compared
        // too.
        QCOMPARE(shipped->document->pageLayout(), asItWas->document->pageLayout());
        // Equal page counts here, and equal item counts in the loop, keep the shared indexes in
        // range for both documents.
        QCOMPARE(shipped->pages, asItWas->pages);
        for (int page = 0; page < shipped->pages; ++page) {
            const std::vector<Item>& now = shipped->document->pages()[std::size_t(page)].items;
            const std::vector<Item>& then = asItWas->document->pages()[std::size_t(page)].items;
            QCOMPARE(now.size(), then.size());
            for (std::size_t i = 0; i < now.size(); ++i) {
                QCOMPARE(now[i].text, then[i].text);
                QCOMPARE(now[i].place, then[i].place);
                QCOMPARE(now[i].style, then[i].style);
            }
        }
    }
};

KELMORA_TEST_MAIN(ReceiptShopTest)
#include "tst_receiptshop.moc"
