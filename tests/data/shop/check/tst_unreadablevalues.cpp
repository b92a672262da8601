/*
 * Stores rows with good and bad values through TestDatabase, then runs ShopCheck::run on a
 * connection of its own and compares the lines it reports about unreadable values. Each data row
 * lists the rows to store and the exact lines expected, in order. The bad rows are added to a tidy
 * set, so a good value counted by mistake changes the result. Bad values are reported but leave
 * the database usable. Rows that need text in a numeric or date column run on SQLite alone.
 */
#include "connection.h"
#include "settings.h"
#include "shopcheck.h"
#include "testdatabase.h"

#include <QTest>

// The check of a shop database counts, per column, the stored values that do
// not read as the column's kind, read as the screens' record sets read them.
namespace {
// One row to insert: the table's name and the values by column name. Columns not named in the map
// are not given a value by the test.
struct StoredRow {
    QString table;
    QVariantMap values;
};
using StoredRows = QList<StoredRow>;
}  // namespace

// Lets the row lists travel through QTest::addColumn and QFETCH as a column type. The macro has to
// stand at global scope, so it follows the unnamed namespace.
Q_DECLARE_METATYPE(StoredRows)

class UnreadableValuesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    void checkCountsThemPerColumn_data()
    {
        // False marks rows whose values PostgreSQL would refuse to store, so they can be tested on
        // SQLite only.
        QTest::addColumn<bool>("everyEngine");
        QTest::addColumn<StoredRows>("rows");
        QTest::addColumn<QStringList>("lines");
        // Amounts and dates are given as text here and must still read as their kinds. Most
        // columns are left out, and those must not be counted either.
        const StoredRows tidy{
            {"customer", {{"cust_name", "Ali"}, {"shirt", 2}, {"order_date", "2003-12-31"}, {"price", "150.5"}}},
            {"emp", {{"emp_name", "Ali"}, {"salary", "900"}, {"date", "2001-01-31"}}},
            {"monthly_expend", {{"date", "2001-01-31"}, {"gas_bill", "5"}}},
        };
        QTest::newRow("tidy shop") << true << tidy << QStringList{"Every stored value reads as its column's kind."};
        // Runs on every engine because PostgreSQL's numeric type accepts NaN as a value. It can
        // thus be stored in either database, yet is no amount.
        QTest::newRow("not a number") << true << (tidy + StoredRows{{"customer", {{"price", "NaN"}}}})
                                      << QStringList{"customer.price: 1 stored value does not read as an amount"};
        // The 300 letters of the date take two bytes each in UTF-8, and attendance holds 5000
        // characters. Length must neither break the reading nor appear in the lines, which give
        // only a count.
        QTest::newRow("a note longer than any number")
            << false
            << (tidy
                + StoredRows{{"emp",
                              {{"date", QString(u'ö').repeated(300)}, {"attendance", QString(u'x').repeated(5000)}}}})
            << QStringList{"emp.attendance: 1 stored value does not read as a whole number",
                           "emp.date: 1 stored value does not read as a date"};
        // The price is bad in both added customer rows ("abc" and "1,500"), hence the count of 2
        // and the plural wording. The other values fail for different reasons: 2.5 is a number but
        // not a whole one, 31.01.2001 has the wrong form, and 2001-02-30 has the right form but
        // names no day.
        QTest::newRow("texts in numeric and date columns")
            << false
            << (tidy
                + StoredRows{{"customer", {{"price", "abc"}, {"shirt", "1,500"}, {"order_date", "N/A"}}},
                             {"customer", {{"price", "1,500"}, {"tot_qty", "2.5"}}},
                             {"emp", {{"attendance", "twenty"}, {"date", "31.01.2001"}}},
                             {"monthly_expend", {{"date", "2001-02-30"}, {"gas_bill", "Rs 5"}}}})
            << QStringList{"customer.order_date: 1 stored value does not read as a date",
                           "customer.shirt: 1 stored value does not read as a whole number",
                           "customer.tot_qty: 1 stored value does not read as a whole number",
                           "customer.price: 2 stored values do not read as an amount",
                           "emp.attendance: 1 stored value does not read as a whole number",
                           "emp.date: 1 stored value does not read as a date",
                           "monthly_expend.date: 1 stored value does not read as a date",
                           "monthly_expend.gas_bill: 1 stored value does not read as an amount"};
    }

    void checkCountsThemPerColumn()
    {
        QFETCH(bool, everyEngine);
        QFETCH(StoredRows, rows);
        QFETCH(QStringList, lines);
        if (!everyEngine && TestDatabase::engine() != Engine::SQLite)
            QSKIP("only SQLite keeps a text in a numeric or date column");
        // The rows go in one by one, so two entries for the same table become two stored rows and
        // can add up in one column's count.
        for (const StoredRow& row : rows)
            TestDatabase::insert(row.table, row.values);
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        const Result<ShopCheckReport> report = ShopCheck::run(connection);
        KELMORA_VERIFY_OK(report);
        // Compares whole lists, so the order of the lines matters as well as their text, and an
        // extra line fails the test.
        QCOMPARE(report.value().unreadableValueLines(), lines);
        // Holds for the rows with bad values too: they are told to the user but do not stop the
        // program from using the database.
        QVERIFY(report.value().usable());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(UnreadableValuesTest)
#include "tst_unreadablevalues.moc"
