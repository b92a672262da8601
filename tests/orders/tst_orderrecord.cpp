/*
 * Checks the rules that turn what is typed on an order into stored values and search filters: the
 * total of the quantity boxes, the "name:count" text of an other item, and the filter for a search
 * field. It also checks that the garment catalogue has no duplicate names. Except for the
 * catalogue and overflow checks, a _data function lists the cases and the function of the same
 * name runs once per row. The tests share no state and need neither a database nor a window.
 */
#include "garmentcatalogue.h"
#include "orderrecord.h"
#include "ordersearch.h"
#include "recordset.h"

#include "testrun.h"

#include <QSet>
#include <QTest>

// Lets the search field be a column type in the test data, for addColumn and QFETCH.
Q_DECLARE_METATYPE(OrderSearchField)

namespace {
// The 27 garment kinds come first, followed by the 3 other items.
constexpr int QuantityBoxes = 30;

// Fills the list up with "0" to the full number of boxes, so a case names just the boxes it is
// about: {"2.5", "2.5"} becomes those two and 28 zeros.
QStringList quantities(std::initializer_list<QString> first)
{
    QStringList texts(first);
    while (texts.size() < QuantityBoxes)
        texts << QStringLiteral("0");
    return texts;
}
}  // namespace

class OrderRecordTest : public QObject {
    Q_OBJECT

private slots:
    void catalogueNamesEveryColumnOnce()
    {
        QCOMPARE(GarmentCatalogue::kinds().size(), std::size_t(27));
        QCOMPARE(GarmentCatalogue::otherItems().size(), std::size_t(3));
        // A set drops duplicates, so a size of 27 for 27 kinds proves that no two share a column
        // or a box name.
        QSet<QString> columns;
        QSet<QString> boxes;
        for (const GarmentKind& kind : GarmentCatalogue::kinds()) {
            columns << QLatin1String(kind.column);
            boxes << QLatin1String(kind.boxName);
        }
        QCOMPARE(columns.size(), 27);
        QCOMPARE(boxes.size(), 27);
        QCOMPARE(QLatin1String(GarmentCatalogue::kinds().front().column), QLatin1String("awami_suit_fan"));
        QCOMPARE(QLatin1String(GarmentCatalogue::kinds().back().column), QLatin1String("leather_jaket"));
    }

    void totalQuantity_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("total");
        QTest::newRow("all zero") << quantities({}) << 0;
        // The sum is rounded, not the single boxes: 2.5 + 2.5 = 5, while rounding each to even
        // first would give 2 + 2 = 4.
        QTest::newRow("halves sum before rounding") << quantities({"2.5", "2.5"}) << 5;
        QTest::newRow("two halves make one") << quantities({"0.5", "0.5"}) << 1;
        // A half goes to the even neighbour, so 0.5 gives 0 and 1.5 in the next case gives 2.
        QTest::newRow("one half goes to even") << quantities({"0.5"}) << 0;
        QTest::newRow("one and a half goes to even") << quantities({"1.5"}) << 2;
        QTest::newRow("fraction rounds") << quantities({"2.7"}) << 3;
        QTest::newRow("negative lowers") << quantities({"5", "-1"}) << 4;
        // Reading stops at the first character that doesn't fit a number: " 12abc" counts as 12,
        // and "abc" and the empty text count as 0.
        QTest::newRow("leading number of a text") << quantities({" 12abc", "abc", ""}) << 12;
        QTest::newRow("exponent") << quantities({"1e2"}) << 100;
        QTest::newRow("group separator stops the reading") << quantities({"1,000"}) << 1;
        QTest::newRow("other items count") << [] {
            QStringList texts = quantities({});
            // Positions 27 and 29 are the first and the last of the other items, right behind the
            // garment kinds.
            texts[27] = QStringLiteral("1");
            texts[29] = QStringLiteral("2");
            return texts;
        }() << 3;
        // 30 boxes of 9999 make 299970, which must fit the result.
        QTest::newRow("all at the largest four digits") << QStringList(QuantityBoxes, QStringLiteral("9999"))
                                                        << 299970;
    }

    void totalQuantity()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, total);
        const Result<qint32> result = OrderRecord::CalculateTotQty(texts);
        QVERIFY(result.ok());
        QCOMPARE(result.value(), total);
    }

    void totalOutside32BitsIsAnOverflow()
    {
        const Result<qint32> result = OrderRecord::CalculateTotQty(quantities({"9e99"}));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().number, ErrorNumber::Overflow);
        // The largest 32-bit total is 2147483647, so 3e9 is refused and 2e9 is accepted.
        QVERIFY(!OrderRecord::CalculateTotQty(quantities({"3e9"})).ok());
        QVERIFY(OrderRecord::CalculateTotQty(quantities({"2e9"})).ok());
    }

    void otherItemJoinsNameAndFlooredCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("stored");
        QTest::newRow("named") << "Cap" << "2" << "Cap:2";
        QTest::newRow("empty line") << "" << "0" << ":0";
        QTest::newRow("fraction floored") << "Cap" << "2.5" << "Cap:2";
        // Floored means towards minus infinity, so -0.5 becomes -1 and not 0.
        QTest::newRow("negative floored down") << "Cap" << "-0.5" << "Cap:-1";
        QTest::newRow("name kept as typed") << " Cap " << "1" << " Cap :1";
        QTest::newRow("colon in name") << "a:b" << "2" << "a:b:2";
    }

    void otherItemJoinsNameAndFlooredCount()
    {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, stored);
        const std::optional<double> count = OrderRecord::flooredCount(quantity);
        // The count is optional, so it is checked before it is read.
        QVERIFY(count);
        QCOMPARE(OrderRecord::joinOtherItem(name, *count), stored);
    }

    void otherItemSplitsAtItsLastColon_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("named") << "Cap:2" << "Cap" << "2";
        QTest::newRow("empty line") << ":0" << "" << "0";
        // Splitting at the last colon undoes the join even when the name has a colon itself:
        // "a:b:2" gives "a:b" and "2".
        QTest::newRow("colon in name comes back whole") << "a:b:2" << "a:b" << "2";
        QTest::newRow("no colon is all quantity") << "Cap2" << "" << "Cap2";
        QTest::newRow("nothing after the colon") << "Cap:" << "Cap" << "";
    }

    void otherItemSplitsAtItsLastColon()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QCOMPARE(OrderRecord::GetOtherName(stored), name);
        QCOMPARE(OrderRecord::GetOtherQty(stored), quantity);
    }

    void searchFilter_data()
    {
        QTest::addColumn<OrderSearchField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::newRow("receipt") << OrderSearchField::ReceiptNumber << " 12 " << "receipt_no = 12";
        // Text that is no whole number isn't copied into the filter. Null takes its place, so the
        // filter stays well formed.
        QTest::newRow("receipt not a number") << OrderSearchField::ReceiptNumber << "abc" << "receipt_no = Null";
        QTest::newRow("receipt empty") << OrderSearchField::ReceiptNumber << "" << "receipt_no = Null";
        QTest::newRow("receipt fraction") << OrderSearchField::ReceiptNumber << "1.5" << "receipt_no = Null";
        QTest::newRow("name contains") << OrderSearchField::CustomerName << "  ali " << "cust_name like '*ali*'";
        // The quote is doubled so that it doesn't end the filter's text early.
        QTest::newRow("name with quote") << OrderSearchField::CustomerName << "O'Brien"
                                         << "cust_name like '*O''Brien*'";
        QTest::newRow("name empty") << OrderSearchField::CustomerName << "" << "cust_name like '**'";
        QTest::newRow("address") << OrderSearchField::Address << "Main St" << "address like '*Main St*'";
        QTest::newRow("phone wildcard kept") << OrderSearchField::Phone << "55*1" << "phone like '*55*1*'";
        QTest::newRow("order date") << OrderSearchField::OrderDate << "12/31/2003"
                                    << "order_date = #12/31/2003#";
        // Month and day are padded to two digits, so 1/2/2004 becomes 01/02/2004.
        QTest::newRow("order date short form") << OrderSearchField::OrderDate << "1/2/2004"
                                               << "order_date = #01/02/2004#";
        // February has no 30th day, so a text in the right form still gives Null.
        QTest::newRow("order date invalid") << OrderSearchField::OrderDate << "02/30/2003" << "order_date = Null";
        QTest::newRow("delivery date") << OrderSearchField::DeliveryDate << "12/31/2003"
                                       << "deliv_date = #12/31/2003#";
        QTest::newRow("delivery date not a date") << OrderSearchField::DeliveryDate << "soon" << "deliv_date = Null";
    }

    void searchFilter()
    {
        QFETCH(OrderSearchField, field);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QCOMPARE(orderSearchFilter(field, typed), filter);
    }
};

KELMORA_TEST_MAIN_APPLESS(OrderRecordTest)
#include "tst_orderrecord.moc"
