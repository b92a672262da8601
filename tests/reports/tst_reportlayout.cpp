/*
 * Prints receipts, employee lists and expenditure lists from a freshly made test database and
 * checks the pages that come out. A test inserts its rows first and then calls run, which drives
 * the engine through connection, formula and action and hands back the report caught through the
 * message recorder. Geometry is judged on the document's text items, while captions, amounts and
 * sums are read from the plain text, where " | " parts the cells, a line feed the lines and a form
 * feed the pages. The recorder made in init has to exist before run is called.
 */
#include "connection.h"
#include "connectiontext.h"
#include "demoshop.h"
#include "messagerecorder.h"
#include "receiptcolumns.h"
#include "reportengine.h"
#include "reportfile.h"
#include "reportfixture.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportFixture;

namespace {
using Item = ReportDocument::Item;

// A report file of our own beside the shipped ones.
struct ReportFolder {
    // Holds the report files for one test. The destructor's body runs before this member is
    // destroyed, so the variable is unset before the directory is removed.
    QTemporaryDir folder;

    ReportFolder()
    {
        for (const char* name : {"cust.rpt", "emp.rpt", "expend.rpt"})
            QFile::copy(ReportFiles::locate(QLatin1String(name)).value(), folder.filePath(QLatin1String(name)));
        // The replacement ends with the text it replaces, so the Date column stays and Phone lands
        // just before it. Text that isn't found leaves the content as it was, so the search must
        // match the spelling in emp.rpt, two spaces included.
        const QString employees = read(QStringLiteral("emp.rpt"));
        // The employee report with one more column.
        write(QStringLiteral("wideemp.rpt"),
              QString(employees).replace(QLatin1String("column  \"Date\""),
                                         QLatin1String("column  \"Phone\"  phone  text  10\ncolumn  \"Date\"")));
        // A total in the first column, under the total's caption.
        write(QStringLiteral("firsttotal.rpt"), QStringLiteral("kelmora-report 1\nquery \"select * from emp\"\n"
                                                               "page A4 portrait\nlayout table\n"
                                                               "column \"Salary (Rs)\" salary money 10 total\n"
                                                               "column \"Name\" emp_name text 24\n"
                                                               "column \"Date\" date date 11\n"
                                                               "total \"Total ({count:entry:entries})\"\n"));
        // Set last, when the three copies and the two written files are in place.
        qputenv(ReportFiles::FolderVariable, folder.path().toLocal8Bit());
    }
    ~ReportFolder() { qunsetenv(ReportFiles::FolderVariable); }

    QString read(const QString& name) const
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    // The QFile closes at the end of the function, which flushes the content to disk before a
    // report is run from it.
    void write(const QString& name, const QString& content) const
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content.toUtf8());
    }
};

// Gives the tests known figures: the expected captions count on 720 employee entries, and receipt
// 301 is free because there are 300 orders. Changing the number of orders means revisiting both.
void fillDemoShop()
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    DemoShop::Options options;
    options.orders = 300;
    KELMORA_VERIFY_OK(DemoShop(options).fill(connection));
}

// The width the text takes when drawn on one line in the item's own style and scale. It ignores
// the item's place, so the caller can tell a text that had to wrap from one that fitted.
double advanceOf(const Item& item)
{
    return QFontMetricsF(ReportDocument::font(item.style, item.scale)).horizontalAdvance(item.text);
}

// Every text inside the printable area and in a place of its own; with
// oneLine, each on one line of its place.
void verifyLaidOut(const ReportDocument& document, bool oneLine)
{
    // Slack for rounding. It is a length when edges, heights and widths are compared, but an area
    // when overlaps are: a strip 200 wide and 0.002 high has an area of 0.4 and passes.
    constexpr double Tolerance = 0.5;
    const QRectF printable(QPointF(0, 0), document.printableSize());
    for (int page = 0; page < document.pageCount(); ++page) {
        std::vector<const Item*> texts;
        // A copy that lives through the whole turn of the loop, because texts holds pointers into
        // its items.
        const ReportDocument::Page laidOut = document.page(page);
        for (const Item& item : laidOut.items) {
            if (item.kind == Item::Kind::Text)
                texts.push_back(&item);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Item& item = *texts[i];
            const QString where = QStringLiteral("page %1, \"%2\"").arg(page + 1).arg(item.text.left(60));
            QVERIFY2(printable.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(item.place), qPrintable(where));
            // Lays the text out again in the width of its place with practically unlimited height,
            // using the item's own alignment and wrapping. The height that comes back is what the
            // text really needs, so a place that is too low shows up as a cut text.
            const QRectF needed = QFontMetricsF(ReportDocument::font(item.style, item.scale))
                                      .boundingRect(QRectF(item.place.topLeft(), QSizeF(item.place.width(), 1e9)),
                                                    int(item.alignment) | item.wrapping, item.text);
            QVERIFY2(needed.height() <= item.place.height() + Tolerance, qPrintable(where + QStringLiteral(" is cut")));
            // The height check alone would accept a text that wrapped into a place made tall
            // enough for it. Comparing the full advance with the width catches that, and it also
            // catches a single-line text running out at the side.
            if (oneLine || item.wrapping == Qt::TextSingleLine)
                QVERIFY2(advanceOf(item) <= item.place.width() + Tolerance,
                         qPrintable(where + QStringLiteral(" wraps: %1 in %2").arg(advanceOf(item)).arg(item.place.width())));
            // Starting after i compares each pair once and never an item with itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                // Places that don't meet give an empty rectangle, whose area is 0.
                const QRectF common = item.place.intersected(texts[j]->place);
                QVERIFY2(common.width() * common.height() <= Tolerance,
                         qPrintable(where + QStringLiteral(" overlaps \"%1\"").arg(texts[j]->text.left(60))));
            }
        }
    }
}

// The cells of the table lines whose first cell is an employee's number.
QList<QStringList> employeeLines(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QList<QStringList> lines;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        // Headings and totals are left out because their first cell isn't purely digits: "Total (2
        // entries) | 912.50" is dropped, a line starting with "1 | " is kept. A number standing
        // alone on its line is dropped too, since it has no second cell.
        if (cells.size() > 1 && number.match(cells[0]).hasMatch())
            lines << cells;
    }
    return lines;
}

// Returns the first line that matches, or a null string when there is none, so a comparison with
// the expected line then fails and shows what is missing.
QString lineStarting(const QString& text, const QString& start)
{
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(start))
            return line;
    }
    return {};
}
}  // namespace

// How reports lay out real figures: nothing split, nothing over anything,
// money in one format per column, and a receipt that adds up.
class ReportLayoutTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each data row and released after it, so nothing recorded for one row reaches
    // the next.
    std::unique_ptr<MessageRecorder> m_recorder;

    // Runs one report from start to finish. The engine is local and ends with this function, while
    // the caught report lives on through the shared pointer. This function returns a value, so the
    // QVERIFY macros, which contain a plain return, can't be used in it.
    std::shared_ptr<ShownReport> run(const QString& file, const QString& formula)
    {
        ReportEngine engine(file, QStringLiteral("Kelmora DB"));
        // Attached whatever the file is, so employee and expenditure reports pass through the same
        // completion as receipts.
        engine.setRowsCompletion(&ReceiptColumns::add);
        // Has to come before the action, so that the catcher is waiting when the report is shown.
        auto shown = catchReport(*m_recorder);
        // A braced list is evaluated from left to right, so connection and formula are set before
        // the action starts the report. The three calls are made even if an earlier one fails, and
        // the loop below reports each failure.
        const Outcome steps[] = {engine.setConnect(ConnectionText::reportText(AppSettings::connection())),
                                 engine.setSelectionFormula(formula), engine.setAction(1)};
        for (const Outcome& step : steps) {
            if (!step.ok())
                QTest::qFail(qPrintable(step.error().description), __FILE__, __LINE__);
        }
        return shown;
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup() { m_recorder.reset(); }

    void demoShopReportsNeitherSplitNorOverprint_data();
    void demoShopReportsNeitherSplitNorOverprint();
    void totalCountsEntries_data();
    void totalCountsEntries();
    void moneyColumnHasOneFormat_data();
    void moneyColumnHasOneFormat();
    void receiptLinesAddUpToTotalPieces_data();
    void receiptLinesAddUpToTotalPieces();
    void longReceiptRepeatsItsNumberAndCustomer_data();
    void longReceiptRepeatsItsNumberAndCustomer();
};

// An empty huge inserts no extra row, and an empty totalLine skips the check of the totals. Where
// the caption ends in " | " it must have a cell of its own with more cells after it; in
// firsttotal.rpt the first column carries a total itself, so only the caption's text is looked
// for. The extra employee turns 720 entries into 721.
void ReportLayoutTest::demoShopReportsNeitherSplitNorOverprint_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("huge");  // a table given one row of 1e11 amounts
    QTest::addColumn<QString>("totalLine");
    QTest::newRow("employees") << "emp.rpt" << "" << "" << "Total (720 entries) | ";
    QTest::newRow("expenditures") << "expend.rpt" << "" << "" << "Grand Total";
    QTest::newRow("receipts") << "cust.rpt" << "{customer.receipt_no} <= 30" << "" << "";
    QTest::newRow("employees with one more column") << "wideemp.rpt" << "" << "" << "Total (720 entries) | ";
    QTest::newRow("a total in the first column") << "firsttotal.rpt" << "" << "" << "Total (720 entries)";
    QTest::newRow("employees with a salary of 1e11") << "emp.rpt" << "" << "emp" << "Total (721 entries) | ";
    QTest::newRow("expenditures of 1e11") << "expend.rpt" << "" << "monthly_expend" << "Grand Total";
    QTest::newRow("a receipt of 1e11") << "cust.rpt" << "{customer.receipt_no} = 301" << "customer" << "";
}

void ReportLayoutTest::demoShopReportsNeitherSplitNorOverprint()
{
    QFETCH(QString, file);
    QFETCH(QString, formula);
    QFETCH(QString, huge);
    QFETCH(QString, totalLine);
    // Stays alive until the end of the test, because wideemp.rpt and firsttotal.rpt exist only in
    // this folder.
    ReportFolder folder;
    fillDemoShop();
    // The amount 100015309242.75 appears in each of the three branches, since the last check looks
    // for it in the printed text. A value that was shortened or rounded to make it fit would fail
    // there.
    if (huge == QLatin1String("emp")) {
        insertEmployee(QStringLiteral("Muhammad Abdullah Khan Niazi"), QStringLiteral("100015309242.75"),
                       QStringLiteral("99999999999.99"), QStringLiteral("2015-01-31"));
    } else if (huge == QLatin1String("monthly_expend")) {
        // The total is ten times the amount put into the single columns: 10 x 100015309242.75 =
        // 1000153092427.5.
        QVariantMap values{{"date", "2015-01-31"}, {"tot_monthly_expend", "1000153092427.5"}};
        for (const char* column : AmountColumns)
            values.insert(QLatin1String(column), QStringLiteral("100015309242.75"));
        TestDatabase::insert(QStringLiteral("monthly_expend"), values);
    } else if (huge == QLatin1String("customer")) {
        // Receipt 301 comes after the 300 of the demo shop. The quantity is the largest a signed
        // 32-bit integer holds, and the total equals the one garment's count so that the receipt
        // still adds up.
        insertOrder(301, QStringLiteral("Muhammad Abdullah Khan Niazi"),
                    {{"shirt", 2147483647}, {"tot_qty", 2147483647}, {"price", "100015309242.75"}});
    }
    const auto shown = run(file, formula);
    QVERIFY(shown->shown);
    verifyLaidOut(*shown->document, true);
    if (!totalLine.isEmpty())
        QVERIFY2(shown->text.contains(totalLine), qPrintable(shown->text.right(400)));
    if (!huge.isEmpty())
        QVERIFY2(shown->text.contains(QLatin1String("100015309242.75")), qPrintable(shown->text.right(2000)));
}

void ReportLayoutTest::totalCountsEntries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("caption");
    QTest::newRow("none") << 0 << "Total (0 entries)";
    QTest::newRow("one") << 1 << "Total (1 entry)";
    QTest::newRow("two") << 2 << "Total (2 entries)";
}

void ReportLayoutTest::totalCountsEntries()
{
    QFETCH(int, entries);
    QFETCH(QString, caption);
    // Two entries of one employee are two entries.
    for (int i = 0; i < entries; ++i)
        insertEmployee(QStringLiteral("Ali Raza"), QStringLiteral("100"), QStringLiteral("5"),
                       QStringLiteral("2001-0%1-28").arg(i + 1));
    const auto shown = run(QStringLiteral("emp.rpt"), QString());
    // The caption may stand alone on its line or be followed by the cells of the totals; both are
    // accepted, whatever the number of entries.
    QVERIFY2(shown->text.split(u'\n').contains(caption) || shown->text.contains(caption + QLatin1String(" | ")),
             qPrintable(shown->text));
}

// The number of decimals is settled per column. In the first row 12345.6789 needs four, so
// 12345.679 prints as 12345.6790, while overtime keeps two. A missing overtime prints blank and
// counts as nothing in the net salary: 12.5 and null give 12.50. With both missing the net salary
// is blank as well, and a column without a single value has a blank total.
void ReportLayoutTest::moneyColumnHasOneFormat_data()
{
    QTest::addColumn<QVariantList>("salaries");
    QTest::addColumn<QVariantList>("overtimes");
    QTest::addColumn<QList<QStringList>>("printed");  // salary, overtime, net salary of each row
    QTest::addColumn<QString>("totals");
    // A null of string type, so that the row gets no value at all, which is different from an
    // empty text or a zero.
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("four decimals where one needs them")
        << QVariantList{"12345.6789", "12345.679"} << QVariantList{"0", "0"}
        << QList<QStringList>{{"12345.6789", "0.00", "12345.6789"}, {"12345.6790", "0.00", "12345.6790"}}
        << "24691.3579 | 0.00 | 24691.3579";
    QTest::newRow("two decimals") << QVariantList{"900", "12.5"} << QVariantList{"12.5", null}
                                  << QList<QStringList>{{"900.00", "12.50", "912.50"}, {"12.50", "", "12.50"}}
                                  << "912.50 | 12.50 | 925.00";
    QTest::newRow("salary and overtime missing") << QVariantList{null, "100"} << QVariantList{null, "5"}
                                                 << QList<QStringList>{{"", "", ""}, {"100.00", "5.00", "105.00"}}
                                                 << "100.00 | 5.00 | 105.00";
    QTest::newRow("every overtime missing") << QVariantList{"100", "200"} << QVariantList{null, null}
                                            << QList<QStringList>{{"100.00", "", "100.00"}, {"200.00", "", "200.00"}}
                                            << "300.00 |  | 300.00";
}

void ReportLayoutTest::moneyColumnHasOneFormat()
{
    QFETCH(QVariantList, salaries);
    QFETCH(QVariantList, overtimes);
    QFETCH(QList<QStringList>, printed);
    QFETCH(QString, totals);
    // Salaries and overtimes are paired by index, so the two lists of a data row must be equally
    // long.
    for (qsizetype i = 0; i < salaries.size(); ++i)
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", QStringLiteral("Employee %1").arg(i)},
                                                     {"salary", salaries[i]},
                                                     {"attendance", 26},
                                                     {"date", "2001-01-31"},
                                                     {"overtime", overtimes[i]}});
    const auto shown = run(QStringLiteral("emp.rpt"), QString());
    const QList<QStringList> lines = employeeLines(shown->text);
    // Comes before the loop, which uses one index for both lists.
    QCOMPARE(lines.size(), printed.size());
    // The first four cells are passed over; salary, overtime and net salary follow them.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i].mid(4), printed[i]);
    // The whole line is compared, so nothing may follow the last total. The caption is fixed at
    // two entries, which ties each data row to exactly two employees.
    QCOMPARE(lineStarting(shown->text, QStringLiteral("Total (2 entries)")),
             QStringLiteral("Total (2 entries) | ") + totals);
}

// A count of -1 keeps its line and lowers the sum: 5 - 1 = 4 for the garments, 2 + 3 - 1 = 4 with
// other items. Counts of zero get no line, which leaves an empty list and a total of 0.
void ReportLayoutTest::receiptLinesAddUpToTotalPieces_data()
{
    QTest::addColumn<QVariantMap>("order");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a garment of -1") << QVariantMap{{"shirt", 5}, {"pant", -1}, {"tot_qty", 4}}
                                     << QStringList{"Shirt | 5", "Pant | -1"};
    QTest::newRow("an other item of -1") << QVariantMap{{"coat", 2}, {"other1", "Carpet:3"}, {"other2", "Rug:-1"}, {"tot_qty", 4}}
                                         << QStringList{"Coat | 2", "Carpet | 3", "Rug | -1"};
    QTest::newRow("nothing but zeros") << QVariantMap{{"tot_qty", 0}} << QStringList{};
}

void ReportLayoutTest::receiptLinesAddUpToTotalPieces()
{
    QFETCH(QVariantMap, order);
    QFETCH(QStringList, lines);
    insertOrder(12, QStringLiteral("Ali"), order);
    const auto shown = run(QStringLiteral("cust.rpt"), QStringLiteral("{customer.receipt_no} = 12"));
    const QStringList text = shown->text.split(u'\n');
    // A missing heading gives -1 + 1 = 0, which is why the check below asks for first > 0.
    const qsizetype first = text.indexOf(QStringLiteral("Garments | Pieces")) + 1;
    // The pattern has to match the entire line. With no garment lines the total follows the
    // heading directly, so total equals first and the list between them is empty.
    const qsizetype total = text.indexOf(QRegularExpression(QStringLiteral("Total Pieces \\| .*")));
    QVERIFY2(first > 0 && total >= first, qPrintable(shown->text));
    const QStringList printed = text.mid(first, total - first);
    QCOMPARE(printed, lines);
    int sum = 0;
    for (const QString& line : printed)
        sum += line.section(QStringLiteral(" | "), 1).toInt();
    // Compared as text, so the total must also be printed as a plain whole number.
    QCOMPARE(QString::number(sum), text[total].section(QStringLiteral(" | "), 1));
}

void ReportLayoutTest::longReceiptRepeatsItsNumberAndCustomer_data()
{
    QTest::addColumn<int>("addressLength");
    QTest::newRow("every garment") << 60;
    QTest::newRow("an address of 40,000 characters") << 40000;
}

void ReportLayoutTest::longReceiptRepeatsItsNumberAndCustomer()
{
    QFETCH(int, addressLength);
    // The other items make 2 + 1 + 1 = 4 pieces and each garment column adds one, so the total of
    // 31 goes with the length of GarmentColumns.
    QVariantMap order{{"other1", "Carpet:2"}, {"other2", "Rug:1"}, {"other3", "Sofa cover:1"}, {"tot_qty", 31}};
    for (const char* column : GarmentColumns)
        order.insert(QLatin1String(column), 1);
    // Each piece carries the length reached so far, "House 0 Street 0, " and then "House 18 Street
    // 18, ", so the address doesn't repeat itself and a part printed twice or out of order can't
    // pass for the next one.
    QString address;
    while (address.size() < addressLength)
        address += QStringLiteral("House %1 Street %2, ").arg(address.size()).arg(address.size() % 97);
    address.truncate(addressLength);
    order.insert(QStringLiteral("address"), address);
    insertOrder(12, QStringLiteral("Ayesha Siddiqui"), order);
    const auto shown = run(QStringLiteral("cust.rpt"), QStringLiteral("{customer.receipt_no} = 12"));
    QVERIFY2(shown->pages >= 2, qPrintable(QString::number(shown->pages)));
    // Lines may wrap here, since the long address has to, but nothing may be cut or overlap.
    verifyLaidOut(*shown->document, false);
    const QStringList pages = shown->text.split(u'\f');
    for (const QString& page : pages) {
        const QStringList lines = page.split(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("Receipt No. | 12")), qPrintable(page.left(400)));
        QVERIFY2(lines.contains(QStringLiteral("Customer | Ayesha Siddiqui")), qPrintable(page.left(400)));
    }
    // The whole address is printed, over as many pages as it takes.
    QString printedAddress;
    for (int page = 0; page < shown->document->pageCount(); ++page) {
        for (const Item& item : shown->document->page(page).items) {
            // Captions start at the left edge, so a place further right marks a value.
            const bool valueColumn = item.kind == Item::Kind::Text && item.place.left() > 0;
            // A text is taken only if it continues the address exactly where the last part ended.
            // Other values are passed over, and printedAddress remains a prefix of the address, so
            // comparing the sizes afterwards is enough to prove the two equal.
            if (valueColumn && !item.text.isEmpty() && address.startsWith(printedAddress + item.text))
                printedAddress += item.text;
        }
    }
    QCOMPARE(printedAddress.size(), address.size());
    QVERIFY(pages.last().contains(QLatin1String("Total Pieces | 31")));
}

KELMORA_TEST_MAIN_EVERY_ENGINE(ReportLayoutTest)
#include "tst_reportlayout.moc"
