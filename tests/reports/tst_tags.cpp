// The garment tags of an order, laid out on each kind of label: a tag for
// every piece with its n of N, nothing on a tag cut or over its label's
// edge, the notes of its kind, and the barcode read back from the PDF.

#include "connection.h"
#include "daybookschema.h"
#include "garmentcatalogue.h"
#include "garmentnotes.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "reportengine.h"
#include "reportfixture.h"
#include "settings.h"
#include "tagprint.h"
#include "testdatabase.h"

#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;
using Item = ReportDocument::Item;
using Label = TagSettings::Label;

namespace {
// The slack on each edge when a place is held against the printable area, or drawn text against
// its place, so that rounding in the floating-point sums fails no tag. An item 0.4 past the page's
// edge passes, one a whole unit past it fails.
constexpr double Tolerance = 0.5;
constexpr qint64 Receipt = 4096;

// The page is counted from 0 in the code and from 1 in the message, so a failure on index 0 reads
// as page 1.
QString describe(const Item& item, int page)
{
    return QStringLiteral("page %1: \"%2\" at %3,%4 %5x%6")
        .arg(page + 1)
        .arg(item.text)
        .arg(item.place.left())
        .arg(item.place.top())
        .arg(item.place.width())
        .arg(item.place.height());
}
}  // namespace

// Each test sets the label, stores one order under Receipt, and reads the tags back through
// tagsOf, which prints them by way of TagPrint and ReportEngine and returns the caught report. The
// checks then work on that document's pages, items and text. init and cleanup run round every data
// row, so each row has a new database and leaves the default tag settings behind.
class TagsTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init for each row. tagsOf dereferences it, so it can be called only between
    // init and cleanup.
    std::unique_ptr<MessageRecorder> m_recorder;
    Connection m_connection;

    // The tags as the report window shows them.
    std::shared_ptr<ShownReport> tagsOf(qint64 receiptNo)
    {
        const Result<TagPrint> print = TagPrint::of(m_connection, receiptNo);
        // A failure ends the whole test program here: QVERIFY leaves with a plain return, which a
        // function that returns a value cannot use.
        if (!print.ok())
            qFatal("%s", qPrintable(print.error().description));
        // The catching is set up before the engine shows the rows; the tests read the pages and
        // the document from what this returns.
        auto shown = catchReport(*m_recorder);
        ReportEngine engine(print.value().reportFile, QLatin1String(TagPrint::WindowTitle));
        engine.setShop(print.value().shop);
        const Outcome showed = engine.showRows(print.value().rows);
        if (!showed.ok())
            qFatal("%s", qPrintable(showed.error().description));
        return shown;
    }

    // Writes the settings whole, with the defaults in every field but the label. It has to come
    // before TagPrint::of, whose answer depends on the label: with Label::None it refuses to
    // print.
    void setLabel(Label label)
    {
        TagSettings tags;
        tags.label = label;
        KELMORA_VERIFY_OK(TagSettings::write(tags));
    }

private slots:
    void init()
    {
        // Closed first, so that the database is not recreated under a connection still open on the
        // old one.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_recorder.reset();
        m_connection.close();
        // The settings outlive the test that wrote them. Qt Test calls cleanup after a failed or
        // skipped row too, so no row starts with the label of the one before.
        KELMORA_VERIFY_OK(TagSettings::write(TagSettings{}));
    }

    void everyPieceHasOneWholeTag_data()
    {
        QTest::addColumn<Label>("label");
        QTest::newRow("50 x 25 mm labels") << Label::Label50x25;
        QTest::newRow("a 62 mm label roll") << Label::Roll62;
    }

    // 27 kinds, each at a count of its own up to 99, and two other items;
    // a note on some kinds, one of them long.
    void everyPieceHasOneWholeTag()
    {
        QFETCH(Label, label);
        setLabel(label);
        // The delivery is one day after the order, which the tags must mark EXPRESS, and the
        // year-first date must print as 12/21/2026. An other item holds its name and its count
        // with a colon between, so other1 stands for two tags of Carpet (Large).
        QVariantMap order{{"receipt_no", Receipt},
                          {"cust_name", QStringLiteral("Ayesha O'Brien-Qureshi")},
                          {"order_date", "2026-12-20"},
                          {"deliv_date", "2026-12-21"},
                          {"other1", "Carpet (Large):2"},
                          {"other2", "Sofa Cover:1"}};
        QList<std::pair<QString, int>> kinds;
        const auto catalogue = GarmentCatalogue::kinds();
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            // The first kind takes 99, where the formula would give 1. Index 1 gives 38, index 2
            // gives 75 and index 3 gives 111 % 99 + 1 = 13, so a count stays within 1 to 99 and no
            // kind is without a tag.
            const int count = i == 0 ? 99 : int((i * 37) % 99) + 1;
            order.insert(QLatin1String(catalogue[i].column), count);
            kinds.append({GarmentCatalogue::nameOf(catalogue[i]), count});
        }
        // The other items go in after the catalogue's kinds because the page check below walks
        // this list in the order the tags are printed.
        kinds.append({QStringLiteral("Carpet (Large)"), 2});
        kinds.append({QStringLiteral("Sofa Cover"), 1});
        OrderFixture::insertOrder(QString(), order);
        const GarmentNotes::Notes notes{{"shirt", "blue, ink stain on the left cuff"},
                                        {"coat", "a button missing; press lightly, the lining is silk and easily marked"},
                                        {"other1", "fringe loose"}};
        KELMORA_VERIFY_OK(GarmentNotes::store(m_connection, Receipt, notes));

        const auto shown = tagsOf(Receipt);
        QVERIFY(shown->shown);
        int pieces = 0;
        for (const auto& kind : kinds)
            pieces += kind.second;
        // One page a piece, exactly: a tag running over onto a second page would raise the count,
        // a piece left out would lower it.
        QCOMPARE(shown->pages, pieces);

        const ReportDocument& document = *shown->document;
        const QSizeF printable = document.printableSize();
        int page = 0;
        for (const auto& [kind, count] : kinds) {
            // The page runs on from kind to kind, so the n of N counts through the whole order:
            // with 99 pieces of the first kind, the second kind's first tag reads 100 of N.
            for (int n = 0; n < count; ++n, ++page) {
                const QString text = document.pageText(page);
                // The receipt number, and the piece after it on a small label.
                QVERIFY2(text.contains(QStringLiteral("%1 of %2  %3\n").arg(page + 1).arg(pieces).arg(kind)), qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("Receipt | %1").arg(Receipt)), qPrintable(text));
                QVERIFY2(text.contains(QLatin1String("Customer | Ayesha O'Brien-Qureshi")), qPrintable(text));
                QVERIFY2(text.contains(QLatin1String("Delivery | 12/21/2026  EXPRESS")), qPrintable(text));
                int barcodes = 0;
                for (const Item& item : document.page(page).items) {
                    QVERIFY2(item.place.left() > -Tolerance && item.place.top() > -Tolerance
                                 && item.place.right() < printable.width() + Tolerance
                                 && item.place.bottom() < printable.height() + Tolerance,
                             qPrintable(describe(item, page)));
                    if (item.kind == Item::Kind::Barcode) {
                        ++barcodes;
                        QCOMPARE(item.text, QString::number(Receipt));
                    }
                    if (item.kind != Item::Kind::Text)
                        continue;
                    // The text is measured in the item's own font, alignment and wrapping. Text
                    // that wraps to one line more than its place holds gives a taller rectangle
                    // than the place, and the check below fails.
                    const QRectF drawn = QFontMetricsF(ReportDocument::font(item.style, item.scale))
                                             .boundingRect(item.place, int(item.alignment) | item.wrapping, item.text);
                    QVERIFY2(item.place.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(drawn),
                             qPrintable(describe(item, page)));
                }
                QCOMPARE(barcodes, 1);
            }
        }
        // A picture of a tag with a note, to look at (KELMORA_PICTURES names the folder).
        if (const QString pictures = qEnvironmentVariable("KELMORA_PICTURES"); !pictures.isEmpty()) {
            // The sum of the counts before the coat is the index of its first page: with 99 and 38
            // pieces ahead of it, that would be 137.
            int coat = 0;
            for (const auto& kind : kinds) {
                if (kind.first == QLatin1String("Coat"))
                    break;
                coat += kind.second;
            }
            QVERIFY(document.pageImage(coat, 600).save(
                pictures + QStringLiteral("/tag-%1.png").arg(TagSettings::labelText(label))));
        }
        // Each kind's note on each of its tags, and on no other.
        for (int p = 0; p < pieces; ++p) {
            const QString text = document.pageText(p);
            // The spaces before the name and the line break after it keep a longer name that ends
            // or begins with Shirt from matching. Comparing the two answers fails a shirt tag
            // without its note as well as another kind's tag that carries it.
            const bool shirt = text.contains(QLatin1String("  Shirt\n"));
            QCOMPARE(text.contains(QLatin1String("ink stain")), shirt);
        }
    }

    // The longest note a garment keeps stands whole on its one tag, in words
    // or as one word of wide letters.
    void longestNoteStaysOnItsOneTag_data()
    {
        QTest::addColumn<Label>("label");
        QTest::addColumn<QString>("letters");
        // Words can wrap at their spaces; a run of W has none, so it must be broken inside the
        // word, and its wide letters need the most room.
        QTest::newRow("50 x 25 mm, words") << Label::Label50x25 << "a stain ";
        QTest::newRow("50 x 25 mm, wide letters") << Label::Label50x25 << "W";
        QTest::newRow("62 mm, wide letters") << Label::Roll62 << "W";
    }

    void longestNoteStaysOnItsOneTag()
    {
        QFETCH(Label, label);
        QFETCH(QString, letters);
        setLabel(label);
        OrderFixture::insertOrder(QStringLiteral("Ali"), {{"receipt_no", Receipt}, {"shirt", 2}});
        QString note;
        while (note.size() < GarmentNotes::MaxLength)
            note += letters;
        // The last round may overshoot: were MaxLength 60, eight rounds of the eight-letter piece
        // would give 64 letters, cut here to 60. A space left at the end by the cut is trimmed, so
        // that the text looked for ends in a letter.
        note = note.left(GarmentNotes::MaxLength).trimmed();
        KELMORA_VERIFY_OK(GarmentNotes::store(m_connection, Receipt, {{"shirt", note}}));
        const auto shown = tagsOf(Receipt);
        QCOMPARE(shown->pages, 2);
        for (int page = 0; page < 2; ++page) {
            QString printed;
            for (const Item& item : shown->document->page(page).items) {
                // A note may be laid out in several items, so their texts are joined with nothing
                // between before the note is looked for. Text starting at the left edge is left
                // out.
                if (item.kind == Item::Kind::Text && item.place.left() > 0)
                    printed += item.text;
            }
            QVERIFY2(printed.contains(note), qPrintable(shown->document->pageText(page)));
        }
    }

    void tagBarcodeReadsAsTheReceiptNumber()
    {
        // The PDF is turned into pictures and read by outside programs; where one of them is not
        // installed the test is skipped rather than failed.
        for (const char* tool : {"pdftoppm", "zbarimg"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("the PDF tools or the barcode reader are not installed");
        }
        setLabel(Label::Label50x25);
        OrderFixture::insertOrder(QStringLiteral("Ali"), {{"receipt_no", Receipt}, {"shirt", 2}});
        const auto shown = tagsOf(Receipt);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("tags.pdf"));
        KELMORA_VERIFY_OK(shown->document->writePdf(pdf));
        // The order has two tags with the same barcode, and a single entry is expected for both.
        // CODE-128 is the reader's name for the kind of barcode.
        QCOMPARE(barcodesIn(pdf, folder.path()), QStringList{QStringLiteral("CODE-128:%1").arg(Receipt)});
    }

    void tagsAreRefusedWithoutLabelsOrPieces_data()
    {
        QTest::addColumn<Label>("label");
        QTest::addColumn<int>("shirts");
        QTest::addColumn<QString>("said");
        // Each row breaks one condition and meets the other, so the message can come only from the
        // cause the row names.
        QTest::newRow("no labels set") << Label::None << 2 << "This counter prints no tags";
        QTest::newRow("no pieces") << Label::Roll62 << 0 << "counts no pieces";
    }

    void tagsAreRefusedWithoutLabelsOrPieces()
    {
        QFETCH(Label, label);
        QFETCH(int, shirts);
        QFETCH(QString, said);
        setLabel(label);
        OrderFixture::insertOrder(QStringLiteral("Ali"), {{"receipt_no", Receipt}, {"shirt", shirts}});
        // Called directly and not through tagsOf, which would end the program at the refusal this
        // test expects.
        const Result<TagPrint> print = TagPrint::of(m_connection, Receipt);
        QVERIFY(!print.ok());
        QVERIFY2(print.error().description.contains(said), qPrintable(print.error().description));
    }
};

KELMORA_TEST_MAIN(TagsTest)
#include "tst_tags.moc"
