/*
 * Drives a RecordSet against a real customer table and checks both what the set shows and what the
 * table then holds. Each test starts on a recreated database, adds its rows, opens m_set over
 * m_connection with openCustomers, and asks TestDatabase for the stored result. Edits take one
 * path: setField changes the current row or one begun with addNew, update stores it, and a move
 * before that drops it. The last tests leave the rows alone and open m_connection with altered
 * settings, to see which ones are taken and which are refused before any database is touched.
 */
#include "connection.h"
#include "connectiontext.h"
#include "recordset.h"
#include "settings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {
// A failed read comes back as "<error N>" with its number, so a comparison fails with the reason
// in its output instead of stopping on a missing value.
QString textOf(const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<error %1>").arg(value.error().number);
}

// Inserts past the set under test, so call it before openCustomers. The receipt number is left to
// the database: in a fresh table the second order gets 2, which the filter rows count on. The
// default date is shown by the set as 12/31/2003.
void addOrder(const QString& name, const QString& price = QStringLiteral("10"),
              const QString& orderDate = QStringLiteral("2003-12-31"))
{
    TestDatabase::exec(QStringLiteral("insert into customer (cust_name, address, order_date, price, tot_qty) "
                                      "values (?, ?, ?, ?, 0)"),
                       {name, QStringLiteral("addr ") + name, orderDate, price});
}

}  // namespace

class RecordSetTest : public QObject {
    Q_OBJECT

private:
    // Declared before the set, so it is destroyed after it. Both live as long as the test object
    // and are used again by each test, which is why cleanup closes them.
    Connection m_connection;
    RecordSet m_set;

    // May be called again within a test: the connection is kept and the select runs anew, which
    // gives a fresh read of what was stored.
    void openCustomers()
    {
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from customer"), m_connection));
    }

private slots:
    // Runs before each data row too, so counts and receipt numbers start over for every row.
    void init() { TestDatabase::recreate(); }
    void cleanup()
    {
        // The set goes first because it was opened over the connection. Some tests have closed one
        // of them, or never opened it, by the time this runs.
        m_set.close();
        m_connection.close();
    }

    void emptySetHasNoCurrentRow()
    {
        openCustomers();
        // With no rows the set stands at both ends at once. That is how an empty set differs from
        // one that was moved past its first or last row.
        QVERIFY(m_set.bof());
        QVERIFY(m_set.eof());
        QCOMPARE(m_set.recordCount(), 0);
        QCOMPARE(m_set.moveFirst().error().number, ErrorNumber::NoCurrentRecord);
        QCOMPARE(m_set.moveLast().error().number, ErrorNumber::NoCurrentRecord);
        QCOMPARE(m_set.field(QStringLiteral("cust_name")).error().number, ErrorNumber::NoCurrentRecord);
    }

    void movesPastBothEndsAndBack()
    {
        addOrder(QStringLiteral("A"));
        addOrder(QStringLiteral("B"));
        addOrder(QStringLiteral("C"));
        openCustomers();
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("A"));
        // Stepping back from the first row succeeds and lands in front of it. Only the second step
        // is refused, and moveNext then returns to A rather than going on to B.
        KELMORA_VERIFY_OK(m_set.movePrevious());
        QVERIFY(m_set.bof());
        QVERIFY(!m_set.eof());
        QVERIFY(!m_set.movePrevious().ok());
        KELMORA_VERIFY_OK(m_set.moveNext());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("A"));
        KELMORA_VERIFY_OK(m_set.moveLast());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("C"));
        // The same holds at the far end: one step past C is allowed, there is no row to read
        // there, and movePrevious comes back to C.
        KELMORA_VERIFY_OK(m_set.moveNext());
        QVERIFY(m_set.eof());
        QVERIFY(!m_set.bof());
        QVERIFY(!m_set.moveNext().ok());
        QCOMPARE(m_set.field(QStringLiteral("cust_name")).error().number, ErrorNumber::NoCurrentRecord);
        KELMORA_VERIFY_OK(m_set.movePrevious());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("C"));
    }

    void bookmarkReturnsToItsRow()
    {
        addOrder(QStringLiteral("A"));
        addOrder(QStringLiteral("B"));
        addOrder(QStringLiteral("C"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.moveNext());
        // Taken on B and used from C, so the return cannot be mistaken for the cursor never having
        // moved.
        const Result<RecordSet::Bookmark> mark = m_set.bookmark();
        KELMORA_VERIFY_OK(mark);
        KELMORA_VERIFY_OK(m_set.moveLast());
        QCOMPARE(m_set.recordCount(), 3);
        KELMORA_VERIFY_OK(m_set.setBookmark(mark.value()));
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("B"));
    }

    void readsEveryKindAsItsText()
    {
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, shirt, price, other1) "
                                          "values ('Ali', '2003-12-31', 7, 150.5, NULL)"));
        openCustomers();
        QCOMPARE(textOf(m_set, QStringLiteral("order_date")), QStringLiteral("12/31/2003"));
        QCOMPARE(textOf(m_set, QStringLiteral("shirt")), QStringLiteral("7"));
        // Column names are matched without regard to case.
        QCOMPARE(textOf(m_set, QStringLiteral("PRICE")), QStringLiteral("150.5"));
        QVERIFY(m_set.field(QStringLiteral("other1")).value().isNull());
        // A null is a valid field but not a valid text: field succeeds, and only toText refuses.
        QCOMPARE(m_set.field(QStringLiteral("other1")).value().toText().error().number,
                 ErrorNumber::InvalidUseOfNull);
        QCOMPARE(m_set.field(QStringLiteral("no_such")).error().number, ErrorNumber::UnknownColumn);
    }

    void addNewStoresRowAndReturnsItsKey()
    {
        addOrder(QStringLiteral("A"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.addNew());
        // A begun row counts as a current row, so neither end is reported while it is being filled
        // in.
        QVERIFY(!m_set.bof() && !m_set.eof());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("New")));
        // Read as month, day, year. Once stored it shows as 01/02/2004, just as 150.50 shows as
        // 150.5: the set gives back the stored value, not the typed characters.
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("order_date"), QStringLiteral("1/2/2004")));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), QStringLiteral("150.50")));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("shirt"), 3));
        // A null QString is meant here as an empty text, and must reach the table as '' and not as
        // NULL.
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("address"), QString()));
        KELMORA_VERIFY_OK(m_set.update());

        // Keys grow, so the highest one belongs to the row just added. The set must show that key
        // without being opened again.
        const qint64 key = TestDatabase::scalar(QStringLiteral("select max(receipt_no) from customer")).toLongLong();
        QCOMPARE(textOf(m_set, QStringLiteral("receipt_no")), QString::number(key));
        QCOMPARE(m_set.recordCount(), 2);
        QCOMPARE(textOf(m_set, QStringLiteral("order_date")), QStringLiteral("01/02/2004"));
        QCOMPARE(textOf(m_set, QStringLiteral("price")), QStringLiteral("150.5"));
        // Stepping away and back proves that the new row has its place in the set and is not
        // merely the last edit still on show.
        KELMORA_VERIFY_OK(m_set.movePrevious());
        KELMORA_VERIFY_OK(m_set.moveNext());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("New"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select shirt from customer where receipt_no = ?"), {key})
                     .toLongLong(),
                 3);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address from customer where receipt_no = ?"), {key})
                     .toString(),
                 QString());
        // QString compares a null and an empty string as equal, so the check above would pass for
        // NULL as well. Only this query tells the two apart.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address is null from customer where receipt_no = ?"),
                                      {key})
                     .toInt(),
                 0);
    }

    void updateStoresChangedRow()
    {
        addOrder(QStringLiteral("A"));
        addOrder(QStringLiteral("B"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.moveNext());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), QStringLiteral("99.25")));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("B2")));
        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("B2"));
        // Looked up by the new price, so both changed columns must have gone into the same row.
        // The count below shows that update changed a row and did not add one.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select cust_name from customer where price = 99.25")).toString(),
                 QStringLiteral("B2"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 2);
    }

    void amountsSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tenth") << "0.1" << "0.1";
        QTest::newRow("half") << "1850.5" << "1850.5";
        QTest::newRow("four decimals") << "12345678.1234" << "12345678.1234";
        QTest::newRow("negative") << "-50.25" << "-50.25";
        QTest::newRow("whole") << "900" << "900";
        // Amounts keep four decimals. This one lies halfway between 0 and 0.0001 and goes to 0.
        QTest::newRow("fifth decimal rounds") << "0.00005" << "0";
    }

    void amountsSurviveTheRoundTrip()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        openCustomers();
        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), typed));
        KELMORA_VERIFY_OK(m_set.update());
        // A second set has no memory of what was typed, so it can only show what the database
        // returned.
        RecordSet reread;
        KELMORA_VERIFY_OK(reread.open(QStringLiteral("select * from customer"), m_connection));
        QCOMPARE(textOf(reread, QStringLiteral("price")), shown);
    }

    // SQLite keeps amounts with decimals as doubles, which hold every amount
    // of four decimals below 2^39 and any of 15 digits: others are refused
    // there, and every amount stored comes back as written, so that no later
    // store sees a change that did not happen.
    void amountsAtTheEnginesLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keptBySqlite");
        QTest::newRow("sixteen digits") << "123456789012.3456" << true;
        // 2^39 is 549755813888. Just below it neighbouring doubles lie 2^-14, about 0.00006,
        // apart, closer than the 0.0001 between two amounts. From 2^39 on the gap is 2^-13, about
        // 0.00012, so two amounts can share one double.
        QTest::newRow("largest of four decimals") << "549755813887.9999" << true;
        QTest::newRow("largest of four decimals, negative") << "-549755813887.9999" << true;
        QTest::newRow("beyond four decimals' range") << "549755813888.0001" << false;
        // This one has 11 + 4 = 15 digits and also lies below 2^39. The row with two decimals, 13
        // + 2 digits, lies above it and is kept by its digit count alone.
        QTest::newRow("fifteen digits, four decimals") << "99999999999.9999" << true;
        QTest::newRow("fifteen digits, negative") << "-99999999999.9999" << true;
        QTest::newRow("fifteen digits, two decimals") << "9999999999999.99" << true;
        QTest::newRow("sixteen digits, one decimal") << "123456789012345.6" << false;
        // This is 2^63 - 1 ten-thousandths, 19 digits in all. The whole amount in the next row has
        // only 15 and so is kept.
        QTest::newRow("largest amount") << "922337203685477.5807" << false;
        QTest::newRow("largest whole amount") << "922337203685477" << true;
        QTest::newRow("smallest unit") << "0.0001" << true;
    }

    void amountsAtTheEnginesLimit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, keptBySqlite);
        openCustomers();
        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("A")));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), typed));
        const Outcome stored = m_set.update();
        // Only SQLite may refuse, and only at update: setField has already accepted the amount. On
        // any other engine each row must be stored.
        if (TestDatabase::engine() == Engine::SQLite && !keptBySqlite) {
            QCOMPARE(stored.error().number, ErrorNumber::Overflow);
            QVERIFY2(stored.error().description.contains(QLatin1String("up to 15 digits")),
                     qPrintable(stored.error().description));
            QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
            return;
        }
        KELMORA_VERIFY_OK(stored);
        QCOMPARE(textOf(m_set, QStringLiteral("price")), typed);

        // The set that stored it, and a fresh read, both store again.
        for (const char* name : {"B", "C"}) {
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), typed));
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QLatin1String(name)));
            KELMORA_VERIFY_OK(m_set.update());
            openCustomers();
            QCOMPARE(textOf(m_set, QStringLiteral("price")), typed);
        }
    }

    // A shop database made elsewhere may hold amounts of more digits than the
    // driver hands back: the row still takes changes.
    void longAmountStoredElsewhereTakesChanges()
    {
        // Bound as a double, so the amount enters the table without passing through the set's own
        // check on digits.
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, price) values ('A', ?)"),
                           {123456789012.3456});
        openCustomers();
        const QString shown = textOf(m_set, QStringLiteral("price"));
        // Only the leading digits are compared, since how many decimals come back depends on the
        // engine and its driver.
        QVERIFY2(shown.startsWith(QLatin1String("123456789012.34")), qPrintable(shown));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("B")));
        KELMORA_VERIFY_OK(m_set.update());
        // Writing back the shown text must neither be refused nor alter what is shown, even where
        // it has fewer digits than the stored amount.
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), shown));
        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(textOf(m_set, QStringLiteral("price")), shown);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select cust_name from customer")).toString(), QStringLiteral("B"));
    }

    void unconvertibleWriteStoresNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("date") << "order_date" << "13/45/2003";
        QTest::newRow("amount") << "price" << "abc";
        // A fraction is refused for a whole number, not rounded to 2 or 3.
        QTest::newRow("whole number") << "shirt" << "2.5";
        // An empty text is a value for a text column, as with the address above, but not for an
        // amount.
        QTest::newRow("empty amount") << "price" << "";
    }

    void unconvertibleWriteStoresNothing()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        addOrder(QStringLiteral("A"));
        openCustomers();
        // A good change goes along with the bad one. That the name in the table is still A shows
        // that update stores the whole row or nothing.
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Changed")));
        // setField takes any text. Conversion happens in update, so that is where the TypeMismatch
        // appears.
        KELMORA_VERIFY_OK(m_set.setField(column, typed));
        const Outcome stored = m_set.update();
        QVERIFY(!stored.ok());
        QCOMPARE(stored.error().number, ErrorNumber::TypeMismatch);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select cust_name from customer")).toString(), QStringLiteral("A"));

        // A new row that does not convert is not stored either.
        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(column, typed));
        QVERIFY(!m_set.update().ok());
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
    }

    void moveDiscardsWhatWasNotStored()
    {
        addOrder(QStringLiteral("A"));
        addOrder(QStringLiteral("B"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Edited")));
        // An edit is visible through field at once, before it is stored. The two moves then drop
        // it and A is back.
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("Edited"));
        KELMORA_VERIFY_OK(m_set.moveNext());
        KELMORA_VERIFY_OK(m_set.movePrevious());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("A"));
        // With nothing pending, update succeeds and writes nothing.
        KELMORA_VERIFY_OK(m_set.update());

        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Begun")));
        // Moving away from a begun row drops it as well, so the count below stays at 2.
        KELMORA_VERIFY_OK(m_set.moveFirst());
        m_set.close();
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 2);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where cust_name = 'A'")).toInt(), 1);
    }

    void deleteKeepsCursorUntilNextMove()
    {
        addOrder(QStringLiteral("A"));
        addOrder(QStringLiteral("B"));
        addOrder(QStringLiteral("C"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.moveNext());
        KELMORA_VERIFY_OK(m_set.deleteCurrent());
        // The cursor stays where B was, at neither end but without a row to read. The count
        // already falls to 2, and a second delete has nothing to work on.
        QVERIFY(!m_set.bof() && !m_set.eof());
        QCOMPARE(m_set.field(QStringLiteral("cust_name")).error().number, ErrorNumber::NoCurrentRecord);
        QCOMPARE(m_set.recordCount(), 2);
        QVERIFY(!m_set.deleteCurrent().ok());
        // Moves to C, the row after the gap, without skipping one. The step back then goes from C
        // straight to A.
        KELMORA_VERIFY_OK(m_set.moveNext());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("C"));
        KELMORA_VERIFY_OK(m_set.movePrevious());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("A"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 2);
    }

    void deletingTheOnlyRowEmptiesTheSetAtTheNextMove()
    {
        addOrder(QStringLiteral("A"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.deleteCurrent());
        // As long as the cursor has not moved, the set does not report itself empty, though its
        // only row is gone. The failing moveFirst is what brings it to both ends.
        QVERIFY(!m_set.bof() && !m_set.eof());
        QCOMPARE(m_set.moveFirst().error().number, ErrorNumber::NoCurrentRecord);
        QVERIFY(m_set.bof() && m_set.eof());
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
    }

    void filterSelectsMatchingRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("text equal") << "cust_name = 'Ali'" << QStringList{"Ali"};
        // In a like pattern * stands for any run of characters, none included, so '*li*' finds the
        // end of Ali and the middle of Salim.
        QTest::newRow("like contains") << "cust_name like '*li*'" << QStringList{"Ali", "Salim"};
        QTest::newRow("like ignores case") << "cust_name LIKE '*ALI*'" << QStringList{"Ali", "Salim"};
        QTest::newRow("quote inside text") << "cust_name = 'O''Brien'" << QStringList{"O'Brien"};
        // The doubled quote is one quote in the pattern, so this looks for 'B anywhere in the
        // name.
        QTest::newRow("like with quote") << "cust_name like '*''B*'" << QStringList{"O'Brien"};
        QTest::newRow("number") << "receipt_no = 2" << QStringList{"Salim"};
        QTest::newRow("amount") << "price = 150.5" << QStringList{"O'Brien"};
        QTest::newRow("date") << "order_date = #12/31/2003#" << QStringList{"Ali", "Salim"};
        QTest::newRow("nothing matches") << "cust_name = 'Nobody'" << QStringList{};
        // A comparison with Null is a readable filter that no row meets, so it gives an empty set
        // and not an error.
        QTest::newRow("null never matches") << "receipt_no = Null" << QStringList{};
        // '**' fits any text, even an empty one, but not a null. That leaves out the NoAddress
        // row, whose address was never set.
        QTest::newRow("empty like holds text") << "address like '**'" << QStringList{"Ali", "Salim", "O'Brien"};
    }

    void filterSelectsMatchingRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        addOrder(QStringLiteral("Ali"));
        addOrder(QStringLiteral("Salim"));
        addOrder(QStringLiteral("O'Brien"), QStringLiteral("150.5"), QStringLiteral("2004-01-01"));
        // This row has no address, price or date. It turns up only when the filter is cleared, as
        // the fourth row.
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name) values ('NoAddress')"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.setFilter(filter));
        QCOMPARE(m_set.recordCount(), names.size());
        QStringList seen;
        while (!m_set.eof() && !m_set.bof()) {
            seen << textOf(m_set, QStringLiteral("cust_name"));
            KELMORA_VERIFY_OK(m_set.moveNext());
        }
        QCOMPARE(seen, names);
        // The loop ends past the last row, where eof holds either way. bof holds as well only if
        // there was no row at all.
        QCOMPARE(m_set.bof() && m_set.eof(), names.isEmpty());
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(m_set.recordCount(), 4);
        // Clearing the filter also brings the cursor back from the far end to the first row.
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("Ali"));
    }

    void unreadableFilterIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unclosed quote") << "cust_name = 'Ali";
        QTest::newRow("unknown column") << "nobody = 'Ali'";
        QTest::newRow("text for a number") << "receipt_no = 'abc'";
        // Literal and column must be of the same kind: 12 is not read as the text '12', nor 'abc'
        // compared with a number.
        QTest::newRow("number for a text") << "cust_name = 12";
        QTest::newRow("like on a number") << "receipt_no like '1*'";
        QTest::newRow("impossible date") << "order_date = #02/30/2003#";
        QTest::newRow("operator") << "cust_name <> 'Ali'";
        // A filter is one comparison and nothing may follow it, so a second condition joined with
        // "or" is refused, not ignored.
        QTest::newRow("trailing words") << "cust_name = 'Ali' or 1 = 1";
    }

    void unreadableFilterIsRefused()
    {
        QFETCH(QString, filter);
        addOrder(QStringLiteral("Ali"));
        addOrder(QStringLiteral("Salim"));
        openCustomers();
        // Leaves one row of two, so the count at the end tells a kept filter (1) from one that was
        // dropped by the refusal (2).
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("cust_name = 'Salim'")));
        const Outcome refused = m_set.setFilter(filter);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().number, ErrorNumber::BadFilter);
        QCOMPARE(m_set.recordCount(), 1);  // the previous filter stays
    }

    void storedRowStaysVisibleUnderFilter()
    {
        addOrder(QStringLiteral("Ali"));
        openCustomers();
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("cust_name = 'Ali'")));
        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Other")));
        KELMORA_VERIFY_OK(m_set.update());
        // The new row does not meet the filter and yet stays in the set as the current row.
        // Storing does not apply the filter again, so an order does not vanish as soon as it is
        // saved.
        QCOMPARE(m_set.recordCount(), 2);
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("Other"));
    }

    void secondUserCannotOverwriteFirstUsersChange()
    {
        addOrder(QStringLiteral("Ali"), QStringLiteral("100"));
        openCustomers();
        // A second connection of its own plays the second user. Both sets read the price 100
        // before either of them stores.
        Connection otherConnection;
        KELMORA_VERIFY_OK(otherConnection.open(AppSettings::connection()));
        RecordSet other;
        KELMORA_VERIFY_OK(other.open(QStringLiteral("select * from customer"), otherConnection));

        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("price"), QStringLiteral("120")));
        KELMORA_VERIFY_OK(m_set.update());

        KELMORA_VERIFY_OK(other.setField(QStringLiteral("price"), QStringLiteral("90")));
        // This set still remembers 100 while the table holds 120, so the store is refused and the
        // 120 stays.
        const Outcome late = other.update();
        QVERIFY(!late.ok());
        QCOMPARE(late.error().number, ErrorNumber::RowChangedByOtherUser);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select price from customer")).toDouble(), 120.0);

        // Once the refused edit is dropped, a change to a column the first
        // user left alone still goes in.
        KELMORA_VERIFY_OK(other.moveFirst());
        KELMORA_VERIFY_OK(other.setField(QStringLiteral("phone"), QStringLiteral("555")));
        KELMORA_VERIFY_OK(other.update());
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select phone from customer")).toString(), QStringLiteral("555"));
        // The price is still 120, so storing the phone did not write back the older price this set
        // had read.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select price from customer")).toDouble(), 120.0);
    }

    void deletedByOtherUserCannotBeUpdated()
    {
        addOrder(QStringLiteral("Ali"));
        openCustomers();
        // The row goes behind the set's back. Its absence is reported like a change by another
        // user, and update must not insert it again.
        TestDatabase::exec(QStringLiteral("delete from customer"));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Back")));
        QCOMPARE(m_set.update().error().number, ErrorNumber::RowChangedByOtherUser);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
    }

    void connectionKnowsItsEngine()
    {
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        // Cast to int, which QCOMPARE can print when the two differ.
        QCOMPARE(int(m_connection.engine()), int(TestDatabase::engine()));
        QCOMPARE(m_connection.connectionText(), QStringLiteral("DSN=kelmora"));
    }

    // The settings' user and password are values the driver reads as such,
    // never further attributes of the connection text.
    void passwordReachesTheDriverAsAValue()
    {
        ConnectionSettings settings = AppSettings::connection();
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            // Roles belong to the whole server, so the process id keeps test runs side by side
            // from using the same name.
            const QString role = QStringLiteral("kelmora_odd_%1").arg(QCoreApplication::applicationPid());
            // Holds the separators and braces of a connection text as well as an attribute of its
            // own. Cut off at the first semicolon it would not log in, and read as attributes it
            // would lead to another database.
            const QString password = QStringLiteral("p;w=}d{x=1;Database=postgres");
            TestDatabase::createServerRole(role, password);
            settings.user = role;
            settings.password = password;
            KELMORA_VERIFY_OK(m_connection.open(settings));
            QSqlQuery query(m_connection.database());
            // The server itself is asked who is logged in and where, so the answer does not rest
            // on what the connection believes.
            QVERIFY(query.exec(QStringLiteral("select current_user, current_database()")) && query.next());
            QCOMPARE(query.value(0).toString(), role);
            QVERIFY(query.value(1).toString() != QLatin1String("postgres"));
            m_connection.close();
            // A shortened password must fail. Otherwise the server might be letting the role in
            // without checking, and the success above would prove nothing.
            settings.password = QStringLiteral("p;w=}d{x=1");
            QVERIFY(!m_connection.open(settings).ok());
            return;
        }
        const QString other = TestDatabase::directory() + QStringLiteral("/other.db");
        settings.password = QStringLiteral("x;Database=") + other;
        // On SQLite this password is refused before the driver sees it. The message names the
        // setting but does not repeat its value, and the file it points to must not appear, since
        // SQLite creates a missing file when it opens one.
        const Outcome refused = m_connection.open(settings);
        QCOMPARE(refused.error().number, ErrorNumber::InvalidArgument);
        QVERIFY2(refused.error().description.contains(QLatin1String("password")),
                 qPrintable(refused.error().description));
        QVERIFY(!refused.error().description.contains(other));
        QVERIFY(!QFile::exists(other));
        QVERIFY(!m_connection.isOpen());

        // Without ";" the SQLite driver, which reads no password, takes it.
        settings.password = QStringLiteral("a=b}c{d");
        KELMORA_VERIFY_OK(m_connection.open(settings));
        QSqlQuery query(m_connection.database());
        QVERIFY(query.exec(QStringLiteral("pragma database_list")) && query.next());
        // The third column of database_list is the file of the open database, so this shows that
        // the braces and the equals sign did not lead elsewhere.
        QVERIFY(query.value(2).toString().endsWith(QLatin1String("/kelmora.db")));
    }

    void settingsTheDriverCannotTakeAreRefused_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Each row spoils one setting and leaves the other two plain, so the refusal can only come
        // from that one.
        QTest::newRow("user with a semicolon") << "kelmora" << "admin;Database=/tmp/x.db" << "Secret42";
        QTest::newRow("user in braces") << "kelmora" << "{admin}" << "Secret42";
        QTest::newRow("data source with attributes") << "kelmora;Database=/tmp/x.db" << "admin" << "Secret42";
        QTest::newRow("password naming a file data source") << "kelmora" << "admin" << "shop.dsn";
    }

    void settingsTheDriverCannotTakeAreRefused()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, user);
        QFETCH(QString, password);
        ConnectionSettings settings = AppSettings::connection();
        settings.dataSourceName = dataSource;
        settings.user = user;
        settings.password = password;
        const Outcome refused = m_connection.open(settings);
        QCOMPARE(refused.error().number, ErrorNumber::InvalidArgument);
        // The password stays out of the message in every row, also where the user or the data
        // source is the one at fault.
        QVERIFY(!refused.error().description.contains(password));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.db")));
    }

    void reportConnectionTextHoldsThePasswordAsAValue()
    {
        ConnectionSettings settings;
        QCOMPARE(ConnectionText::reportText(settings), QStringLiteral("UID=admin;PWD=58zephyrbox;DSN=kelmora"));
        settings.password = QStringLiteral("a;b}c");
        // A value with a semicolon or a closing brace is put in braces, and a closing brace inside
        // it is doubled: a;b}c becomes {a;b}}c}. A plain value, as in the first check, goes in
        // without braces.
        QCOMPARE(ConnectionText::reportText(settings), QStringLiteral("UID=admin;PWD={a;b}}c};DSN=kelmora"));
    }

    void missingDataSourceFailsToOpen()
    {
        // Removed after init has set it up, so only the data source is missing and the settings
        // themselves are in order.
        TestDatabase::removeDataSource();
        const Outcome opened = m_connection.open(AppSettings::connection());
        QVERIFY(!opened.ok());
        // The wording comes from below and differs by engine, so the test asks only that there is
        // some.
        QVERIFY(!opened.error().description.isEmpty());
        QVERIFY(!m_connection.isOpen());
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(RecordSetTest)
#include "tst_recordset.moc"
