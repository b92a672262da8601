/*
 * Checks a generated demo shop twice: as values straight from the generator, and as rows read back
 * from the database it filled. The free functions turn a record's columns into text and name the
 * first rule a row breaks, with an empty text for a row that passes; everyRowPasses walks a table
 * with one of them. The tests share one connection, which cleanup closes after each. Since equal
 * seeds give equal shops and an order can be asked for by its index, a stored row can be compared
 * with the generator's answer for the same index.
 */
#include "connection.h"
#include "customertable.h"
#include "demoshop.h"
#include "orderrecord.h"
#include "recordset.h"
#include "settings.h"
#include "testdatabase.h"
#include "valuerules.h"

#include <QSet>
#include <QTest>

namespace {
// What a box shows for the current row's column, as the screens fill it.
QString boxText(const RecordSet& set, const QString& column)
{
    // A failed read or a missing text comes back as a marker in angle brackets, so a comparison
    // that fails shows what was read instead of a bare empty text.
    const Result<FieldValue> value = set.field(column);
    if (!value.ok())
        return QStringLiteral("<error %1>").arg(value.error().number);
    const Result<QString> text = value.value().toText();
    return text.ok() ? text.value() : QStringLiteral("<null>");
}

const QStringList& garmentColumns()
{
    // Built on the first call and returned by reference from then on. The spellings are the
    // table's column names, leather_jaket included; a tidied spelling would no longer find its
    // column.
    static const QStringList columns{
        "awami_suit_fan", "awami_suit_con", "awami_suit", "ladies_suit_2pc", "ladies_shirt", "gharara_2pc",
        "shawl", "sari_blouse", "pullovers", "shirt", "pant", "waistcoat", "suit_2pc", "suit_3pc",
        "coat", "over_coat", "achken", "blanket_single", "blanket_double", "tie", "jacket", "curtain",
        "bunyan", "underwear", "bed_sheet", "pillow_cover", "leather_jaket"};
    return columns;
}

// An empty text is neither a name nor a quantity, so isName and isQuantity are not simply
// opposites: "" fails both, while "123" is a quantity and no name.
bool isName(const QString& text)
{
    return !text.isEmpty() && !IsNumericText(text);
}

bool isQuantity(const QString& text)
{
    return !text.isEmpty() && IsNumericText(text);
}

// The first save test the shown order fails, or the empty text.
QString orderFailure(const RecordSet& set)
{
    // size() counts UTF-16 units, so a character outside the basic plane takes two of the 28.
    if (!isName(boxText(set, "cust_name")) || boxText(set, "cust_name").size() > 28)
        return "name";
    // These two have a width limit and nothing else; an empty address or phone passes.
    if (boxText(set, "address").size() > 48 || boxText(set, "phone").size() > 28)
        return "address or phone wider than its box";
    for (const char* date : {"order_date", "deliv_date"}) {
        if (!IsDateText(boxText(set, date)))
            return date;
    }
    if (!isQuantity(boxText(set, "price")))
        return "price";
    QStringList quantities;
    // Each quantity is kept for the total below as well as tested. Four characters are the limit:
    // 9999 fits, 10000 does not.
    for (const QString& column : garmentColumns()) {
        quantities << boxText(set, column);
        if (!isQuantity(quantities.last()) || quantities.last().size() > 4)
            return column;
    }
    // An "other" column holds a name and a quantity in one text, so it is taken apart before the
    // two halves are tested.
    for (const char* other : {"other1", "other2", "other3"}) {
        const QString stored = boxText(set, other);
        const QString quantity = OrderRecord::GetOtherQty(stored);
        if (!isQuantity(quantity) || quantity.size() > 4)
            return QStringLiteral("%1 quantity").arg(other);
        // Reading through the result of LocaleNumber relies on isQuantity having accepted the text
        // just above. A quantity of zero may stand without a name; anything greater needs one.
        if (*LocaleNumber(quantity) > 0 && OrderRecord::GetOtherName(stored).isEmpty())
            return QStringLiteral("%1 name").arg(other);
        // Taking the text apart and joining it again must give exactly what is stored, so a text
        // that merely can be read but is written in another form fails here.
        if (OrderRecord::joinOtherItem(OrderRecord::GetOtherName(stored), *OrderRecord::flooredCount(quantity))
            != stored)
            return QStringLiteral("%1 stored form").arg(other);
        quantities << quantity;
    }
    // The list now holds the 27 garments and the three other items. The total is compared as text,
    // so the stored number must also be written the same way.
    const Result<qint32> total = OrderRecord::CalculateTotQty(quantities);
    if (!total.ok() || QString::number(total.value()) != boxText(set, "tot_qty"))
        return "tot_qty";
    return {};
}

QString employeeFailure(const RecordSet& set)
{
    if (!isName(boxText(set, "emp_name")))
        return "name";
    if (!IsDateText(boxText(set, "date")))
        return "date";
    if (!isQuantity(boxText(set, "salary")))
        return "salary";
    // Attendance is at most the days of the longest month: 31 passes, 32 fails. The number is read
    // only after isQuantity has accepted the text.
    const QString attendance = boxText(set, "attendance");
    if (!isQuantity(attendance) || *LocaleNumber(attendance) > 31)
        return "attendance";
    if (!isQuantity(boxText(set, "overtime")))
        return "overtime";
    return {};
}

QString expenditureFailure(const RecordSet& set)
{
    if (!IsDateText(boxText(set, "date")))
        return "date";
    // The sum is gathered as a double and compared as currency text, not double with double: in
    // binary, 0.1 + 0.2 is not exactly 0.3.
    double sum = 0;
    for (const char* column : {"material", "plastic_bag", "hanger", "printer", "elect_bill", "phone_bill",
                               "gas_bill", "water_bill", "maintain", "stationary"}) {
        const QString text = boxText(set, column);
        if (!isQuantity(text))
            return column;
        sum += LeadingNumber(text);
    }
    // The screen's total: the ten boxes added in double precision, as currency.
    const Result<Amount> total = Amount::fromDouble(sum);
    if (!total.ok() || total.value().toText() != boxText(set, "tot_monthly_expend"))
        return "tot_monthly_expend";
    return {};
}
}  // namespace

class DemoShopTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    // Opens the connection only when it is closed, so a test may open it first and still call
    // this.
    void fill(const DemoShop& shop)
    {
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(shop.fill(m_connection));
    }

    // Failure is any callable that takes the record set at its current row and returns an empty
    // text for a pass. The table name goes into the statement as it stands, so it has to be a
    // plain table name.
    template <typename Failure>
    void everyRowPasses(const QString& table, qint64 rows, Failure failure)
    {
        RecordSet set;
        KELMORA_VERIFY_OK(set.open(QStringLiteral("select * from ") + table, m_connection));
        // Without this count a table with too few rows, or none, would pass, because the loop only
        // judges the rows it meets.
        QCOMPARE(set.recordCount(), rows);
        for (qint64 row = 1; !set.eof(); ++row) {
            const QString failed = failure(set);
            if (!failed.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 row %2 fails the save test of %3").arg(table).arg(row).arg(failed)));
            KELMORA_VERIFY_OK(set.moveNext());
        }
    }

private slots:
    // Qt Test calls init before and cleanup after every test function, so no test sees rows
    // another one stored.
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    void sameSeedGivesSameShop()
    {
        // The three numbers are the orders, the years and the seed.
        const DemoShop first({2000, 3, 42});
        const DemoShop again({2000, 3, 42});
        const DemoShop other({2000, 3, 43});
        int differing = 0;
        // Steps of 7 pick 286 orders, from 0 to 1995. More than 200 of them must have another name
        // under seed 43; not all, since two seeds can draw the same name by chance.
        for (qint64 i = 0; i < 2000; i += 7) {
            const DemoShop::Order a = first.order(i);
            const DemoShop::Order b = again.order(i);
            QCOMPARE(a.name, b.name);
            QCOMPARE(a.address, b.address);
            QCOMPARE(a.phone, b.phone);
            QCOMPARE(a.orderDate, b.orderDate);
            QCOMPARE(a.garments, b.garments);
            QCOMPARE(a.otherNames, b.otherNames);
            QCOMPARE(a.price, b.price);
            if (other.order(i).name != a.name)
                ++differing;
        }
        QVERIFY2(differing > 200, "another seed gives other customers");
        for (qint64 i = 0; i < first.employeeEntryCount(); i += 5)
            QCOMPARE(first.employeeEntry(i).salary, again.employeeEntry(i).salary);
        for (qint64 i = 0; i < first.expenditureCount(); ++i)
            QCOMPARE(first.expenditure(i).amounts, again.expenditure(i).amounts);
    }

    void shopIsPlausible()
    {
        // Ten years of twelve months give the 120 expenditures checked below, the last of them,
        // index 119, dated at the end of December 2024.
        const DemoShop shop({5000, 10, 1});
        QSet<QChar::Script> scripts;
        int withOtherItem = 0;
        for (qint64 i = 0; i < 5000; ++i) {
            const DemoShop::Order order = shop.order(i);
            // The script of a name's first character stands for the whole name; reading it needs a
            // name that is not empty.
            scripts.insert(order.name.at(0).script());
            QVERIFY(order.orderDate >= shop.firstDay() && order.orderDate <= DemoShop::lastDay());
            QVERIFY(order.delivDate > order.orderDate);
            QVERIFY(order.totalQuantity() > 0);
            QVERIFY(order.price > Amount());
            if (!order.otherNames[0].isEmpty())
                ++withOtherItem;
        }
        QVERIFY2(scripts.size() >= 5, "names in several scripts");
        QVERIFY(withOtherItem > 100);
        QCOMPARE(shop.order(0).orderDate, QDate(2015, 1, 1));
        QCOMPARE(shop.order(4999).orderDate.year(), 2024);
        QCOMPARE(shop.expenditureCount(), 120);
        QCOMPARE(shop.expenditure(119).date, QDate(2024, 12, 31));
        // A whole multiple of 120 is what equal numbers of entries in each of the 120 months add
        // up to.
        QCOMPARE(shop.employeeEntryCount() % 120, 0);
    }

    void filledShopIsStoredAsMadeAndPassesTheSaveTests()
    {
        const DemoShop shop({1500, 2, 7});
        fill(shop);
        QCOMPARE(TestDatabase::count("customer"), 1500);
        QCOMPARE(TestDatabase::count("emp"), shop.employeeEntryCount());
        QCOMPARE(TestDatabase::count("monthly_expend"), 24);

        everyRowPasses("customer", 1500, orderFailure);
        everyRowPasses("emp", shop.employeeEntryCount(), employeeFailure);
        everyRowPasses("monthly_expend", 24, expenditureFailure);

        // The rows are the generator's, in receipt order.
        RecordSet set;
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        // The first receipt number is asked for, not taken to be 1. Order i is then expected at
        // firstReceipt + i, which needs numbers without gaps.
        const qint64 firstReceipt = TestDatabase::scalar("select min(receipt_no) from customer").toLongLong();
        for (qint64 i = 0; i < 1500; i += 97) {
            KELMORA_VERIFY_OK(set.setFilter(QStringLiteral("receipt_no = %1").arg(firstReceipt + i)));
            QCOMPARE(set.recordCount(), 1);
            const DemoShop::Order order = shop.order(i);
            QCOMPARE(boxText(set, "cust_name"), order.name);
            QCOMPARE(set.field("address").value().toTextOrEmpty(), order.address);
            QCOMPARE(boxText(set, "order_date"), DateToText(order.orderDate));
            QCOMPARE(boxText(set, "price"), order.price.toText());
            QCOMPARE(boxText(set, "other1"), order.otherText(0));
        }
    }

    // Column by column, by name: the demo writes the order table's columns
    // as CustomerTable lists them, each value where it belongs.
    void everyColumnOfAnOrderHoldsItsOwnValue()
    {
        const DemoShop shop({400, 1, 11});
        fill(shop);
        RecordSet set;
        KELMORA_VERIFY_OK(set.open("select * from customer order by receipt_no", m_connection));
        // The result of moveNext is dropped here; if the rows run out early, the eof check at the
        // top of the next turn reports it.
        for (qint64 i = 0; i < 400; ++i, (void)set.moveNext()) {
            QVERIFY(!set.eof());
            const DemoShop::Order order = shop.order(i);
            QCOMPARE(set.field("cust_name").value().toTextOrEmpty(), order.name);
            QCOMPARE(set.field("address").value().toTextOrEmpty(), order.address);
            QCOMPARE(set.field("phone").value().toTextOrEmpty(), order.phone);
            QCOMPARE(boxText(set, "order_date"), DateToText(order.orderDate));
            QCOMPARE(boxText(set, "deliv_date"), DateToText(order.delivDate));
            // The garment quantities and CustomerTable's columns share one index. Two swapped
            // quantities would leave tot_qty unchanged, so only this comparison of each column
            // shows them.
            for (std::size_t kind = 0; kind < CustomerTable::GarmentKinds; ++kind) {
                const char* column = CustomerTable::garments()[kind].name;
                QVERIFY2(boxText(set, column) == QString::number(order.garments[kind]), column);
            }
            for (int item = 0; item < DemoShop::OtherItems; ++item)
                QCOMPARE(boxText(set, CustomerTable::otherItems()[std::size_t(item)].name), order.otherText(item));
            QCOMPARE(boxText(set, "tot_qty"), QString::number(order.totalQuantity()));
            QCOMPARE(boxText(set, "price"), order.price.toText());
        }
    }

    void refusesDatabaseThatHoldsOrders()
    {
        // A single order is enough for the refusal, and the counts at the end show that nothing
        // was added to any of the three tables.
        TestDatabase::exec("insert into customer (cust_name, tot_qty) values ('Kept', 0)");
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Outcome filled = DemoShop({100, 1, 1}).fill(m_connection);
        QVERIFY(!filled.ok());
        QVERIFY(filled.error().description.contains("holds orders already"));
        QCOMPARE(TestDatabase::count("customer"), 1);
        QCOMPARE(TestDatabase::count("emp"), 0);
        QCOMPARE(TestDatabase::count("monthly_expend"), 0);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(DemoShopTest)
#include "tst_demoshop.moc"
