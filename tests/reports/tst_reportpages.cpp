/*
 * Lays reports out without the engine or its window and checks that pages don't depend on when or
 * in what order they are asked for. A test inserts its rows, laidOut takes them through reading,
 * selection, completion and layout, and helpers turn the document into one string per page for
 * comparison. The window is tested with a made-up source that records the pages requested. The
 * remaining tests hold the quick text measurements against exact ones, and the page breaks of very
 * long texts against golden files.
 */
#include "connection.h"
#include "demoshop.h"
#include "messagerecorder.h"
#include "receiptcolumns.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportfixture.h"
#include "reportlayout.h"
#include "reportquery.h"
#include "reportwindow.h"
#include "selectionformula.h"
#include "settings.h"
#include "tablecolumns.h"
#include "testdatabase.h"
#include "textmeasure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace ReportFixture;

namespace {
using Style = ReportDocument::Style;

// A report laid out afresh, as the engine lays it out, without its window.
ReportDocument laidOut(const QString& file, const QString& formula)
{
    const Result<ReportDefinition> definition = ReportFiles::read(file);
    const Result<std::optional<SelectionNode>> selection = SelectionFormula::parse(formula);
    Connection connection;
    const Outcome opened = connection.open(AppSettings::connection());
    // Checked together before the first value is used. qFail records the failure without leaving
    // the function, so an empty document is returned and the calling test goes on with that.
    if (!definition.ok() || !selection.ok() || !opened.ok()) {
        QTest::qFail("the report cannot be read", __FILE__, __LINE__);
        return {};
    }
    // An empty formula yields no selection, and the null pointer then asks for the rows without a
    // condition. Otherwise the pointer leads into selection, which outlives the call.
    Result<ReportRows> rows =
        ReportQuery::read(connection, definition.value().query, selection.value() ? &*selection.value() : nullptr);
    // The completion changes the rows in place. If it fails, its error takes the place of the
    // rows, so the one check below covers both the query and the completion.
    if (rows.ok()) {
        if (const Outcome added = ReceiptColumns::add(connection, definition.value().namedColumns(), rows.value()); !added.ok())
            rows = added.error();
    }
    if (!rows.ok()) {
        QTest::qFail(qPrintable(rows.error().description), __FILE__, __LINE__);
        return {};
    }
    // The date is fixed rather than today's, so the page texts, and the hashes of them in the
    // golden files, are the same on any day. The rows are moved because nothing needs them
    // afterwards.
    const Result<ReportDocument> document = ReportLayout::lay(
        definition.value(), std::move(rows.value()), {QStringLiteral("Kelmora DB"), QDate(2026, 12, 24), QString()});
    if (!document.ok()) {
        QTest::qFail(qPrintable(document.error().description), __FILE__, __LINE__);
        return {};
    }
    return document.value();
}

// The texts of the pages, asked for in the order given.
QStringList pagesInOrder(const ReportDocument& document, const std::vector<int>& order)
{
    // Filled by page number, not by the order of asking, so lists made in different orders can be
    // compared directly. A page that order leaves out stays an empty string.
    QStringList pages(document.pageCount());
    for (const int page : order)
        pages[page] = document.pageText(page);
    return pages;
}

// Words of a few letters, each told from the others by its letters, with a
// line break now and then; a word of `longWord` letters every so often.
QString wordsOf(qsizetype size, quint32 seed, qsizetype longWord = 0)
{
    // The seed makes the text the same in each run, which the golden files rely on. Adding,
    // dropping or reordering a draw changes everything after it.
    QRandomGenerator random(seed);
    QString text;
    for (int word = 0; text.size() < size; ++word) {
        // bounded leaves out its upper end, so ordinary words have 2 to 7 letters. With longWord
        // set, the words at index 700, 2200, 3700 and so on get that many letters instead.
        const int letters = longWord > 0 && word % 1500 == 700 ? int(longWord) : random.bounded(2, 8);
        for (int i = 0; i < letters; ++i)
            text += QChar(u'a' + random.bounded(26));
        // Words 399, 799 and so on end in a line break, the others in a blank.
        text += word % 400 == 399 ? u'\n' : u' ';
    }
    // The loop stops at or past the size, so the last word may be cut to make the length exact.
    return text.left(size);
}

// Without a blank there is no place between words to break at, so the layout has to break inside
// the text. One letter is added at a time, so the length comes out exact.
QString lettersOf(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < size)
        text += QChar(u'a' + random.bounded(26));
    return text;
}

// Mixes right-to-left words with numbers in Arabic and in Latin digits, so a line holds runs of
// both directions. The last word may be cut at the size.
QString arabicWordsOf(qsizetype size, quint32 seed)
{
    const QStringList words{"شارع", "المدينة", "بيت", "رقم", "١٢", "حي", "السلام", "قرب", "المسجد", "الكبير", "42"};
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < size)
        text += words[random.bounded(words.size())] + u' ';
    return text.left(size);
}

// What each page holds of a long text, the pages in order: the length of
// its part and the part's first and last words (at most 16 letters of each).
QStringList partsOnPages(const ReportDocument& document, const QString& whole)
{
    QStringList parts;
    // How far into the whole text the pages have come, carried over from page to page.
    qsizetype printed = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        QString part;
        for (const ReportDocument::Item& item : document.page(page).items) {
            // A value counts only if it continues the text exactly where the last part ended;
            // captions at the left edge and other values are passed over. A part that was skipped,
            // repeated or altered stops the matching from there on.
            if (item.kind == ReportDocument::Item::Kind::Text && item.place.left() > 0 && !item.text.isEmpty()
                && QStringView(whole).mid(printed).startsWith(item.text)) {
                part += item.text;
                printed += item.text.size();
            }
        }
        const QStringList words = part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A page without any of the text still gets its entry, "-", so that the index into parts
        // is the page number.
        parts << (words.isEmpty() ? QStringLiteral("-")
                                  : QStringLiteral("%1 %2 %3").arg(part.size()).arg(words.first().left(16),
                                                                                     words.last().right(16)));
    }
    // Adds one entry beyond the number of pages when some of the text is missing, and none
    // otherwise. The golden test picks it up from behind the pages.
    if (printed != whole.size())
        parts << QStringLiteral("%1 of %2 characters printed").arg(printed).arg(whole.size());
    return parts;
}

// A document's pages made by a source that notes which pages were asked for.
class CountingSource : public ReportDocument::PageSource {
public:
    explicit CountingSource(int pages) : m_pages(pages) {}
    int pageCount() const override { return m_pages; }
    ReportDocument::Page page(int index) const override
    {
        // Noted on each request, repeated ones too, in the order they arrive.
        asked.push_back(index);
        ReportDocument::Page page;
        page.items.push_back(ReportDocument::Item{ReportDocument::Item::Kind::Text, QRectF(0, 0, 2000, 200),
                                                  QStringLiteral("Page %1").arg(index + 1)});
        return page;
    }
    // Mutable because page is const. The window test clears it between steps, so each check sees
    // the requests of its own step alone.
    mutable std::vector<int> asked;

private:
    int m_pages;
};
}  // namespace

// A report's pages are counted once and each is laid out when it is looked
// at or printed: every page comes out the same in whatever order it is
// asked for, the window asks only for the pages it shows, and the widths
// that size a table are those of its widest values.
class ReportPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Empties the database before each data row, so a report holds nothing but what its test
    // inserted.
    void init() { TestDatabase::recreate(); }

    void pagesComeOutAlikeInAnyOrder_data();
    void pagesComeOutAlikeInAnyOrder();
    void windowLaysOutOnlyThePagesItShows();
    void widestTextsHoldTheWidestOfAll();
    void plainTextOnOneLineIsAsTallAsTheLine();
    void longTextsAreCutWhereTheyAlwaysWere_data();
    void longTextsAreCutWhereTheyAlwaysWere();
};

void ReportPagesTest::pagesComeOutAlikeInAnyOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("employees over many pages") << "emp.rpt" << "" << "demo";
    QTest::newRow("a name longer than a page") << "emp.rpt" << "" << "long name";
    QTest::newRow("a receipt of an address of 40,000 characters") << "cust.rpt" << "{customer.receipt_no} = 12"
                                                                 << "long address";
}

void ReportPagesTest::pagesComeOutAlikeInAnyOrder()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(QString, fixture);
    // Stays empty for the employee fixtures; the check at the end uses that to tell whether there
    // is an address to follow.
    QString address;
    if (fixture == QLatin1String("demo")) {
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DemoShop({300, 10, 1}).fill(connection));
    } else if (fixture == QLatin1String("long name")) {
        // Sixty ordinary rows before the long name and sixty after it, so the pages show both how
        // the name is entered and how the table goes on after it.
        for (int i = 0; i < 60; ++i)
            insertEmployee(QStringLiteral("Employee %1").arg(i), QStringLiteral("100"), QStringLiteral("5"));
        QString name;
        while (name.size() < 30000)
            name += QStringLiteral("Muhammad Abdullah Khan Niazi %1 ").arg(name.size());
        insertEmployee(name, QStringLiteral("100"), QStringLiteral("5"));
        for (int i = 60; i < 120; ++i)
            insertEmployee(QStringLiteral("Employee %1").arg(i), QStringLiteral("100"), QStringLiteral("5"));
    } else {
        // The growing numbers keep the pieces distinct. The text may run past 40,000 characters,
        // so it is cut when inserted, and the final check expects exactly that many printed.
        while (address.size() < 40000)
            address += QStringLiteral("House %1 Street %2, ").arg(address.size()).arg(address.size() % 97);
        insertOrder(12, QStringLiteral("Ayesha Siddiqui"), {{"address", address.left(40000)}, {"shirt", 2}, {"tot_qty", 2}});
    }

    const ReportDocument forward = laidOut(file, formula);
    const int pages = forward.pageCount();
    QVERIFY2(pages > 12, qPrintable(QString::number(pages)));  // more than the pages a document keeps
    std::vector<int> order(static_cast<std::size_t>(pages));
    std::iota(order.begin(), order.end(), 0);
    const QStringList expected = pagesInOrder(forward, order);
    // Both places of %1 take the page count, so with 15 pages the last one must say "Page 15 of
    // 15".
    QVERIFY(expected.last().contains(QStringLiteral("Page %1 of %1").arg(pages)));

    std::reverse(order.begin(), order.end());
    // Uses a fresh document, so that no page laid out for the forward pass can be handed back from
    // memory.
    QCOMPARE(pagesInOrder(laidOut(file, formula), order), expected);
    // Drawn from the global generator, so each run tries another order.
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    // One document serves both passes below: the first asks for pages in random order, the second
    // for pages that may have been dropped and must be laid out again.
    const ReportDocument shuffled = laidOut(file, formula);
    QCOMPARE(shuffled.pageCount(), pages);
    QCOMPARE(pagesInOrder(shuffled, order), expected);
    // Asked again, each page is still the same.
    QCOMPARE(pagesInOrder(shuffled, order), expected);
    if (!address.isEmpty()) {
        QString printed;
        for (const QString& page : expected) {
            // The value is what follows the first separator on a line. Joined in page order, the
            // values that continue the address must restore it in full.
            for (const QString& line : page.split(u'\n')) {
                const QString value = line.section(QStringLiteral(" | "), 1);
                if (!value.isEmpty() && address.startsWith(printed + value))
                    printed += value;
            }
        }
        QCOMPARE(printed.size(), 40000);
    }
}

void ReportPagesTest::windowLaysOutOnlyThePagesItShows()
{
    MessageRecorder recorder;
    auto source = std::make_shared<CountingSource>(5000);
    ReportDocument document(QStringLiteral("Kelmora DB"), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                                      QMarginsF(15, 15, 15, 15)));
    document.setPageSource(source);
    ReportWindow window(document);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Grabbing renders the window, so the pages it shows have been asked for by the time the
    // requests are read.
    QVERIFY(!window.grab().isNull());
    // Needed beside the next check, because all_of is true for an empty list.
    QVERIFY(!source->asked.empty());
    QVERIFY(std::all_of(source->asked.begin(), source->asked.end(), [](int page) { return page == 0; }));

    source->asked.clear();
    // turnTo counts pages from 1 and the source from 0, so page 2500 is asked for as index 2499.
    window.turnTo(2500);
    QVERIFY(!window.grab().isNull());
    QCOMPARE(window.currentPage(), 2500);
    QVERIFY(!source->asked.empty());
    QVERIFY(std::all_of(source->asked.begin(), source->asked.end(), [](int page) { return page == 2499; }));

    // Printing to a file lays out every page once, in order.
    source->asked.clear();
    QTemporaryDir folder;
    QVERIFY(window.saveAsPdf(folder.filePath(QStringLiteral("pages.pdf"))));
    // Comparing the whole list catches a page left out, asked for twice or taken out of turn.
    std::vector<int> all(5000);
    std::iota(all.begin(), all.end(), 0);
    QCOMPARE(source->asked, all);
}

// The widest found in one pass is the widest measured over every text, in
// any script, among near twins and numbers of one shape.
void ReportPagesTest::widestTextsHoldTheWidestOfAll()
{
    QStringList texts;
    // A fixed seed, so a failure can be repeated with the same texts.
    QRandomGenerator random(7);
    // Picked for what makes widths hard to estimate: kerned pairs, ligatures, a combining accent,
    // a tab and several scripts.
    const QStringList words{"Ali", "AVAVAV", "WWW", "iii", "Ελένη", "Алина", "علی رضا", "प्रिया", "李娜", "fi", "ﬃ",
                            "e\u0301", "Tab\there", "Zoë", "-", "0"};
    for (int i = 0; i < 5000; ++i) {
        QString text;
        // One to four words, followed by a blank two times out of three on average, so some words
        // run together.
        for (int word = random.bounded(1, 5); word > 0; --word)
            text += words[random.bounded(words.size())] + (random.bounded(3) ? QStringLiteral(" ") : QString());
        texts << text;
        // Many numbers share one shape, up to six digits before the point and two after it, so
        // their widths lie very close together.
        texts << QString::number(random.bounded(-99999, 999999)) + QStringLiteral(".") +
                     QString::number(random.bounded(10, 99));
    }
    for (const double scale : {1.0, 0.85}) {
        const TextMeasure measure(Style::Body, scale);
        TableColumns::WidestTexts widest(measure);
        for (const QString& text : texts)
            widest.add(text);
        // Several candidates may come back. Measuring just these exactly must give the same
        // maximum as measuring the 10,000 texts one by one.
        const QStringList found = widest.widest();
        QVERIFY(!found.isEmpty());
        double most = 0;
        for (const QString& text : texts)
            most = std::max(most, measure.exact(text));
        double foundMost = 0;
        for (const QString& text : found)
            foundMost = std::max(foundMost, measure.exact(text));
        QCOMPARE(foundMost, most);
    }
}

// The quick height of a line: a plain text said to fit on one line is as
// tall as the font's line, as it is drawn; a text that wraps is not said
// to fit.
void ReportPagesTest::plainTextOnOneLineIsAsTallAsTheLine()
{
    const QStringList texts{"Ali Khan", "AVAVAVAVAV WAVE", "Ελένη Παπαδοπούλου", "Алина Иванова", "99999999999.99",
                            "12/31/2003", "a longer name that goes on for a while", "Zoë O'Brien-Smith"};
    for (const double scale : {1.0, 0.8}) {
        for (const Style style : {Style::Body, Style::Caption, Style::Strong}) {
            const TextMeasure measure(style, scale);
            const double line = ReportDocument::lineHeight(style, scale);
            for (const QString& text : texts) {
                const double width = measure.exact(text);
                // Rooms on both sides of the exact width, close to it and far off: for a width of
                // 100 they are 50, 97, 99.98, 100.02, 104 and 300.
                for (const double room : {width * 0.5, width * 0.97, width - 0.02, width + 0.02, width * 1.04, width * 3}) {
                    const bool oneLine = measure.fitsOneLine(text, room);
                    const double height = ReportDocument::heightOf(text, style, room, scale);
                    // The test runs one way. fitsOneLine may say no to a text that does fit, but a
                    // yes has to mean a height of exactly one line.
                    if (oneLine)
                        QVERIFY2(qFuzzyCompare(height, line), qPrintable(text));
                    // A yes here would give a wrapping text the height of a single line.
                    if (room < width)
                        QVERIFY2(!oneLine, qPrintable(text));
                }
            }
        }
    }
}

// Each text is fixed by its length and seed, so changing either calls for a new golden file. The
// rows cover breaks between words, breaks inside an unbroken text, a 300-letter word among short
// ones, two long values on one receipt, and narrow paper.
void ReportPagesTest::longTextsAreCutWhereTheyAlwaysWere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("golden");
    QTest::newRow("a name of 50,000 characters in words")
        << "cust.rpt" << wordsOf(50000, 1) << "Street 1" << "long-name-words.txt";
    QTest::newRow("a name of 30,000 letters without a blank")
        << "cust.rpt" << lettersOf(30000, 2) << "Street 2" << "long-name-letters.txt";
    QTest::newRow("a name of words with a word wider than its line now and then")
        << "cust.rpt" << wordsOf(40000, 3, 300) << "Street 3" << "long-name-wide-words.txt";
    QTest::newRow("a name of 20,000 characters and an Arabic address of 20,000")
        << "cust.rpt" << wordsOf(20000, 4) << arabicWordsOf(20000, 5) << "long-arabic-address.txt";
    QTest::newRow("a name of 20,000 characters on an 80 mm roll")
        << "cust-80mm.rpt" << wordsOf(20000, 6) << "Street 6" << "long-name-roll.txt";
}

// A long text's pages (how many, where each breaks it, what each shows) are
// those the receipt has always printed, kept in golden files (written
// afresh into the folder KELMORA_WRITE_GOLDEN names, when it names one).
void ReportPagesTest::longTextsAreCutWhereTheyAlwaysWere()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, golden);
    insertOrder(12, name, {{"address", address}, {"shirt", 2}, {"tot_qty", 2}});
    const ReportDocument document = laidOut(file, QStringLiteral("{customer.receipt_no} = 12"));
    // The page count comes first, followed by one line for each page.
    QStringList pages{QStringLiteral("pages %1").arg(document.pageCount())};
    const QStringList nameParts = partsOnPages(document, name);
    const QStringList addressParts = partsOnPages(document, address);
    for (int page = 0; page < document.pageCount(); ++page) {
        // The hash covers the page's whole text, so a change outside the name and address is
        // noticed too. Its first 16 hex digits are kept.
        const QByteArray hash = QCryptographicHash::hash(document.pageText(page).toUtf8(), QCryptographicHash::Sha1);
        pages << QStringLiteral("page %1 %2 | name %3 | address %4")
                     .arg(page + 1)
                     .arg(QString::fromLatin1(hash.toHex().left(16)), nameParts[page], addressParts[page]);
    }
    // Adds what partsOnPages puts behind the pages when a text wasn't printed in full; normally
    // there is nothing there.
    pages << nameParts.mid(document.pageCount()) << addressParts.mid(document.pageCount());
    const QString folder = qEnvironmentVariable("KELMORA_WRITE_GOLDEN");
    // Writing replaces the golden file of this row in the named folder and returns before anything
    // is compared, so such a run checks no page breaks.
    if (!folder.isEmpty()) {
        QFile written(folder + u'/' + golden);
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write((pages.join(u'\n') + u'\n').toUtf8());
        return;
    }
    QFile expected(QFINDTESTDATA(QStringLiteral("golden/") + golden));
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(golden));
    // Skipping empty parts drops the one left by the line break at the end of the file.
    const QStringList expectedPages = QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Has to pass before the loop, which indexes both lists. The lines are then compared one at a
    // time, so a failure names the first page that differs.
    QCOMPARE(pages.size(), expectedPages.size());
    for (qsizetype line = 0; line < pages.size(); ++line)
        QCOMPARE(pages[line], expectedPages[line]);
}

KELMORA_TEST_MAIN(ReportPagesTest)
#include "tst_reportpages.moc"
