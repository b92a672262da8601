// Moving a shop to another data source with kelmora-admin move: the demo
// shop from a file into the test's database (the server, on the PostgreSQL
// run) and back into a file, verified, with the counter's settings following
// only once the copy is sound; a target that holds rows refused; a move
// refused after the copy, or killed during it, leaving the target empty for
// the next; and on the server run, setup-postgresql beside an embedded shop
// refused until the shop is moved.

#include "adminprocess.h"
#include "connection.h"
#include "copytransaction.h"
#include "datasourceregistration.h"
#include "daybookschema.h"
#include "demoshop.h"
#include "embeddeddatabase.h"
#include "passwordhash.h"
#include "pricelist.h"
#include "settings.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "shopcopy.h"
#include "shopsettings.h"
#include "shopsetup.h"
#include "tablecopy.h"
#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Runs the admin program as a separate process against two stores, a shop file made by
// makeFileShop and the test's own database, and compares what it prints, what its exit code is and
// which rows and settings it leaves. The stored connection settings are the state the tests share
// with that process: a move takes its source from them, so pointSettingsAt has to come before
// runAdmin. The tests of refused or broken-off moves end by showing that the target holds no row
// of the shop, and several then call verifyNextMoveSucceeds to show that a plain move still works.
// Connections of the test to the shop file are kept in blocks of their own, so that they are
// closed before a move starts.
class ShopMoveTest : public QObject {
    Q_OBJECT

private:
    static QString fileIn(const QString& name) { return TestDatabase::directory() + QLatin1Char('/') + name; }

    // SQLite's write-ahead log and its shared-memory file lie beside the database under the same
    // name. They have to go with it, or a new file made at this path would start beside the log of
    // the old one. A file that is not there is no failure: the result of the removal is ignored,
    // so the first call works too.
    static void removeDatabase(const QString& path)
    {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }

    // Binds go to the placeholders in the order of the list. A failed check returns from this
    // helper only: by default the test is marked as failed, but its caller goes on with the next
    // statement.
    static void exec(Connection& connection, const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery query(connection.database());
        QVERIFY2(query.prepare(sql), qPrintable(query.lastError().text()));
        for (const QVariant& bind : binds)
            query.addBindValue(bind);
        QVERIFY2(query.exec(), qPrintable(sql + QStringLiteral(": ") + query.lastError().text()));
    }

    // Gives the first column of the first row. A failed query and an empty result both give an
    // invalid QVariant, which reads as 0 through toInt, so a caller that must tell the two from a
    // real 0 has to ask isValid.
    static QVariant value(Connection& connection, const QString& sql)
    {
        QSqlQuery query(connection.database());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    // A shop in a file of its own, registered as the data source "shop-file"
    // and made the counter's: the demo shop with gaps in its receipt numbers,
    // its password, a payment and a price list.
    static void makeFileShop()
    {
        const QString path = fileIn(QStringLiteral("shop.db"));
        removeDatabase(path);
        KELMORA_VERIFY_OK(ShopSetup::createEmbeddedFile(path));
        {
            // The block closes this connection before a test starts a move, which refuses a shop
            // that another program has open.
            Connection shop;
            KELMORA_VERIFY_OK(shop.openDriverText(EmbeddedDatabase::connectionText(path)));
            KELMORA_VERIFY_OK(DemoShop({300, 2, 7}).fill(shop));
            // Receipt 5 leaves a gap in the middle and 300 takes away the newest order. Of 300
            // orders 298 are left, while the highest number given out is still 300; the tests
            // count on both figures.
            exec(shop, QStringLiteral("delete from customer where receipt_no in (5, 300)"));
            exec(shop, QStringLiteral("insert into security (password) values (?)"),
                 {*PasswordHash::hash(QStringLiteral("Counter7"))});
            // The insert into payment needs the day book's tables, so they are installed first.
            KELMORA_VERIFY_OK(DayBookSchema::install(shop));
            // The amount has a fraction so that a copy that rounds or cuts it is noticed when it
            // is read back.
            exec(shop, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind) "
                                      "values (3, '2024-12-30T09:15:00Z', 1250.75, 'advance')"));
            PriceList prices;
            prices.prices.insert(QStringLiteral("shirt"), Amount::fromUnits(1500000));
            KELMORA_VERIFY_OK(PriceListStore::store(shop, prices));
        }
        KELMORA_VERIFY_OK(DataSourceRegistration::registerSqlite(QStringLiteral("shop-file"), path));
        pointSettingsAt(QStringLiteral("shop-file"));
    }

    // Changes the name alone and stores the rest as it was read, so the user and password for the
    // server are still there when a move later names it.
    static void pointSettingsAt(const QString& name)
    {
        ConnectionSettings settings = AppSettings::connection();
        settings.dataSourceName = name;
        AppSettings::store(settings);
    }

    // Opens the file by its path and not through a data source, so it works for shop.db and
    // back.db alike, whatever the counter's settings name at the time.
    static void openFile(Connection& connection, const QString& name)
    {
        KELMORA_VERIFY_OK(connection.openDriverText(EmbeddedDatabase::connectionText(fileIn(name))));
    }

    // The day book's and the price list's tables in the test's database, as
    // a move makes them before its copy.
    static void addBesideTables()
    {
        // Tests call this when these tables must exist before the copy does: to put a row into
        // price_list, to lock it, or to run ShopCopy without the admin program. The target is
        // named through settingsNaming because the counter's stored settings may point at the shop
        // file by now.
        Connection target;
        KELMORA_VERIFY_OK(target.open(settingsNaming(QStringLiteral("kelmora"))));
        KELMORA_VERIFY_OK(DayBookSchema::install(target));
        KELMORA_VERIFY_OK(PriceListStore::install(target));
    }

    // What a move leaves in the test's database when it keeps nothing.
    static void verifyTargetEmpty()
    {
        // Only rows are counted: the tables themselves may stay behind after a move that kept
        // nothing.
        for (const QString& table : {QStringLiteral("customer"), QStringLiteral("emp"), QStringLiteral("monthly_expend"),
                                     QStringLiteral("security"), QStringLiteral("payment"), QStringLiteral("price_list")})
            QVERIFY2(TestDatabase::count(table) == 0, qPrintable(table));
    }

    // A move after one that kept nothing: the whole shop, checked by the
    // move itself, and the counter follows.
    static void verifyNextMoveSucceeds()
    {
        // The number is read from the file and not written down as 298, because a test may have
        // changed the shop. After the late order of storeDuringTheCopyUndoesItForTheNextMove it is
        // 299. The counter's settings must still name shop-file here, and the shop must hold one
        // payment.
        qint64 orders = 0;
        {
            Connection source;
            openFile(source, QStringLiteral("shop.db"));
            orders = value(source, QStringLiteral("select count(*) from customer")).toLongLong();
        }
        const AdminRun next = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});
        QVERIFY2(next.exitCode == 0, qPrintable(next.output));
        QVERIFY2(next.lines().contains(QStringLiteral("  customer: %1 rows").arg(orders)), qPrintable(next.output));
        QVERIFY2(next.lines().contains(QStringLiteral("  payment: 1 row")), qPrintable(next.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("kelmora"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), orders);
    }

    // Like pointSettingsAt, but the changed settings are only returned. A test can open the server
    // with them while the counter's stored settings go on naming the shop file.
    static ConnectionSettings settingsNaming(const QString& name)
    {
        ConnectionSettings settings = AppSettings::connection();
        settings.dataSourceName = name;
        return settings;
    }

private slots:
    // Qt Test calls this before each test function and again before each row of its data, so no
    // row sees what the one before it moved.
    void init() { TestDatabase::recreate(); }

    // Follows one shop through two moves, adding an order after each. The receipt numbers show
    // whether the numbering went along: 300 was the highest in the first file, the order stored
    // after the move there gets 301, and the one stored after the move back gets 302.
    void demoShopMovesThereAndBackAndTheCounterFollows()
    {
        makeFileShop();

        const AdminRun there = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});

        QVERIFY2(there.exitCode == 0, qPrintable(there.output));
        // Whole lines are compared, so the singular of "1 row" counts as well. The 298 orders are
        // the 300 made less the two that makeFileShop deletes.
        for (const QString& line : {QStringLiteral("  customer: 298 rows"), QStringLiteral("  emp: 144 rows"),
                                    QStringLiteral("  monthly_expend: 24 rows"), QStringLiteral("  security: 1 row"),
                                    QStringLiteral("  payment: 1 row"), QStringLiteral("  order_status: 0 rows"),
                                    QStringLiteral("  price_list: 2 rows")})
            QVERIFY2(there.lines().contains(line), qPrintable(line + QStringLiteral(" in:\n") + there.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("kelmora"));
        {
            Connection source;
            openFile(source, QStringLiteral("shop.db"));
            Connection moved;
            KELMORA_VERIFY_OK(moved.open(AppSettings::connection()));
            // Must run before the inserts further down: with one more order in the copy the two
            // shops would no longer agree. It compares the tables afresh and does not rely on what
            // the move reported.
            KELMORA_VERIFY_OK(ShopCopy::verify(source, moved));
            KELMORA_VERIFY_OK(TableCopy::verify(source, moved, QStringLiteral("payment")));
            // The value goes through text, so the comparison does not depend on the type in which
            // the driver returns the column.
            QCOMPARE(value(moved, QStringLiteral("select amount from payment")).toString().toDouble(), 1250.75);
            const Result<PriceList> prices = PriceListStore::read(moved);
            KELMORA_VERIFY_OK(prices);
            QCOMPARE(prices.value().prices.value(QStringLiteral("shirt")), Amount::fromUnits(1500000));
            QVERIFY(PasswordHash::matches(value(moved, QStringLiteral("select password from security")).toString(),
                                          QStringLiteral("Counter7")));
            // The next order and the next payment get numbers of their own:
            // receipt 300 was given out before it was deleted.
            exec(moved, QStringLiteral("insert into customer (cust_name, price) values ('After the move', 10)"));
            QCOMPARE(value(moved, QStringLiteral("select receipt_no from customer where cust_name = 'After the move'"))
                         .toLongLong(),
                     301);
            exec(moved, QStringLiteral("insert into payment (receipt_no, paid_at, amount, kind) "
                                       "values (300, '2024-12-31T10:00:00Z', 10, 'balance')"));
            // Two rows with two different numbers: had the second payment been given the number of
            // the copied one, this count would be 1 or the insert would have failed.
            QCOMPARE(value(moved, QStringLiteral("select count(distinct payment_id) from payment")).toInt(), 2);
        }
        // Runs after the block above has closed its connections, and so checks the moved shop with
        // the new order and payment in it.
        const AdminRun checked = runAdmin({QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));

        // Back into a file made for it by the set-up, which gives it no password of its own.
        const QString back = fileIn(QStringLiteral("back.db"));
        removeDatabase(back);
        const AdminRun made = runAdmin({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("shop-back"),
                                        QStringLiteral("--database"), back});
        QVERIFY2(made.exitCode == 0, qPrintable(made.output));
        QVERIFY2(!made.output.contains(QStringLiteral("first shop password")), qPrintable(made.output));
        QVERIFY2(made.lines().contains(QStringLiteral("The counter still works on the data source kelmora; to move "
                                                      "its shop to shop-back, run: kelmora-admin move --to shop-back")),
                 qPrintable(made.output));
        // The set-up of a second data source must not switch the counter: only the move that
        // follows does.
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("kelmora"));

        const AdminRun home = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("shop-back")});
        QVERIFY2(home.exitCode == 0, qPrintable(home.output));
        // The 298 orders that came over and the one stored after the move make 299.
        QVERIFY2(home.lines().contains(QStringLiteral("  customer: 299 rows")), qPrintable(home.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("shop-back"));
        {
            Connection server;
            KELMORA_VERIFY_OK(server.open(settingsNaming(QStringLiteral("kelmora"))));
            Connection file;
            openFile(file, QStringLiteral("back.db"));
            // Again before the insert, which would make the two shops differ.
            KELMORA_VERIFY_OK(ShopCopy::verify(server, file));
            exec(file, QStringLiteral("insert into customer (cust_name, price) values ('Back home', 10)"));
            QCOMPARE(value(file, QStringLiteral("select receipt_no from customer where cust_name = 'Back home'"))
                         .toLongLong(),
                     302);
        }
    }

    // A shop in a file with every table the program owns, its receipt
    // numbers as the row says: orders stored, the newest deleted, the
    // counter and the record of the highest given out set as a restore or a
    // deleted order leaves them.
    void moveGoesOnAfterEveryReceiptNumberGivenOut_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("deletedNewest");
        QTest::addColumn<int>("counter");  // 0: as the stores left it
        QTest::addColumn<int>("recorded");  // 0: no row
        // The receipt number expected for the first order after the move: one above the highest of
        // the numbers stored, the counter and the record.
        QTest::addColumn<qint64>("next");
        QTest::newRow("newest order deleted") << 3 << 1 << 0 << 3 << qint64(4);
        QTest::newRow("restored backup set to go on") << 2 << 0 << 3 << 3 << qint64(4);
        QTest::newRow("record above the counter") << 2 << 0 << 0 << 5 << qint64(6);
        // The counter stands at 7 and the record at 3, so 7 counts as given out and the next order
        // gets 8. The row above it is the opposite case: two orders and a record of 5 give 6.
        QTest::newRow("counter above the record") << 2 << 0 << 7 << 3 << qint64(8);
        QTest::newRow("nothing given out") << 0 << 0 << 0 << 0 << qint64(1);
    }

    // Builds the state of the row in a file, moves it, and asks the target twice: for the highest
    // number it has recorded, and for the number that a new order really gets.
    void moveGoesOnAfterEveryReceiptNumberGivenOut()
    {
        QFETCH(int, stored);
        QFETCH(int, deletedNewest);
        QFETCH(int, counter);
        QFETCH(int, recorded);
        QFETCH(qint64, next);
        const QString path = fileIn(QStringLiteral("numbers.db"));
        removeDatabase(path);
        KELMORA_VERIFY_OK(ShopSetup::createEmbeddedFile(path));
        {
            Connection shop;
            KELMORA_VERIFY_OK(shop.openDriverText(EmbeddedDatabase::connectionText(path)));
            // Goes on after the step whose tables createEmbeddedFile has made and runs the rest in
            // ascending order. receipt_issued, which is filled further down, has to exist by the
            // end of it.
            for (int step = SchemaSteps::ShopTables + 1; step <= SchemaSteps::Latest; ++step)
                KELMORA_VERIFY_OK(SchemaVersion::runStep(shop, step));
            // Without a password the move would be refused, as
            // moveRefusedByTheStoreCheckKeepsNothing shows, before the receipt numbers came into
            // question.
            exec(shop, QStringLiteral("insert into security (password) values (?)"),
                 {*PasswordHash::hash(QStringLiteral("Counter7"))});
            for (int order = 1; order <= stored; ++order)
                exec(shop, QStringLiteral("insert into customer (cust_name, price) values (?, 10)"),
                     {QStringLiteral("Order %1").arg(order)});
            // A new file numbers its orders from 1, so the newest one has the number "stored". The
            // column works as a switch: one order is deleted, whatever its value above 0.
            if (deletedNewest > 0)
                exec(shop, QStringLiteral("delete from customer where receipt_no = ?"), {stored});
            // SQLite keeps the highest number given out for the table in this row, and makes the
            // row with the first insert. A data row that sets the counter therefore needs at least
            // one stored order, or the update would change nothing.
            if (counter > 0)
                exec(shop, QStringLiteral("update sqlite_sequence set seq = ? where name = 'customer'"), {counter});
            if (recorded > 0)
                exec(shop, QStringLiteral("insert into receipt_issued (highest) values (?)"), {recorded});
        }
        KELMORA_VERIFY_OK(DataSourceRegistration::registerSqlite(QStringLiteral("shop-numbers"), path));
        pointSettingsAt(QStringLiteral("shop-numbers"));

        const AdminRun moved = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.output));
        // For the counter at 7 this is 7, although the source had recorded 3. With nothing given
        // out 0 is expected, and the maximum over an empty table, a null, reads as 0 too.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select max(highest) from receipt_issued")).toLongLong(), next - 1);
        const AdminRun checked = runAdmin({QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
        {
            Connection target;
            KELMORA_VERIFY_OK(target.open(AppSettings::connection()));
            exec(target, QStringLiteral("insert into customer (cust_name, price) values ('After the move', 10)"));
            QCOMPARE(value(target, QStringLiteral("select receipt_no from customer where cust_name = 'After the move'"))
                         .toLongLong(),
                     next);
        }
    }

    // The shop's own settings travel with it: its name on every receipt, the
    // time zone its days are counted in, its payment methods.
    void moveCarriesTheShopsSettings()
    {
        makeFileShop();
        {
            Connection shop;
            openFile(shop, QStringLiteral("shop.db"));
            KELMORA_VERIFY_OK(ShopSettings::install(shop));
            // Three keys are written, which are the three rows the move has to report for
            // shop_setting.
            KELMORA_VERIFY_OK(ShopSettings::write(shop, {{QLatin1String(ShopSettings::NameKey), QStringLiteral("Saba Dry Cleaners")},
                                                          {QLatin1String(ShopSettings::TimeZoneKey), QStringLiteral("Asia/Karachi")},
                                                          {QLatin1String(ShopSettings::PaymentMethodsKey),
                                                           QStringLiteral("cash,easypaisa")}}));
        }

        const AdminRun moved = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.output));
        QVERIFY2(moved.lines().contains(QStringLiteral("  shop_setting: 3 rows")), qPrintable(moved.output));
        Connection target;
        KELMORA_VERIFY_OK(target.open(AppSettings::connection()));
        const Result<ShopSettings> settings = ShopSettings::read(target);
        KELMORA_VERIFY_OK(settings);
        QVERIFY(settings.value().fromDatabase());
        QCOMPARE(settings.value().details().name, QStringLiteral("Saba Dry Cleaners"));
        QCOMPARE(settings.value().timeZone().id(), QByteArray("Asia/Karachi"));
        // The methods are stored as one text with a comma between them and come back as a list, in
        // the order they were written.
        QCOMPARE(settings.value().paymentMethods(), (QStringList{QStringLiteral("cash"), QStringLiteral("easypaisa")}));
    }

    // Each row names the table that its insert fills, because the refusal has to name that table.
    void moveIntoADatabaseHoldingRowsIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("an order") << "customer" << "insert into customer (cust_name) values ('Kept')";
        QTest::newRow("an employee") << "emp" << "insert into emp (emp_name) values ('Kept')";
        QTest::newRow("an expenditure") << "monthly_expend" << "insert into monthly_expend (material) values (1)";
        // price_list is there to be filled only because addBesideTables has made it in the target
        // beforehand.
        QTest::newRow("a price beside the shop") << "price_list" << "insert into price_list (item, amount) values ('coat', 5)";
    }

    void moveIntoADatabaseHoldingRowsIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        makeFileShop();
        addBesideTables();
        TestDatabase::exec(insert);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("The target holds 1 rows in its table %1 already").arg(table)),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("; the counter still works on shop-file, which is as it was.")),
                 qPrintable(run.output));
        // The reason is a sentence with a full stop of its own, which has to be dropped where the
        // second half is joined on with a semicolon.
        QVERIFY2(!run.output.contains(QStringLiteral(".;")), qPrintable(run.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("shop-file"));
        // The row that was there stays and nothing is added to it. For the row "an employee", emp
        // holds 1 and the other three hold 0.
        for (const QString& other : {QStringLiteral("customer"), QStringLiteral("emp"), QStringLiteral("monthly_expend"),
                                     QStringLiteral("price_list")})
            QCOMPARE(TestDatabase::count(other), other == table ? 1 : 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("security")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 0);
    }

    // A store into the shop while it is copied: the check before the commit
    // finds it, the copy is undone and the next move finds the target empty.
    void storeDuringTheCopyUndoesItForTheNextMove_data()
    {
        // The table whose progress report sets off the store. It has to come after the changed
        // table in the copy, so that the change misses the copy: an order is stored when emp is
        // reported, with customer already copied.
        QTest::addColumn<QString>("storedWhileCopying");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("an order") << "emp" << "insert into customer (cust_name, price) values ('Late', 10)"
                                  << "The copy of the table customer holds 298 rows, the shop 299.";
        // An update leaves the number of rows as it was, so only a comparison of the values can
        // find it.
        QTest::newRow("an employee's overtime") << "security"
                                                << "update emp set address = 'Moved away' where emp_id = 3"
                                                << "The copy of the table emp holds other values than the shop.";
    }

    // Drives ShopCopy directly and not through the admin program, because the store has to fall at
    // a known point of the copy.
    void storeDuringTheCopyUndoesItForTheNextMove()
    {
        QFETCH(QString, storedWhileCopying);
        QFETCH(QString, store);
        QFETCH(QString, refusal);
        makeFileShop();
        addBesideTables();
        {
            Connection source;
            openFile(source, QStringLiteral("shop.db"));
            // A second connection to the same file plays the counter that goes on storing while
            // the first one is read.
            Connection counter;
            openFile(counter, QStringLiteral("shop.db"));
            Connection target;
            KELMORA_VERIFY_OK(target.open(settingsNaming(QStringLiteral("kelmora"))));
            // Declared after the target, so it is destroyed before it, while the connection is
            // still open. Nothing here commits the copy, and leaving the block is what undoes it.
            CopyTransaction copy(target);
            KELMORA_VERIFY_OK(copy.begun());
            bool stored = false;
            KELMORA_VERIFY_OK(ShopCopy::copy(source, copy, [&](const QString& table, qint64) {
                // The progress report may come more than once for a table. The flag keeps it to
                // one store: a second order would make 300 in the shop and not the 299 the refusal
                // names.
                if (table == storedWhileCopying && !stored) {
                    exec(counter, store);
                    stored = true;
                }
            }));
            // Had the table never been reported, nothing would have been stored and the rest of
            // the test would show nothing.
            QVERIFY(stored);
            // Reads the copy through the connection that holds the transaction, since its
            // uncommitted rows cannot be seen from another one.
            const Outcome verified = ShopCopy::verify(source, copy.connection());
            QVERIFY(!verified.ok());
            QCOMPARE(verified.error().description, refusal);
        }
        // Comes after the block, when the copy is gone. The late store itself stays in the shop
        // file, so the next move has to carry it.
        verifyTargetEmpty();
        verifyNextMoveSucceeds();
    }

    // The check of what the copy can store refuses it: a shop without a
    // password could not be logged on to.
    void moveRefusedByTheStoreCheckKeepsNothing()
    {
        makeFileShop();
        {
            Connection source;
            openFile(source, QStringLiteral("shop.db"));
            exec(source, QStringLiteral("delete from security"));
        }

        const AdminRun refused = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});

        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.output.contains(QStringLiteral("security holds no password")), qPrintable(refused.output));
        QVERIFY2(refused.output.contains(QStringLiteral("the copy in kelmora cannot take new rows as it is (above); "
                                                        "nothing of it was kept in kelmora; the counter still works on "
                                                        "shop-file, which is as it was.")),
                 qPrintable(refused.output));
        // The message of success must not appear either: the rows were written, but none of them
        // was kept.
        QVERIFY2(!refused.output.contains(QStringLiteral("Copied the shop")), qPrintable(refused.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("shop-file"));
        verifyTargetEmpty();

        {
            // Puts the password back into the source, or the next move would be refused for the
            // same reason.
            Connection source;
            openFile(source, QStringLiteral("shop.db"));
            exec(source, QStringLiteral("insert into security (password) values (?)"),
                 {*PasswordHash::hash(QStringLiteral("Counter7"))});
        }
        verifyNextMoveSucceeds();
    }

    // kill -9 while the copy is written: the server rolls back what the
    // program's transaction held, and the next move finds the target empty.
    // The test's own lock on the price list holds the move after it has
    // written the shop's four tables and the day book's.
    void moveKilledDuringTheCopyLeavesTheTargetForTheNext()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("a server's lock holds the move in its copy: run with the PostgreSQL test server");
        makeFileShop();
        addBesideTables();
        Connection holder;
        KELMORA_VERIFY_OK(holder.open(settingsNaming(QStringLiteral("kelmora"))));
        // PostgreSQL holds a table lock until the end of the transaction that took it, so the lock
        // needs one that stays open until the rollback below.
        QVERIFY(holder.database().transaction());
        // Share mode lets others read the table but holds up their inserts. The move can still see
        // that price_list is empty and stops only when it comes to write there.
        exec(holder, QStringLiteral("lock table price_list in share mode"));

        QProcess move;
        // Errors then come out together with the ordinary output, which the loop below prints if
        // the move ends too early.
        move.setProcessChannelMode(QProcess::MergedChannels);
        move.start(adminProgram(), {QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});
        QVERIFY(move.waitForStarted());
        // Counts the sessions other than this one that wait for a lock on price_list. One such
        // session means that the move has reached the point where it is held.
        const QString waiting = QStringLiteral(
            "select count(*) from pg_locks l join pg_class c on c.oid = l.relation "
            "where c.relname = 'price_list' and not l.granted and l.pid <> pg_backend_pid()");
        // Each turn waits up to 20 milliseconds for the process to end, which serves as the pause
        // between two queries. A move that ends without ever waiting for the lock fails the test
        // here with its output, so the loop does not go on after it.
        while (value(holder, waiting).toInt() == 0)
            QVERIFY2(!move.waitForFinished(20), qPrintable(QString::fromUtf8(move.readAll())));
        // The orders are written by now but not committed, so another connection sees none of
        // them.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
        ::kill(pid_t(move.processId()), SIGKILL);
        QVERIFY(move.waitForFinished());
        // Qt reports a process ended by a signal as crashed. This shows that the kill ended the
        // move and that it had not finished by itself.
        QCOMPARE(move.exitStatus(), QProcess::CrashExit);
        // Gives the lock back before the next move, which would otherwise wait for it in the same
        // place.
        QVERIFY(holder.database().rollback());

        verifyTargetEmpty();
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("shop-file"));
        verifyNextMoveSucceeds();
    }

    // A counter still open on the shop would go on storing where the shop
    // no longer is.
    void moveOfAShopOpenInAProgramIsRefused()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("a file held open: run with the SQLite data source");
        makeFileShop();
        Connection counter;
        openFile(counter, QStringLiteral("shop.db"));
        // SQLite puts off the real opening of a file until it is first used, so a query is needed
        // before the file counts as open. The connection lives to the end of the test and so stays
        // open during the move.
        QVERIFY(value(counter, QStringLiteral("select count(*) from customer")).isValid());

        const AdminRun run = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora")});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("Close Kelmora DB at every counter first")), qPrintable(run.output));
        QCOMPARE(AppSettings::connection().dataSourceName, QStringLiteral("shop-file"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
    }

    // The set-up of a server on a counter whose shop is in its embedded
    // database: refused before the server is touched, then prepared under a
    // data source of its own without a password of its own, and the move
    // takes the shop there with the password it had.
    void serverSetupBesideAnEmbeddedShopIsRefusedUntilTheShopMoves()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("a server's set-up: run with the PostgreSQL test server");
        // The name stands for two data sources in this test. In the test's own settings it is the
        // PostgreSQL server, whose address is read here; on the private computer made below it is
        // the embedded database.
        const QString name = QStringLiteral("kelmora");
        const QStringList server = {QStringLiteral("--host"), DataSourceRegistry::value(name, QStringLiteral("Servername")),
                                    QStringLiteral("--port"), DataSourceRegistry::value(name, QStringLiteral("Port")),
                                    QStringLiteral("--database"), DataSourceRegistry::value(name, QStringLiteral("Database")),
                                    QStringLiteral("--user"), AppSettings::connection().user};
        // Takes away the tables that init has made. The server is then bare, and the set-up has to
        // make them itself.
        TestDatabase::exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        TestDatabase::exec(QStringLiteral("CREATE SCHEMA public"));
        // With the schema emptied, a count of 0 shows that a refused set-up has made no table on
        // the server.
        const auto serverTables = [] {
            return TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.tables "
                                                       "where table_schema = 'public'"))
                .toInt();
        };

        QTemporaryDir folder;
        // The admin program gets an environment with settings and data sources in the temporary
        // folder, so the set-ups and moves below leave the test's own settings alone.
        QProcessEnvironment computer = privateComputer(folder, TestDatabase::directory() + QStringLiteral("/odbcinst.ini"));
        computer.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), QStringLiteral("Counter7"));
        QVERIFY(runAdmin({QStringLiteral("setup")}, computer).exitCode == 0);
        // Removed once the embedded shop has its password. A password found on the server later
        // can then only have come with the move.
        computer.remove(QStringLiteral("KELMORA_INITIAL_PASSWORD"));
        QVERIFY(runAdmin({QStringLiteral("demo"), QStringLiteral("--orders"), QStringLiteral("20")}, computer).exitCode == 0);
        computer.insert(QStringLiteral("KELMORA_DB_PASSWORD"), AppSettings::connection().password);

        const AdminRun refused = runAdmin(QStringList{QStringLiteral("setup-postgresql")} + server, computer);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.output.contains(QStringLiteral("uses the embedded database ")), qPrintable(refused.output));
        QVERIFY2(refused.output.contains(QStringLiteral("kelmora-admin move --to")), qPrintable(refused.output));
        QVERIFY2(!refused.output.contains(QStringLiteral("password is")), qPrintable(refused.output));
        QCOMPARE(serverTables(), 0);

        // The name of the data source is a good one this time, so the unknown mode alone is the
        // reason for the refusal, and it too comes before any table is made.
        const AdminRun badMode = runAdmin(QStringList{QStringLiteral("setup-postgresql"), QStringLiteral("--dsn"),
                                                      QStringLiteral("kelmora-server"), QStringLiteral("--ssl-mode"),
                                                      QStringLiteral("sometimes")}
                                              + server,
                                          computer);
        QCOMPARE(badMode.exitCode, 1);
        QVERIFY2(badMode.output.contains(QStringLiteral("--ssl-mode takes one of disable, allow, prefer, require")),
                 qPrintable(badMode.output));
        QCOMPARE(serverTables(), 0);

        const AdminRun prepared = runAdmin(QStringList{QStringLiteral("setup-postgresql"), QStringLiteral("--dsn"),
                                                       QStringLiteral("kelmora-server")}
                                               + server,
                                           computer);
        QVERIFY2(prepared.exitCode == 0, qPrintable(prepared.output));
        QVERIFY2(prepared.lines().contains(QStringLiteral("No shop password is stored: the shop moved in brings its own.")),
                 qPrintable(prepared.output));
        QVERIFY2(prepared.lines().contains(QStringLiteral("The counter still works on the data source kelmora; to move "
                                                          "its shop to kelmora-server, run: kelmora-admin move --to "
                                                          "kelmora-server")),
                 qPrintable(prepared.output));
        // The tables are there now but hold no rows, as the move into them requires.
        QCOMPARE(TestDatabase::count(QStringLiteral("security")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("payment")), 0);

        // This is the settings file of the private computer, and the name kelmora in it means the
        // embedded database. The set-up has left the counter there.
        const QString settingsFile = folder.filePath(QStringLiteral("config/kelmora/kelmora.ini"));
        QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("connection/data_source")).toString(),
                 QStringLiteral("kelmora"));
        // The user for the server is given here and has to be stored with the new data source, as
        // the settings read below show. The password comes from the environment, and the output
        // must not repeat it.
        const AdminRun moved = runAdmin({QStringLiteral("move"), QStringLiteral("--to"), QStringLiteral("kelmora-server"),
                                         QStringLiteral("--user"), AppSettings::connection().user},
                                        computer);
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.output));
        QVERIFY2(!moved.output.contains(AppSettings::connection().password), qPrintable(moved.output));
        // The 20 orders that the demo command was told to make.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 20);
        QVERIFY(PasswordHash::matches(TestDatabase::scalar(QStringLiteral("select password from security")).toString(),
                                      QStringLiteral("Counter7")));
        const QSettings settings(settingsFile, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("connection/data_source")).toString(), QStringLiteral("kelmora-server"));
        QCOMPARE(settings.value(QStringLiteral("connection/user")).toString(), AppSettings::connection().user);

        // The check has to connect with what is stored on this computer, without help from the
        // environment.
        computer.remove(QStringLiteral("KELMORA_DB_PASSWORD"));
        const AdminRun checked = runAdmin({QStringLiteral("check")}, computer);
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
        // No mode was given at the set-up of kelmora-server, so it got prefer, which also accepts
        // a connection without encryption.
        QVERIFY2(checked.lines().contains(QStringLiteral("connection: not encrypted (SSLmode prefer)")),
                 qPrintable(checked.output));
        QVERIFY2(checked.lines().contains(QStringLiteral("payment: present")), qPrintable(checked.output));

        // A mode chosen is the one written.
        computer.insert(QStringLiteral("KELMORA_DB_PASSWORD"), AppSettings::connection().password);
        const AdminRun chosen = runAdmin(QStringList{QStringLiteral("setup-postgresql"), QStringLiteral("--dsn"),
                                                     QStringLiteral("kelmora-tls"), QStringLiteral("--ssl-mode"),
                                                     QStringLiteral("verify-full")}
                                             + server,
                                         computer);
        QVERIFY2(chosen.exitCode == 0, qPrintable(chosen.output));
        QFile sources(folder.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(sources.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(sources.readAll());
        const QString section = written.mid(written.indexOf(QStringLiteral("[kelmora-tls]")));
        // The line ends on both sides make it match a whole line and not the beginning of a longer
        // value.
        QVERIFY2(section.contains(QStringLiteral("\nSSLmode=verify-full\n")), qPrintable(written));
        // Adding the second data source must leave the section of the first one, and its mode, in
        // the file.
        QVERIFY2(written.contains(QStringLiteral("[kelmora-server]")) && written.contains(QStringLiteral("SSLmode=prefer")),
                 qPrintable(written));
    }
};

// The include after this line is needed because a class with Q_OBJECT is declared in a source file
// and not in a header: the code that moc makes for it has to be compiled here.
KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ShopMoveTest)
#include "tst_shopmove.moc"
