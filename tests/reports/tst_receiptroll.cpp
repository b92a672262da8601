// The receipt on the paper the shop chooses in the settings (an A5 page or
// an 80 mm or 58 mm receipt roll, a page as long as the receipt needs) and
// its copies, checked on the laid-out page: every text inside its place and
// the roll's width, nothing over anything else, the lines adding up.

#include "activelabel.h"
#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "errornumbers.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "receiptrun.h"
#include "receiptsettings.h"
#include "reportfile.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;
using Item = ReportDocument::Item;
using Paper = ReceiptSettings::Paper;

namespace {
constexpr double Tolerance = 0.5;  // units: a twentieth of a point
constexpr double UnitsPerMillimetre = ReportDocument::UnitsPerInch / 25.4;

// Every garment at a count of its own, two other items and an empty one.
constexpr int FullOrder = 7;
// Must stay in step with the order that init inserts: counts 1, 2, 3 and so on for the garments,
// then 2 carpets and 1 sofa cover. With three garments it would be 1 + 2 + 3 + 2 + 1 = 9.
int fullOrderPieces()
{
    int pieces = 0;
    for (int count = 1; count <= int(std::size(GarmentColumns)); ++count)
        pieces += count;
    return pieces + 2 + 1;
}

// Writes the text as given, past ReceiptSettings, so that a test can store spellings and values
// its write would not produce.
void writeSetting(const QString& key, const QString& value)
{
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Brings the value to the file at once, where the program's own reading finds it.
    settings.sync();
}

// Where a text goes as drawn in its place.
QRectF drawnPlace(const Item& item)
{
    // Uses the same font, scale, alignment and wrapping as the item. The rectangle can come out
    // larger than the place, which is how a text that does not fit is found.
    return QFontMetricsF(ReportDocument::font(item.style, item.scale))
        .boundingRect(item.place, int(item.alignment) | item.wrapping, item.text);
}

QString describe(const Item& item)
{
    return QStringLiteral("\"%1\" at %2,%3 %4x%5")
        .arg(item.text)
        .arg(item.place.left())
        .arg(item.place.top())
        .arg(item.place.width())
        .arg(item.place.height());
}

// The garments' and other items' lines of a receipt: name and count (the
// receipt number and the customer, repeated atop a further page, aside).
QList<std::pair<QString, QString>> itemLines(const QString& receipt)
{
    QList<std::pair<QString, QString>> lines;
    bool inItems = false;
    for (const QString& line : receipt.split(u'\n')) {
        if (line.startsWith(QLatin1String("Receipt No. | ")) || line.startsWith(QLatin1String("Customer | ")))
            continue;
        // The heading has two cells like an item, so it is passed over here, also when it is
        // repeated on a further page.
        if (line == QLatin1String("Garments | Pieces")) {
            inItems = true;
            continue;
        }
        // What follows the total (charges, payments) also has a caption and a value, and must not
        // be taken for garments.
        if (line.startsWith(QLatin1String("Total Pieces")))
            break;
        const QStringList cells = line.split(QStringLiteral(" | "));
        // Lines before the heading and lines that are not a name with one value are ignored.
        if (inItems && cells.size() == 2)
            lines.append({cells[0], cells[1]});
    }
    return lines;
}

QString valueOf(const QString& page, const QString& caption)
{
    for (const QString& line : page.split(u'\n')) {
        // Takes the first line with this caption and skips the three characters of " | ": for
        // "Total Pieces | 9" the value starts at 12 + 3 = 15.
        if (line.startsWith(caption + QStringLiteral(" | ")))
            return line.mid(caption.size() + 3);
    }
    // A missing line comes back as a text naming it, so the caller's comparison fails with the
    // reason in view.
    return QStringLiteral("(no %1 line)").arg(caption);
}
}  // namespace

class ReceiptRollTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmCustomer> m_screen;
    Connection m_connection;

    // Writes paper and copies together, so a call without copies also sets them back to one.
    void choose(Paper paper, int copies = 1)
    {
        ReceiptSettings settings;
        settings.paper = paper;
        settings.copies = copies;
        KELMORA_VERIFY_OK(ReceiptSettings::write(settings));
    }

    // The receipt of this order as the order screen prints it; null when
    // no report window opened (the messages say why).
    std::shared_ptr<ShownReport> receiptOf(int receiptNo)
    {
        // The screen is built anew for each receipt, after the caller has written the settings or
        // payments it wants to see used.
        delete m_screen.data();
        m_screen = new frmCustomer([] {});
        if (!m_screen->Load())
            return {};
        m_screen->FilterRecordSet(QStringLiteral("receipt_no = %1").arg(receiptNo));
        // Shared ownership lets a test keep one receipt and compare it with the next, although the
        // screen that printed it has been deleted.
        auto shown = catchReport(*m_recorder);
        QTest::mouseClick(m_screen->findChild<ActiveLabel*>(QStringLiteral("lblReport")), Qt::LeftButton);
        return shown->shown ? shown : nullptr;
    }

    // Texts inside their places as drawn and inside the page's printable
    // area; no two texts' places overlap and no rule runs through a text.
    void verifyNothingOverprinted(const ReportDocument& document)
    {
        const QSizeF printable = document.printableSize();
        // Half a unit beyond each edge is let through, for rounding in the layout.
        const auto inside = [&](const QRectF& place) {
            return place.left() > -Tolerance && place.top() > -Tolerance && place.right() < printable.width() + Tolerance
                   && place.bottom() < printable.height() + Tolerance;
        };
        for (int page = 0; page < document.pageCount(); ++page) {
            // A copy held for the whole turn of the loop, because texts keeps pointers into it.
            const std::vector<Item> items = document.page(page).items;
            std::vector<const Item*> texts;
            for (const Item& item : items) {
                // Goes for rules and barcodes as well as texts; the checks after this one are
                // about texts.
                QVERIFY2(inside(item.place), qPrintable(describe(item)));
                if (item.kind == Item::Kind::Text) {
                    const QRectF drawn = drawnPlace(item);
                    // The place alone could be in order while its text spills over, so the text as
                    // drawn is measured against it too.
                    QVERIFY2(item.place.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(drawn),
                             qPrintable(describe(item) + QStringLiteral(" drawn %1 wide, %2 high")
                                                              .arg(drawn.width())
                                                              .arg(drawn.height())));
                    texts.push_back(&item);
                }
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // Starting after i takes each pair once and never sets a text against itself.
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const QRectF both = texts[i]->place.intersected(texts[j]->place);
                    // Places that merely touch, or share a line side by side, have an intersection
                    // without width or height; an overprint needs more than the tolerance in both
                    // directions.
                    QVERIFY2(both.width() < Tolerance || both.height() < Tolerance,
                             qPrintable(describe(*texts[i]) + QStringLiteral(" over ") + describe(*texts[j])));
                }
            }
            for (const Item& rule : items) {
                if (rule.kind != Item::Kind::Rule)
                    continue;
                for (const Item* text : texts) {
                    // Only heights are compared. For a text from 100 to 140 a rule at 120 runs
                    // through it, while one at 140 lies at its edge and is allowed.
                    const bool through = text->place.top() + Tolerance < rule.place.top()
                                         && rule.place.top() < text->place.bottom() - Tolerance;
                    QVERIFY2(!through, qPrintable(QStringLiteral("a rule through ") + describe(*text)));
                }
            }
        }
    }

private slots:
    void init()
    {
        // The last test's connection is closed before the database under it is replaced.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        m_recorder = std::make_unique<MessageRecorder>();
        // The short receipt: one garment, for the tests in which the length or the contents do not
        // matter.
        insertOrder(1, QStringLiteral("Ali"), {{"price", "400"}, {"coat", 2}, {"tot_qty", 2}});
        // The long receipt, with an address and a name that strain the narrow papers. Other items
        // are written "name:count", and ":0" stands for an empty one that must not be printed.
        QVariantMap full{{"address", "House 14, Street 7, Block C, Gulberg III, Lahore"},
                         {"other1", "Carpet:2"},
                         {"other2", "Sofa Cover (Large):1"},
                         {"other3", ":0"},
                         {"tot_qty", fullOrderPieces()},
                         {"price", "12345.50"}};
        // Garment i gets the count i + 1, so the counts differ from each other and a line paired
        // with the wrong count is noticed.
        for (int i = 0; i < int(std::size(GarmentColumns)); ++i)
            full.insert(QLatin1String(GarmentColumns[i]), i + 1);
        // The apostrophe and the ampersand are there on purpose: one has a meaning in SQL, the
        // other in Qt's label texts, and both must reach the paper unchanged.
        insertOrder(FullOrder, QString::fromUtf8("Ayesha O'Brien-Qureshi & Sons"), full);
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
        m_connection.close();
    }

    void paperPicksTheReceiptFile_data()
    {
        QTest::addColumn<QString>("written");  // empty: no setting
        QTest::addColumn<QString>("file");
        // Without the key the receipt falls back to the A5 file.
        QTest::newRow("no setting") << "" << "cust.rpt";
        QTest::newRow("A5") << "A5" << "cust.rpt";
        QTest::newRow("80mm") << "80mm" << "cust-80mm.rpt";
        QTest::newRow("58mm") << "58mm" << "cust-58mm.rpt";
        // Blanks and letter case in the written paper make no difference.
        QTest::newRow("written with a blank and small letters") << "80 MM" << "cust-80mm.rpt";
        QTest::newRow("a5") << "a5" << "cust.rpt";
    }

    void paperPicksTheReceiptFile()
    {
        QFETCH(QString, written);
        QFETCH(QString, file);
        // The spelling under test goes into the file as it stands; an empty one leaves the key
        // out.
        if (!written.isEmpty())
            writeSetting(QStringLiteral("receipt/paper"), written);
        const auto shown = receiptOf(1);
        QVERIFY2(shown, qPrintable(m_recorder->texts().join(u'\n')));
        const ReportDefinition definition = ReportFiles::read(file).value();
        const QSizeF paper = shown->document->pageLayout().pageSize().size(QPageSize::Millimeter);
        // A roll's length depends on the receipt, so its width is compared; a sheet is known by
        // its size's name.
        if (definition.onRoll())
            QCOMPARE(paper.width(), definition.roll.paperWidth);
        else
            QCOMPARE(shown->document->pageLayout().pageSize().id(), QPageSize::A5);
        QVERIFY(shown->text.contains(QLatin1String("Receipt No. | 1\n")));
        QCOMPARE(shown->title, QLatin1String(ReceiptRun::WindowTitle));
    }

    void unreadableSettingShowsTheErrorBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A piece of the message: depending on the row it is the key, the choices allowed or the
        // value that was found.
        QTest::addColumn<QString>("says");
        QTest::newRow("paper A4") << "receipt/paper" << "A4" << "receipt/paper";
        // The number without its unit is refused and not taken for the 80 mm roll.
        QTest::newRow("paper 80") << "receipt/paper" << "80" << "A5, 80mm or 58mm";
        // One and two are the copies that can be chosen, so three is an error and is not cut down
        // to two.
        QTest::newRow("three copies") << "receipt/copies" << "3" << "receipt/copies";
        QTest::newRow("copies in words") << "receipt/copies" << "two" << "\"two\"";
    }

    void unreadableSettingShowsTheErrorBox()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, says);
        writeSetting(key, value);
        // No receipt may open on a fallback paper: the click must end in a message.
        QVERIFY(!receiptOf(1));
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& box = m_recorder->messages[0];
        // The box begins with the error number on a line of its own, and the description follows.
        QVERIFY2(box.text.startsWith(QString::number(ErrorNumber::InvalidArgument) + QStringLiteral(":\r\n")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(says), qPrintable(box.text));
        QCOMPARE(box.icon, MessageSeam::Icon::Information);
        // The setting is left as the shop wrote it, and once corrected the
        // receipt prints.
        QCOMPARE(QSettings(AppSettings::filePath(), QSettings::IniFormat).value(key).toString(), value);
        // A new recorder starts without the message just checked.
        m_recorder.reset();
        m_recorder = std::make_unique<MessageRecorder>();
        // Sets both keys, so it mends a wrong number of copies as well as a wrong paper.
        choose(Paper::Roll80);
        QVERIFY(receiptOf(1));
    }

    void receiptSettingsReadAsWritten_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("copies");
        // Each paper with one and with two copies, six rows in all.
        for (const Paper paper : {Paper::A5, Paper::Roll80, Paper::Roll58}) {
            for (const int copies : {1, 2})
                QTest::addRow("%s, %d", qPrintable(ReceiptSettings::paperText(paper)), copies) << int(paper) << copies;
        }
    }

    void receiptSettingsReadAsWritten()
    {
        QFETCH(int, paper);
        QFETCH(int, copies);
        // Taken before the write, to show afterwards that the other settings in the file survived
        // it.
        const ConnectionSettings connection = AppSettings::connection();
        ReceiptSettings written;
        written.paper = Paper(paper);
        written.copies = copies;
        KELMORA_VERIFY_OK(ReceiptSettings::write(written));
        const Result<ReceiptSettings> read = ReceiptSettings::read();
        KELMORA_VERIFY_OK(read);
        // Compares the whole settings object, so reading has to give back everything that was
        // written.
        QCOMPARE(read.value(), written);
        // The connection settings beside them are kept.
        QCOMPARE(AppSettings::connection().dataSourceName, connection.dataSourceName);
        QCOMPARE(AppSettings::connection().password, connection.password);
        QVERIFY(receiptOf(1));
    }

    void rollReceiptIsLaidOutInsideTheRoll_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<double>("printWidth");
        // Whether each name fits on one line, which is asked of the 80 mm roll alone; elsewhere
        // long names may wrap.
        QTest::addColumn<bool>("namesOnOneLine");
        // The print width is the paper less its side margins: 8 mm in all on this roll, 10 mm on
        // the 58 mm roll and 30 mm on A5.
        QTest::newRow("80 mm") << int(Paper::Roll80) << 80.0 << 72.0 << true;
        QTest::newRow("58 mm") << int(Paper::Roll58) << 58.0 << 48.0 << false;
        QTest::newRow("A5, as it was") << int(Paper::A5) << 148.0 << 118.0 << false;
    }

    void rollReceiptIsLaidOutInsideTheRoll()
    {
        QFETCH(int, paper);
        QFETCH(double, paperWidth);
        QFETCH(double, printWidth);
        QFETCH(bool, namesOnOneLine);
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        // A payment makes the receipt carry its Paid and Balance lines, so the longest form is the
        // one laid out.
        KELMORA_VERIFY_OK(DayBook(m_connection).takePayment(
            FullOrder, Amount::fromDecimalText(QStringLiteral("1000")).value(), PaymentKind::Advance,
            QDateTime(QDate(2026, 12, 24), QTime(9, 0)), Amount()));
        choose(Paper(paper));
        const auto shown = receiptOf(FullOrder);
        QVERIFY2(shown, qPrintable(m_recorder->texts().join(u'\n')));
        const ReportDocument& receipt = *shown->document;

        // The paper, and on a roll one page as long as the receipt.
        const QPageLayout& page = receipt.pageLayout();
        QCOMPARE(page.pageSize().size(QPageSize::Millimeter).width(), paperWidth);
        QCOMPARE(page.orientation(), QPageLayout::Portrait);
        QCOMPARE(page.paintRect(QPageLayout::Millimeter).width(), printWidth);
        // The full order does not fit on one A5 page, whereas a roll grows with the receipt and
        // keeps to one.
        QCOMPARE(receipt.pageCount(), paper == int(Paper::A5) ? 2 : 1);
        verifyNothingOverprinted(receipt);

        // Every garment and other item with its count, adding up to the
        // total pieces; then the charges, what was paid and what is left.
        const QString text = receipt.text();
        const QList<std::pair<QString, QString>> lines = itemLines(text);
        // Every garment, the carpet and the sofa cover; the empty third item has no line.
        QCOMPARE(lines.size(), int(std::size(GarmentColumns)) + 2);
        int pieces = 0;
        for (const auto& [name, count] : lines)
            pieces += count.toInt();
        // Adds up the printed counts and not the order's, so a dropped or doubled line shows even
        // if the printed total is right.
        QCOMPARE(pieces, fullOrderPieces());
        QCOMPARE(valueOf(text, QStringLiteral("Total Pieces")), QString::number(fullOrderPieces()));
        QVERIFY(lines.contains(std::pair{QStringLiteral("Sofa Cover (Large)"), QStringLiteral("1")}));
        QCOMPARE(valueOf(text, QStringLiteral("Charges (Rs)")), QStringLiteral("12345.50"));
        QCOMPARE(valueOf(text, QStringLiteral("Paid (Rs)")), QStringLiteral("1000.00"));
        // 12345.50 - 1000 = 11345.50.
        QCOMPARE(valueOf(text, QStringLiteral("Balance (Rs)")), QStringLiteral("11345.50"));
        QVERIFY(text.contains(QString::fromUtf8("Ayesha O'Brien-Qureshi & Sons")));

        // The counts stand in one column, right-aligned at the line's end;
        // on 80 mm every name takes one line.
        std::vector<Item> items;
        for (int page = 0; page < receipt.pageCount(); ++page) {
            // Held in a variable so that begin and end belong to the same list of items.
            const ReportDocument::Page laid = receipt.page(page);
            items.insert(items.end(), laid.items.begin(), laid.items.end());
        }
        // Below zero means that no count has been met; the first one sets the right edge the
        // others must share.
        double countsRight = -1;
        for (const auto& [name, count] : lines) {
            const auto nameItem = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.text == name; });
            QVERIFY(nameItem != items.end());
            const auto countItem = std::find_if(items.begin(), items.end(), [&](const Item& item) {
                // The text alone would not do, as the same number can stand on several lines (the
                // carpet's 2 is also a garment's). The count wanted is level with the name and to
                // its right.
                return item.text == count && qAbs(item.place.top() - nameItem->place.top()) < Tolerance
                       && item.place.left() > nameItem->place.left();
            });
            QVERIFY2(countItem != items.end(), qPrintable(name));
            QVERIFY(countItem->alignment & Qt::AlignRight);
            if (countsRight < 0)
                countsRight = countItem->place.right();
            QCOMPARE(countItem->place.right(), countsRight);
            if (namesOnOneLine)
                QVERIFY2(drawnPlace(*nameItem).height() <= ReportDocument::lineHeight(nameItem->style) + Tolerance,
                         qPrintable(name));
        }

        // The checks from here on are about a page cut to the receipt's length, which a sheet does
        // not have.
        if (paper == int(Paper::A5)) {
            QCOMPARE(page.pageSize().id(), QPageSize::A5);
            return;
        }
        // The footer right below the receipt's last line: the page is no
        // longer than the receipt needs (whole millimetres, rounded up).
        const auto footerRule = std::max_element(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Anything but a rule counts as -1, so the largest top belongs to the lowest rule on
            // the page, the one that opens the footer.
            return (a.kind == Item::Kind::Rule ? a.place.top() : -1) < (b.kind == Item::Kind::Rule ? b.place.top() : -1);
        });
        // The barcode is the receipt's last line.
        double lastLine = 0;
        for (const Item& item : items) {
            // Finds the lowest edge among the items above the footer, leaving out rules so that a
            // line drawn there does not pass for content.
            if (item.kind != Item::Kind::Rule && item.place.bottom() < footerRule->place.top())
                lastLine = std::max(lastLine, item.place.bottom());
        }
        const double below = footerRule->place.top() - lastLine;
        // Above zero, the footer is clear of the receipt; below 5 mm, no empty stretch of paper
        // lies between them.
        QVERIFY2(below > 0 && below < 5 * UnitsPerMillimetre, qPrintable(QString::number(below)));
        QVERIFY(items.back().place.bottom() <= receipt.printableSize().height() + Tolerance);
        // The last item ends at the bottom of the printable area. Together with the line above,
        // this allows neither paper left over nor an item cut off.
        QVERIFY(receipt.printableSize().height() - items.back().place.bottom() < Tolerance);

        // The PDF's page is the roll's piece too.
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("receipt.pdf"));
        KELMORA_VERIFY_OK(receipt.writePdf(pdf));
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A PDF states its page size in points in the MediaBox entry. Latin-1 turns each byte into
        // one character, so the binary parts of the file do not disturb the search.
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(written.readAll()));
        QVERIFY(box.hasMatch());
        const double pointsPerMillimetre = 72 / 25.4;
        // 80 mm should come out as about 226.8 points and 58 mm as 164.4, within one point.
        QVERIFY2(qAbs(box.captured(1).toDouble() - paperWidth * pointsPerMillimetre) < 1, qPrintable(box.captured(0)));
        QVERIFY2(qAbs(box.captured(2).toDouble() - page.fullRect(QPageLayout::Millimeter).height() * pointsPerMillimetre) < 1,
                 qPrintable(box.captured(0)));

        // A short receipt takes a shorter piece of the roll.
        const auto shorter = receiptOf(1);
        QVERIFY(shorter);
        // The long receipt is still held by shown, so its page can be measured after receiptOf(1)
        // has replaced the screen.
        const double fullLength = page.fullRect(QPageLayout::Millimeter).height();
        const double shortLength = shorter->document->pageLayout().fullRect(QPageLayout::Millimeter).height();
        // One garment against all of them must save at least 50 mm, so a fixed page length would
        // fail here.
        QVERIFY2(shortLength < fullLength - 50, qPrintable(QStringLiteral("%1 and %2").arg(shortLength).arg(fullLength)));
        QCOMPARE(shorter->document->pageLayout().pageSize().size(QPageSize::Millimeter).width(), paperWidth);
        verifyNothingOverprinted(*shorter->document);
    }

    // Six-digit counts and charges of twelve digits and four decimals on
    // every paper: each number whole inside its place, and every word of the
    // PDF as drawn (pdftotext's boxes) inside the paper.
    void numbersStayOnThePaper_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("58 mm") << int(Paper::Roll58);
        QTest::newRow("80 mm") << int(Paper::Roll80);
        QTest::newRow("A5") << int(Paper::A5);
    }

    void numbersStayOnThePaper()
    {
        QFETCH(int, paper);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The words' positions come from this tool, so without it the test is skipped before
        // anything is printed.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed.");
        // The total is 3 * 999999 = 2999997. It does not contain "999999" itself, so the count of
        // three further down is that of the item lines.
        insertOrder(50001, QStringLiteral("Ali"),
                    {{"shirt", 999999}, {"coat", 999999}, {"other1", "Rugs:999999"}, {"tot_qty", 2999997},
                     {"price", "123456789.1234"}});
        choose(Paper(paper));
        const auto shown = receiptOf(50001);
        QVERIFY2(shown, qPrintable(m_recorder->texts().join(u'\n')));
        const ReportDocument& receipt = *shown->document;
        verifyNothingOverprinted(receipt);
        const QString text = receipt.text();
        QCOMPARE(text.count(QLatin1String("999999")), 3);
        QVERIFY2(text.contains(QLatin1String("123456789.1234")), qPrintable(text));

        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("receipt.pdf"));
        KELMORA_VERIFY_OK(receipt.writePdf(pdf));
        QProcess boxes;
        // With -bbox the tool writes each word with its box as HTML, and "-" sends that to
        // standard output, where it is read below.
        boxes.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(boxes.waitForFinished(60000));
        const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
        const QRegularExpressionMatch pageWidth =
            QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(html);
        QVERIFY2(pageWidth.hasMatch(), qPrintable(html.left(500)));
        const double width = pageWidth.captured(1).toDouble();
        // Captures the left edge, the right edge and the word. The minus sign is allowed in the
        // numbers so that a word starting off the paper's left edge is matched and then fails the
        // check.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([-0-9.]+)\" yMax=\"[-0-9.]+\">([^<]*)</word>"));
        QStringList numbers;
        for (const QRegularExpressionMatch& found : word.globalMatch(html)) {
            const double left = found.captured(1).toDouble();
            const double right = found.captured(2).toDouble();
            // Both edges are tested for every word on the receipt, not just for the long numbers.
            QVERIFY2(left >= 0 && right <= width,
                     qPrintable(QStringLiteral("%1 from %2 to %3 on a page %4 wide").arg(found.captured(3)).arg(left).arg(right).arg(width)));
            // A number broken over two lines would come out as two shorter words and not be
            // collected.
            if (found.captured(3) == QLatin1String("999999") || found.captured(3) == QLatin1String("123456789.1234"))
                numbers << found.captured(3);
        }
        // The three counts and the charges, each found whole.
        QCOMPARE(numbers.size(), 4);
    }

    // A receipt over two pages repeats the table's heading where its items
    // go on, and its totals stand under the items' counts.
    void headingOnEveryPageAndTotalsUnderTheCounts()
    {
        choose(Paper::A5);
        // The order with every garment is used because it is long enough to run on to a second
        // page.
        const auto shown = receiptOf(FullOrder);
        QVERIFY2(shown, qPrintable(m_recorder->texts().join(u'\n')));
        const ReportDocument& receipt = *shown->document;
        QCOMPARE(receipt.pageCount(), 2);
        verifyNothingOverprinted(receipt);
        for (int page = 0; page < receipt.pageCount(); ++page) {
            const QStringList lines = receipt.pageText(page).split(u'\n');
            const qsizetype heading = lines.indexOf(QStringLiteral("Garments | Pieces"));
            QVERIFY2(heading >= 0, qPrintable(receipt.pageText(page)));
            // The heading is above the page's first item.
            const QList<std::pair<QString, QString>> items = itemLines(receipt.pageText(page));
            QVERIFY(!items.isEmpty());
            // The item's line is put together again as "name | count" to find it among the page's
            // lines.
            QVERIFY(lines.indexOf(items.first().first + QStringLiteral(" | ") + items.first().second) > heading);
        }
        // The whole receipt's items still add up, the heading counted once.
        QCOMPARE(itemLines(receipt.text()).size(), int(std::size(GarmentColumns)) + 2);

        // The iterators that itemNamed returns point into this list, so it has to outlive them.
        const std::vector<Item> last = receipt.page(receipt.pageCount() - 1).items;
        const auto itemNamed = [&](const QString& text) {
            return std::find_if(last.begin(), last.end(), [&](const Item& item) { return item.text == text; });
        };
        // The heading repeated on the last page gives the right edge of the counts' column there.
        const auto pieces = itemNamed(QStringLiteral("Pieces"));
        QVERIFY(pieces != last.end());
        // Total pieces and charges must end at the same right edge as that heading, although they
        // stand outside the item table.
        for (const QString& total : {QString::number(fullOrderPieces()), QStringLiteral("12345.50")}) {
            const auto value = itemNamed(total);
            QVERIFY2(value != last.end(), qPrintable(total));
            QVERIFY(value->alignment & Qt::AlignRight);
            QCOMPARE(value->place.right(), pieces->place.right());
        }
    }

    void copiesForTheCustomerAndTheShop_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("A5") << int(Paper::A5);
        QTest::newRow("80 mm") << int(Paper::Roll80);
        QTest::newRow("58 mm") << int(Paper::Roll58);
    }

    void copiesForTheCustomerAndTheShop()
    {
        QFETCH(int, paper);
        choose(Paper(paper), 1);
        // The receipt of one copy is the measure for everything checked on two.
        const auto one = receiptOf(FullOrder);
        QVERIFY(one);
        // A single receipt carries no mark saying whose copy it is.
        QVERIFY(!one->text.contains(QLatin1String("copy")));

        // The customer's copy, then the shop's, each on pages of its own
        // (an A5 receipt of every garment takes two).
        choose(Paper(paper), 2);
        const auto two = receiptOf(FullOrder);
        QVERIFY(two);
        // Two pages become four on A5, and one becomes two on a roll.
        QCOMPARE(two->pages, 2 * one->pages);
        QStringList customers;
        QStringList shops;
        for (int page = 0; page < one->pages; ++page) {
            customers << two->document->pageText(page);
            // The shop's pages follow all of the customer's: when one copy has 2 pages, they are
            // pages 2 and 3, counted from 0.
            shops << two->document->pageText(one->pages + page);
            QVERIFY2(customers.back().contains(QLatin1String("Customer Receipt\nCustomer copy\n")),
                     qPrintable(customers.back()));
            QVERIFY2(shops.back().contains(QLatin1String("Customer Receipt\nShop copy\n")), qPrintable(shops.back()));
        }
        // With the mark exchanged the two copies must be the same text; the form feed keeps the
        // page breaks in the comparison.
        QCOMPARE(customers.join(u'\f').replace(QLatin1String("Customer copy"), QLatin1String("Shop copy")),
                 shops.join(u'\f'));
        // Also holds on A5, where lines may move to the other page but none may be lost or
        // changed.
        QCOMPARE(itemLines(customers.join(u'\n')), itemLines(one->text));
        // Apart from the mark, a copy on a roll is the receipt of one copy
        // (on a page, the mark's line may move a line onto the next page).
        if (paper != int(Paper::A5))
            QCOMPARE(customers.join(u'\f').remove(QLatin1String("Customer copy\n")), one->text);
        QCOMPARE(two->document->pageLayout().pageSize().size(QPageSize::Millimeter).width(),
                 one->document->pageLayout().pageSize().size(QPageSize::Millimeter).width());
        verifyNothingOverprinted(*two->document);
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void rollPagesInReportFiles_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<double>("paperWidth");  // 0: a sheet
        QTest::addColumn<QString>("problem");    // empty: read
        QTest::newRow("an 80 mm roll") << "page roll80" << 80.0 << "";
        QTest::newRow("a 58 mm roll, any letter case") << "page ROLL58" << 58.0 << "";
        // The later page line wins and leaves nothing of the roll behind, so the width must be
        // back at 0.
        QTest::newRow("a sheet after a roll") << "page roll80\npage A5 portrait" << 0.0 << "";
        // A roll has no orientation, so the extra word is an error and is not ignored.
        QTest::newRow("a turned roll") << "page roll80 landscape" << 0.0 << "receipt roll, roll80 or roll58";
        QTest::newRow("another roll") << "page roll76" << 0.0 << "roll80 or roll58";
        QTest::newRow("a sheet without its orientation") << "page A5" << 0.0 << "portrait or landscape";
        QTest::newRow("captions") << "captions 38 78" << 0.0 << "";
        // 95 lies outside the range the message names, while 50 would have been accepted.
        QTest::newRow("captions too wide") << "captions 95 50" << 0.0 << "from 10 to 90";
        QTest::newRow("captions not numbers") << "captions wide narrow" << 0.0 << "from 10 to 90";
        QTest::newRow("one caption share") << "captions 40" << 0.0 << "takes 2 to 2 values";
        QTest::newRow("a note") << "note \"Thank you\"" << 0.0 << "";
        QTest::newRow("a note without its text") << "note" << 0.0 << "takes 1 to 1 values";
    }

    void rollPagesInReportFiles()
    {
        QFETCH(QString, lines);
        QFETCH(double, paperWidth);
        QFETCH(QString, problem);
        // The row's lines go in among those of an otherwise complete definition, so a problem
        // reported comes from them.
        const Result<ReportDefinition> read = ReportFiles::parse(
            QStringLiteral("kelmora-report 1\nquery \"select * from customer\"\nlayout form\n%1\nvalue \"A\" a whole\n")
                .arg(lines),
            QStringLiteral("test.rpt"));
        if (!problem.isEmpty()) {
            QVERIFY(!read.ok());
            QVERIFY2(read.error().description.contains(problem), qPrintable(read.error().description));
            return;
        }
        KELMORA_VERIFY_OK(read);
        // A width of 0 in the row means the definition must not count as a roll.
        QCOMPARE(read.value().onRoll(), paperWidth > 0);
        QCOMPARE(read.value().roll.paperWidth, paperWidth);
    }

    void shippedRollReceiptsMatchTheA5Receipt()
    {
        // The same lines in the same order on each paper: only the page,
        // the captions' shares and the footer differ.
        const ReportDefinition page = ReportFiles::read(QStringLiteral("cust.rpt")).value();
        for (const char* file : {"cust-80mm.rpt", "cust-58mm.rpt"}) {
            const Result<ReportDefinition> roll = ReportFiles::read(QLatin1String(file));
            KELMORA_VERIFY_OK(roll);
            QVERIFY(roll.value().onRoll());
            // The same query gives the receipts the same data, whichever file the paper picks.
            QCOMPARE(roll.value().query, page.query);
            QCOMPARE(roll.value().name, page.name);
            // Must come before the loop, which uses the sheet's line numbers on the roll's lines;
            // a difference in length ends the test here.
            QCOMPARE(roll.value().lines.size(), page.lines.size());
            for (std::size_t i = 0; i < page.lines.size(); ++i) {
                QCOMPARE(roll.value().lines[i].kind, page.lines[i].kind);
                QCOMPARE(roll.value().lines[i].caption, page.lines[i].caption);
                QCOMPARE(roll.value().lines[i].value.columns, page.lines[i].value.columns);
                QCOMPARE(roll.value().lines[i].optional, page.lines[i].optional);
            }
            QCOMPARE(roll.value().header.size(), page.header.size());
        }
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(ReceiptRollTest)
#include "tst_receiptroll.moc"
