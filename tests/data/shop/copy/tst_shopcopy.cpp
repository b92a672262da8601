// A shop moved from one database to another: every row as stored, keys kept,
// the next number past the highest, the copy verified; a target that holds
// rows is refused and left as it was.

#include "amount.h"
#include "connection.h"
#include "copytransaction.h"
#include "demoshop.h"
#include "embeddeddatabase.h"
#include "settings.h"
#include "shopcopy.h"
#include "shopsetup.h"
#include "tablecopy.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// Source shops are built in embedded files, and the target is usually the test's own database, so
// the PostgreSQL run covers a move between engines. The static helpers put the copy steps together
// in the order a move needs, and the tests look at what arrived or at what a refusal left alone.
class ShopCopyTest : public QObject {
    Q_OBJECT

private:
    // A fresh embedded database file of the test's own, opened.
    static void openFreshFile(Connection& connection, const QString& name)
    {
        const QString path = TestDatabase::directory() + QLatin1Char('/') + name;
        // The -wal and -shm files belong to SQLite's write-ahead log. One left over from an
        // earlier run must not lie beside a new database of the same name, so all three go.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        KELMORA_VERIFY_OK(ShopSetup::createEmbeddedFile(path));
        KELMORA_VERIFY_OK(connection.openDriverText(EmbeddedDatabase::connectionText(path)));
    }

    // A failed query and a query without rows both give an invalid QVariant. It reads as 0 or as
    // an empty text, so a comparison with a real expected value fails.
    static QVariant value(Connection& connection, const QString& sql)
    {
        QSqlQuery query(connection.database());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    // The four tables copied, verified and committed as a move does it.
    static Result<QList<TableSummary>> copyShop(Connection& from, Connection& to,
                                                const ShopCopy::Progress& progress = {})
    {
        // Each early return below leaves commit() uncalled, and the refusal tests rely on the
        // target then holding just what it held before.
        CopyTransaction copy(to);
        const Result<QList<TableSummary>> copied = ShopCopy::copy(from, copy, progress);
        if (!copied.ok())
            return copied;
        // Verifies through the transaction's own connection while the rows are not yet committed,
        // so a copy that differs from its source is never made permanent.
        if (const Outcome verified = ShopCopy::verify(from, copy.connection()); !verified.ok())
            return verified.error();
        if (const Outcome committed = copy.commit(); !committed.ok())
            return committed.error();
        return copied;
    }

    // The same steps for a single table outside the shop's own, through TableCopy directly and
    // without the verification.
    static Result<qint64> copyBeside(Connection& from, Connection& to, const QString& table)
    {
        CopyTransaction copy(to);
        const Result<qint64> copied = TableCopy::copy(from, copy, table);
        if (!copied.ok())
            return copied;
        if (const Outcome committed = copy.commit(); !committed.ok())
            return committed.error();
        return copied;
    }

    // Gives no receipt number, so the database has to choose it, which is how the tests see where
    // numbering stands. A failed QVERIFY returns from this helper only; the calling test goes on,
    // already marked as failed.
    static void storeOrder(Connection& connection, const QString& name)
    {
        QSqlQuery insert(connection.database());
        QVERIFY(insert.prepare(QStringLiteral("insert into customer (cust_name, price) values (?, 10)")));
        insert.addBindValue(name);
        QVERIFY(insert.exec());
    }

private slots:
    void init() { TestDatabase::recreate(); }

    // The demo shop from a file into the test's database (the server, on
    // the PostgreSQL run) and from there into another file: equal at each step.
    void demoShopThereAndBack()
    {
        Connection source;
        openFreshFile(source, QStringLiteral("source.db"));
        KELMORA_VERIFY_OK(DemoShop({300, 2, 7}).fill(source));
        QVERIFY(QSqlQuery(source.database()).exec(QStringLiteral("insert into security (password) values ('hash')")));
        // Number 5 leaves a gap and number 300 was the highest. Of the 300 orders 298 remain, with
        // 299 as the largest number, so a copy that renumbered its rows from 1 would be found out.
        QSqlQuery(source.database()).exec(QStringLiteral("delete from customer where receipt_no in (5, 300)"));

        Connection shop;
        KELMORA_VERIFY_OK(shop.open(AppSettings::connection()));
        const Result<QList<TableSummary>> copied = copyShop(source, shop);
        KELMORA_VERIFY_OK(copied);
        QCOMPARE(copied.value().at(0).rows, 298);
        // Verified once more after the commit, this time through the ordinary connection, so that
        // the stored result is compared and not just the transaction's view of it.
        KELMORA_VERIFY_OK(ShopCopy::verify(source, shop));
        QCOMPARE(value(shop, QStringLiteral("select max(receipt_no) from customer")).toLongLong(), 299);
        QCOMPARE(value(shop, QStringLiteral("select password from security")).toString(), QStringLiteral("hash"));

        // The next order stored without a number gets the next one.
        storeOrder(shop, QStringLiteral("After the move"));
        // The target's numbering must continue from the highest key that was copied: 299 is
        // followed by 300. Numbering that started at 1 would run into the copied orders.
        QCOMPARE(value(shop, QStringLiteral("select receipt_no from customer where cust_name = 'After the move'"))
                     .toLongLong(),
                 300);

        // The way back starts from a shop that now holds the extra order 300, so the next order in
        // the new file must get 301.
        Connection back;
        openFreshFile(back, QStringLiteral("back.db"));
        KELMORA_VERIFY_OK(copyShop(shop, back));
        KELMORA_VERIFY_OK(ShopCopy::verify(shop, back));
        storeOrder(back, QStringLiteral("Back home"));
        QCOMPARE(value(back, QStringLiteral("select receipt_no from customer where cust_name = 'Back home'")).toLongLong(),
                 301);
    }

    // Values that a codec of many rows to a statement could bend: each
    // arrives as stored, with the rows around it.
    void awkwardValuesArriveExactly_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("orderDate");
        // These are null values that still have a type. Bound to the insert they store NULL, which
        // must not arrive as an empty text.
        const QVariant noText(QMetaType::fromType<QString>());
        const QVariant noDate(QMetaType::fromType<QDate>());
        const QDate day(2024, 3, 1);
        QTest::newRow("quotes and backslashes") << QVariant("O'Brien \"the\" \\ \\\"") << QVariant("150.5") << QVariant(day);
        // This row and the next two belong together: the word NULL, an empty text and no value at
        // all are three different things, and none may turn into another.
        QTest::newRow("the word NULL") << QVariant("NULL") << QVariant("0") << QVariant(day);
        QTest::newRow("an empty text") << QVariant("") << QVariant("1") << QVariant(day);
        QTest::newRow("no values") << noText << QVariant(QMetaType::fromType<QString>()) << noDate;
        QTest::newRow("braces, commas and blanks") << QVariant(" {a,b}, {\"c\"} ") << QVariant("-0.0001") << QVariant(day);
        QTest::newRow("letters of other scripts and lines")
            << QVariant(QStringLiteral("محمد Ωmega ✓\nsecond line\tand a tab")) << QVariant("12345678901.2345")
            << QVariant(QDate(1900, 1, 1));
        // The text is 40,004 characters long, with a quote near its end, so both a cut and a
        // wrongly handled quote would show.
        QTest::newRow("a 40,000-character text") << QVariant(QString(40000, QLatin1Char('x')) + QStringLiteral("\"end"))
                                                 << QVariant("99999999999.9999") << QVariant(QDate(2099, 12, 31));
    }

    void awkwardValuesArriveExactly()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, price);
        QFETCH(QVariant, orderDate);
        Connection source;
        openFreshFile(source, QStringLiteral("source.db"));
        // In a fresh file this order gets number 1, the awkward one 2 and the last one 3. The
        // queries after the copy find them by these numbers, so the order of the three inserts
        // matters.
        storeOrder(source, QStringLiteral("Before"));
        QSqlQuery insert(source.database());
        QVERIFY(insert.prepare(QStringLiteral("insert into customer (cust_name, price, order_date) values (?, ?, ?)")));
        insert.addBindValue(name);
        insert.addBindValue(price);
        insert.addBindValue(orderDate);
        QVERIFY(insert.exec());
        storeOrder(source, QStringLiteral("After"));

        Connection shop;
        KELMORA_VERIFY_OK(shop.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(copyShop(source, shop));
        QSqlQuery moved(shop.database());
        QVERIFY(moved.exec(QStringLiteral("select cust_name, price, order_date from customer where receipt_no = 2")));
        QVERIFY(moved.next());
        // Compared apart from the text, since toString() gives an empty text for NULL and would
        // hide a NULL that became empty or the other way round.
        QCOMPARE(moved.value(0).isNull(), name.isNull());
        QCOMPARE(moved.value(0).toString(), name.toString());
        QCOMPARE(moved.value(1).isNull(), price.isNull());
        // Engines may write the same amount differently, as 150.5 or 150.5000, so the units are
        // compared and not the texts. A missing price has no text to convert and is settled by the
        // isNull comparison above.
        if (!price.isNull())
            QCOMPARE(Amount::fromDecimalText(moved.value(1).toString()).value().units(),
                     Amount::fromDecimalText(price.toString()).value().units());
        QCOMPARE(moved.value(2).toDate(), orderDate.toDate());
        // The neighbour stored after the awkward row must be whole too: a quote or comma read
        // wrongly could shift the values that follow it.
        QCOMPARE(value(shop, QStringLiteral("select cust_name from customer where receipt_no = 3")).toString(),
                 QStringLiteral("After"));
    }

    void targetHoldingRowsIsRefusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        // Each data row puts a single row into one table, so a refusal must come whichever of the
        // three is not empty.
        QTest::newRow("an order") << "customer" << "insert into customer (cust_name) values ('Kept')";
        QTest::newRow("an employee") << "emp" << "insert into emp (emp_name) values ('Kept')";
        QTest::newRow("an expenditure") << "monthly_expend" << "insert into monthly_expend (material) values (1)";
    }

    void targetHoldingRowsIsRefusedAndLeftAsItWas()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        Connection source;
        openFreshFile(source, QStringLiteral("source.db"));
        KELMORA_VERIFY_OK(DemoShop({20, 1, 3}).fill(source));
        TestDatabase::exec(insert);

        Connection shop;
        KELMORA_VERIFY_OK(shop.open(AppSettings::connection()));
        const Result<QList<TableSummary>> copied = copyShop(source, shop);
        QVERIFY(!copied.ok());
        QVERIFY2(copied.error().description.contains(table), qPrintable(copied.error().description));
        // The occupied table must still have its one row and the other two none. That also catches
        // rows copied into an empty table before the occupied one was noticed.
        for (const QString& other : {QStringLiteral("customer"), QStringLiteral("emp"), QStringLiteral("monthly_expend")})
            QCOMPARE(TestDatabase::count(other), other == table ? 1 : 0);
    }

    // A column of the source that the target's table lacks would lose its
    // values: the shop's own tables and a table beside them are refused alike.
    void sourceColumnTheTargetLacksIsRefused_data()
    {
        QTest::addColumn<bool>("shopTable");
        QTest::newRow("a shop table") << true;
        QTest::newRow("a table beside the shop's") << false;
    }

    void sourceColumnTheTargetLacksIsRefused()
    {
        QFETCH(bool, shopTable);
        Connection source;
        openFreshFile(source, QStringLiteral("source.db"));
        KELMORA_VERIFY_OK(DemoShop({20, 1, 3}).fill(source));
        QSqlQuery change(source.database());
        const QString table = shopTable ? QStringLiteral("customer") : QStringLiteral("tally");
        if (shopTable) {
            // The new column has no default, so it holds only NULL in every order. The copy must
            // be refused all the same, for the column and not for its contents.
            QVERIFY(change.exec(QStringLiteral("alter table customer add column note varchar(20)")));
        } else {
            // Here the extra column does hold a value. The table is made by hand on both sides,
            // and the target's lacks only note.
            QVERIFY(change.exec(QStringLiteral("create table tally (id integer, kept varchar(20), note varchar(20))")));
            QVERIFY(change.exec(QStringLiteral("insert into tally values (1, 'kept', 'lost')")));
            TestDatabase::exec(QStringLiteral("create table tally (id integer, kept varchar(20))"));
        }

        Connection shop;
        KELMORA_VERIFY_OK(shop.open(AppSettings::connection()));
        // The two copies return different result types, so both are reduced to an Outcome before
        // the choice between them.
        const Outcome copied = shopTable ? copyShop(source, shop).outcome() : copyBeside(source, shop, table).outcome();
        QVERIFY(!copied.ok());
        QCOMPARE(copied.error().description, QStringLiteral("The table %1 of the target has no column note; its values "
                                                            "would be lost. Add the column there first.")
                                                 .arg(table));
        // The missing column must be noticed before anything is kept: no row arrives, not even
        // with the columns that do match.
        QCOMPARE(TestDatabase::count(table), 0);
    }

    void verifyFindsAChangedValue()
    {
        Connection source;
        openFreshFile(source, QStringLiteral("source.db"));
        KELMORA_VERIFY_OK(DemoShop({40, 1, 5}).fill(source));
        Connection shop;
        KELMORA_VERIFY_OK(shop.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(copyShop(source, shop));
        // The smallest step of an amount with four decimals, in one field of one employee. No row
        // count changes, so only a comparison of the values themselves can find it.
        TestDatabase::exec(QStringLiteral("update emp set overtime = overtime + 0.0001 where emp_id = 3"));
        const Outcome verified = ShopCopy::verify(source, shop);
        QVERIFY(!verified.ok());
        // The error must name the table, so that someone whose copy fails knows where to look.
        QVERIFY2(verified.error().description.contains(QLatin1String("emp")), qPrintable(verified.error().description));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ShopCopyTest)
#include "tst_shopcopy.moc"
