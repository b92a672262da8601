// The admin tool around a shop's own data: the day book added to a shop
// database made elsewhere without changing its four tables, a demo refused
// where any shop row is, the README's demo recipe leaving the real shop as
// it was, and the shop's name, address, phone and receipt footer as the
// shop's settings.

#include "adminprocess.h"
#include "connection.h"
#include "customertable.h"
#include "embeddeddatabase.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {
// A file that cannot be opened gives the same empty bytes as an empty file. A test that compares
// two readings should therefore first check that the earlier one is not empty, or a missing file
// would pass as unchanged.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Each row becomes one text, its values joined by a bar and a null written as <null>, so that null
// and an empty text stay apart. A failed query is returned as a text of its own instead of
// stopping the test; the caller has to look for "failed: ".
QStringList valuesOf(Connection& connection, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(connection.database());
    query.prepare(sql);
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    if (!query.exec())
        return {QStringLiteral("failed: ") + sql};
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    // The select statements here give no order, so the rows are sorted to make two readings
    // comparable.
    rows.sort();
    return rows;
}

// Everything the database says of the shop's four tables: each column's
// declaration and every stored value.
QStringList shopTablesAsStored()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return {QStringLiteral("no connection")};
    QStringList described;
    for (const char* table : {"customer", "emp", "monthly_expend", "security"}) {
        const QString name = QLatin1String(table);
        // SQLite keeps the whole create statement as text, which shows a changed declaration at
        // once. The other engines are asked for their columns one by one; the position is part of
        // each row, so a column that moved is noticed although valuesOf() sorts as text and puts
        // position 10 before 2.
        described << (TestDatabase::engine() == Engine::SQLite
                          ? valuesOf(connection, QStringLiteral("select sql from sqlite_master where name = ?"), {name})
                          : valuesOf(connection,
                                     QStringLiteral("select ordinal_position, column_name, data_type, is_nullable, "
                                                    "column_default from information_schema.columns where "
                                                    "table_schema = 'public' and table_name = ?"),
                                     {name}));
        // A table name cannot be bound as a parameter, so it is put into the statement; the names
        // come from the fixed list above.
        described << valuesOf(connection, QStringLiteral("select * from %1").arg(name));
    }
    return described;
}
}  // namespace

// Each test runs the admin tool as the operator would, with arguments and an environment, then
// looks at its exit code, its output and what it left in the database and the files. Qt Test calls
// init() before each test function and each data row, so the rows one case inserts are not there
// for the next. The tests that work in a folder of their own leave the shared test database alone.
class AdminShopTest : public QObject {
    Q_OBJECT

private:
    // Handed to privateComputer() by the tests that set up a shop in a temporary folder.
    QString driverList() const { return TestDatabase::directory() + QStringLiteral("/odbcinst.ini"); }

private slots:
    void init() { TestDatabase::recreate(); }

    // Another tool's shop: columns in another order, one of its own, keys of
    // its own or none.
    void dayBookAddedToAShopMadeElsewhereChangesNoneOfItsTables()
    {
        QStringList reversed;
        // prepend() turns the catalogue's order round, so code that relied on column positions
        // would read the wrong values. The type follows from the kind: an amount becomes
        // NUMERIC(19,4), a date DATE, a whole number INTEGER and the rest VARCHAR(80), while the
        // key takes the type the test database names for it.
        for (const ColumnSpec& column : CustomerTable::Columns)
            reversed.prepend(QLatin1String(column.name) + QLatin1Char(' ')
                             + (QLatin1String(column.name) == QLatin1String(CustomerTable::Key)
                                    ? TestDatabase::assignedKeyType()
                                    : column.kind == ColumnKind::Amount
                                        ? QStringLiteral("NUMERIC(19,4)")
                                        : column.kind == ColumnKind::Date
                                            ? QStringLiteral("DATE")
                                            : column.kind == ColumnKind::Integer ? QStringLiteral("INTEGER")
                                                                                 : QStringLiteral("VARCHAR(80)")));
        // counter_no is the column of the other tool's own, placed first so that it shifts all the
        // others by one.
        TestDatabase::replaceTable(QStringLiteral("customer"), QStringLiteral("counter_no INTEGER, ") + reversed.join(QStringLiteral(", ")));
        // This table and the next are made without a key column. The word date is quoted because
        // it is also the name of a type.
        TestDatabase::replaceTable(QStringLiteral("monthly_expend"),
                                   QStringLiteral("\"date\" DATE, material NUMERIC(19,4), plastic_bag NUMERIC(19,4), "
                                                  "hanger NUMERIC(19,4), printer NUMERIC(19,4), elect_bill NUMERIC(19,4), "
                                                  "phone_bill NUMERIC(19,4), gas_bill NUMERIC(19,4), water_bill "
                                                  "NUMERIC(19,4), maintain NUMERIC(19,4), stationary NUMERIC(19,4), "
                                                  "tot_monthly_expend NUMERIC(19,4)"));
        TestDatabase::replaceTable(QStringLiteral("security"), QStringLiteral("password VARCHAR(128)"));
        // {d '...'} is the ODBC form of a date, which the driver turns into what its engine
        // understands, so the same insert serves them all.
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, phone, order_date, price, counter_no) values "
                                          "('Ayesha', '0300 1234567', {d '2024-03-01'}, 1250.5, 2), "
                                          "('Bilal', '0321 7654321', {d '2024-03-02'}, 80, 1)"));
        TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary, \"date\") values ('Imran', 15000, {d '2024-03-31'})"));
        TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", material) values ({d '2024-03-31'}, 310.25)"));
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));
        const QStringList before = shopTablesAsStored();
        // This proves that the reading is worth comparing. In the catalogue's order the name comes
        // before the phone with one column between them; turned round, the phone comes first, the
        // column left out of the insert reads <null>, and the name follows. Without the second
        // test, a query that fails both before and after would count as unchanged.
        QVERIFY2(before.join(QLatin1Char('\n')).contains(QStringLiteral("0300 1234567|<null>|Ayesha"))
                     && !before.join(QLatin1Char('\n')).contains(QStringLiteral("failed: ")),
                 qPrintable(before.join(QLatin1Char('\n'))));
        TestDatabase::reconnect();

        // The tool runs as a process of its own and reaches the database through its own
        // connection.
        const AdminRun added = runAdmin({QStringLiteral("add-day-book")});

        QVERIFY2(added.exitCode == 0, qPrintable(added.output));
        QVERIFY2(added.lines().contains(QStringLiteral("Added order_status, payment, price_list, shop_setting, receipt_issued, "
                                                       "payment_method, day_close, day_close_method, garment_note and message_sent to the "
                                                     "database of "
                                                       "kelmora; the orders, employees, expenditures and the password "
                                                       "are as they were.")),
                 qPrintable(added.output));
        // Declarations and values are compared together, so a column added to one of the four
        // tables fails here as much as a changed row.
        QCOMPARE(shopTablesAsStored(), before);
        for (const char* table : {"order_status", "payment", "price_list"})
            QCOMPARE(TestDatabase::count(QLatin1String(table)), 0);
        TestDatabase::reconnect();

        // A second run must be harmless: it ends with 0 like the first, but says that nothing was
        // changed.
        const AdminRun again = runAdmin({QStringLiteral("add-day-book")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("has the day book's and the price list's tables already; nothing "
                                                      "was changed.")),
                 qPrintable(again.output));
        QCOMPARE(shopTablesAsStored(), before);
    }

    // With one of the four tables gone, the database must be refused as a whole, by name of the
    // missing table.
    void dayBookIsNotAddedToADatabaseThatIsNoShop()
    {
        TestDatabase::exec(QStringLiteral("drop table emp"));
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("add-day-book")});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("is not a complete shop (missing table emp)")), qPrintable(run.output));
        // The tables are listed through a fresh connection after the run. The missing payment
        // table shows that the tool checked the shop before it created anything.
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QVERIFY(!connection.database().tables().contains(QStringLiteral("payment")));
    }

    // Each case fills a different one of the three tables, so a check that looked at the orders
    // alone would fail the other two.
    void demoIsRefusedWhereAnyShopRowIs_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("an order") << "customer" << "insert into customer (cust_name) values ('Kept')";
        QTest::newRow("an employee") << "emp" << "insert into emp (emp_name) values ('Kept')";
        QTest::newRow("an expenditure") << "monthly_expend" << "insert into monthly_expend (material) values (1)";
    }

    void demoIsRefusedWhereAnyShopRowIs()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        TestDatabase::exec(insert);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("demo"), QStringLiteral("--orders"), QStringLiteral("5")});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("The database holds a shop's data already (1 row in %1).").arg(table)),
                 qPrintable(run.output));
        // The refused run must neither add nor remove rows. For the case "an order" the counts
        // have to be 1, 0 and 0.
        for (const QString& other : {QStringLiteral("customer"), QStringLiteral("emp"), QStringLiteral("monthly_expend")})
            QCOMPARE(TestDatabase::count(other), other == table ? 1 : 0);
    }

    // The first case needs the singular twice, the second the plural twice.
    void demoSaysHowManyOrdersOverHowManyYears_data()
    {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("said");
        QTest::newRow("one of each") << "1" << "1" << "Wrote a demo shop of 1 order over 1 year up to ";
        QTest::newRow("several") << "3" << "2" << "Wrote a demo shop of 3 orders over 2 years up to ";
    }

    void demoSaysHowManyOrdersOverHowManyYears()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the same on every engine: run with the SQLite data source");
        QFETCH(QString, orders);
        QFETCH(QString, years);
        QFETCH(QString, said);

        // The fixed seed gives the end of the tool's line a known text to look for.
        const AdminRun run = runAdmin({QStringLiteral("demo"), QStringLiteral("--orders"), orders,
                                       QStringLiteral("--years"), years, QStringLiteral("--seed"), QStringLiteral("7")});

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QStringList lines = run.lines();
        // The line is matched at its start and its end, which leaves open what the tool writes
        // between "up to " and the seed. It may stand anywhere in the output.
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&said](const QString& line) {
                                 return line.startsWith(said) && line.endsWith(QStringLiteral(" (seed 7)."));
                             }),
                 qPrintable(run.output));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), orders.toInt());
    }

    // The recipe of the README's "Trying a demo shop", on a computer whose
    // real shop has just been set up and holds nothing yet.
    void demoRecipeLeavesTheRealShopAsItWas()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the same on every engine: run with the SQLite data source");
        // The folder plays the part of a whole computer, with settings, data and ODBC sources of
        // its own, and is deleted when the test ends.
        QTemporaryDir folder;
        QProcessEnvironment computer = privateComputer(folder, driverList());
        computer.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), QStringLiteral("Counter7"));
        // Setup without options uses the default places, which are the paths read below.
        QVERIFY(runAdmin({QStringLiteral("setup")}, computer).exitCode == 0);
        const QString realDatabase = folder.filePath(QStringLiteral("data/kelmora/kelmora.db"));
        const QString realSettings = folder.filePath(QStringLiteral("config/kelmora/kelmora.ini"));
        const QString sources = folder.filePath(QStringLiteral("odbc.ini"));
        const QByteArray database = contentOf(realDatabase);
        const QByteArray settings = contentOf(realSettings);
        const QByteArray registered = contentOf(sources);
        // All three must have been found and filled, since contentOf() would give equal empty
        // bytes for a missing file before and after.
        QVERIFY(!database.isEmpty() && !settings.isEmpty() && !registered.isEmpty());

        // The demo starts as a copy of the same computer and changes only its password and the
        // settings file, so both shops still share one list of data sources. That shared list is
        // where a careless setup could harm the real shop.
        QProcessEnvironment demo = computer;
        demo.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), QStringLiteral("Demo1"));
        demo.insert(QStringLiteral("KELMORA_CONFIG"), folder.filePath(QStringLiteral("kelmora-demo/kelmora.ini")));
        // The name and the database file are both given, so neither falls back to the default the
        // real shop uses.
        const AdminRun made = runAdmin({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("kelmora-demo"),
                                        QStringLiteral("--database"), folder.filePath(QStringLiteral("kelmora-demo/demo.db"))},
                                       demo);
        QVERIFY2(made.exitCode == 0, qPrintable(made.output));
        const AdminRun filled = runAdmin({QStringLiteral("demo"), QStringLiteral("--orders"), QStringLiteral("50"),
                                          QStringLiteral("--years"), QStringLiteral("1")},
                                         demo);
        QVERIFY2(filled.exitCode == 0, qPrintable(filled.output));
        // Run with nothing but the demo's environment, this shows that the settings file alone
        // leads the tool to the demo; the space after the name keeps a longer name from matching.
        const AdminRun checked = runAdmin({QStringLiteral("check")}, demo);
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
        QVERIFY2(checked.lines().value(0).startsWith(QStringLiteral("Data source kelmora-demo ")), qPrintable(checked.output));
        // A new shop is made with the day book's tables.
        QVERIFY2(checked.lines().contains(QStringLiteral("payment: present"))
                     && checked.lines().contains(QStringLiteral("price_list: present")),
                 qPrintable(checked.output));

        QCOMPARE(contentOf(realDatabase), database);
        // In its write-ahead mode SQLite can keep new pages in the file ending in -wal while the
        // main file stays the same, so the comparison above is not enough by itself.
        QVERIFY(!QFile::exists(realDatabase + QStringLiteral("-wal")) || contentOf(realDatabase + QStringLiteral("-wal")).isEmpty());
        QCOMPARE(contentOf(realSettings), settings);
        // The demo's data source is added to this file, so it may grow; what the real shop
        // registered must still stand unchanged at its start.
        QVERIFY(contentOf(sources).startsWith(registered));
        // Opened by its path rather than through a data source, so the count comes from the demo's
        // file whatever the settings say.
        Connection demoShop;
        KELMORA_VERIFY_OK(demoShop.openDriverText(
            EmbeddedDatabase::connectionText(folder.filePath(QStringLiteral("kelmora-demo/demo.db")))));
        QSqlQuery orders(demoShop.database());
        QVERIFY(orders.exec(QStringLiteral("select count(*) from customer")) && orders.next());
        QCOMPARE(orders.value(0).toInt(), 50);
    }

    // The shop's details go into its database, so that a second counter on
    // the same database prints the same header; a counter's own settings
    // file no longer decides them.
    void shopDetailsAreTheDatabaseSettingsTheSetupWrites()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the same on every engine: run with the SQLite data source");
        QTemporaryDir folder;
        QProcessEnvironment computer = privateComputer(folder, driverList());
        computer.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), QStringLiteral("Counter7"));
        const QString settingsFile = folder.filePath(QStringLiteral("config/kelmora/kelmora.ini"));
        const QString databaseFile = folder.filePath(QStringLiteral("data/kelmora/kelmora.db"));
        const QByteArray previous = qgetenv(AppSettings::ConfigFileVariable);
        // Set for the test process itself, because AppSettings::writeShopDetails() is called
        // directly further down and has to write into this folder's file.
        qputenv(AppSettings::ConfigFileVariable, settingsFile.toLocal8Bit());
        // A failed check returns from the function at once, so the old value is put back by a
        // guard and not by a last line that might not be reached.
        const auto restore = qScopeGuard([&] { qputenv(AppSettings::ConfigFileVariable, previous); });
        // Opens the database anew at each call, so what a run of the tool has just written is
        // seen. A failed opening or reading gives nothing, which a test has to rule out before it
        // uses the value.
        const auto stored = [&] {
            Connection connection;
            const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(databaseFile));
            const Result<ShopSettings> read = opened.ok() ? ShopSettings::read(connection) : Result<ShopSettings>(opened.error());
            return read.ok() ? std::optional<ShopSettings>(read.value()) : std::nullopt;
        };

        // All the details in one run, with an ampersand, a comma, a plus sign and spaces among
        // them, which must arrive as they were typed.
        const AdminRun first = runAdmin({QStringLiteral("setup"), QStringLiteral("--shop-name"),
                                         QStringLiteral("Neat & Tidy Cleaners"), QStringLiteral("--shop-address"),
                                         QStringLiteral("12 Mall Road, Lahore"), QStringLiteral("--shop-phone"),
                                         QStringLiteral("+92 42 1234567"), QStringLiteral("--receipt-footer"),
                                         QStringLiteral("Garments not collected in 90 days go to charity."),
                                         QStringLiteral("--time-zone"), QStringLiteral("Asia/Karachi")},
                                        computer);
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        QVERIFY2(first.lines().contains(QStringLiteral("Wrote the shop's name, address, phone, receipt footer and time "
                                                       "zone into the shop's database, for every counter.")),
                 qPrintable(first.output));
        ShopDetails expected;
        expected.name = QStringLiteral("Neat & Tidy Cleaners");
        expected.address = QStringLiteral("12 Mall Road, Lahore");
        expected.phone = QStringLiteral("+92 42 1234567");
        expected.receiptFooter = QStringLiteral("Garments not collected in 90 days go to charity.");
        QVERIFY(stored());
        QCOMPARE(stored()->details(), expected);
        QCOMPARE(stored()->timeZone().id(), QByteArray("Asia/Karachi"));
        // The name must be in the database alone; a second copy in the settings file could come to
        // differ from it.
        QVERIFY(!QSettings(settingsFile, QSettings::IniFormat).contains(QStringLiteral("shop/name")));

        // A second counter: a settings file of its own that names the same
        // data source and nothing of the shop.
        QProcessEnvironment second = computer;
        const QString secondSettings = folder.filePath(QStringLiteral("second/kelmora.ini"));
        // QFile::copy() does not create folders, so this one has to exist first.
        QDir().mkpath(folder.filePath(QStringLiteral("second")));
        QFile::copy(settingsFile, secondSettings);
        second.insert(QStringLiteral("KELMORA_CONFIG"), secondSettings);
        // Without options the command shows the details. The second counter typed none of them, so
        // they can only have come from the shared database.
        const AdminRun shown = runAdmin({QStringLiteral("shop")}, second);
        QVERIFY2(shown.exitCode == 0, qPrintable(shown.output));
        for (const QString& line : {QStringLiteral("Name: Neat & Tidy Cleaners"), QStringLiteral("Address: 12 Mall Road, Lahore"),
                                    QStringLiteral("Time zone: Asia/Karachi")})
            QVERIFY2(shown.lines().contains(line), qPrintable(shown.output));

        // Later, one of them alone; the rest and the shop stay, and what
        // the tool says of the settings file is true.
        const AdminRun footer = runAdmin({QStringLiteral("setup"), QStringLiteral("--receipt-footer"),
                                          QStringLiteral("Closed on Sundays")},
                                         computer);
        QVERIFY2(footer.exitCode == 0, qPrintable(footer.output));
        // The environment still carries a first password, but the shop exists already, so the tool
        // must not speak of one.
        QVERIFY2(!footer.output.contains(QStringLiteral("password")), qPrintable(footer.output));
        QVERIFY2(footer.output.contains(QStringLiteral("kelmora.ini exists already; its connection settings are left as they are."))
                     && footer.output.contains(QStringLiteral("kelmora.db exists already; its tables are left as they are.")),
                 qPrintable(footer.output));
        QVERIFY2(footer.lines().contains(QStringLiteral("Wrote the shop's receipt footer into the shop's database, for "
                                                        "every counter.")),
                 qPrintable(footer.output));
        // Only the footer changes in what is expected; the comparison therefore also fails if
        // setup had emptied the name, address or phone it was not given.
        expected.receiptFooter = QStringLiteral("Closed on Sundays");
        QCOMPARE(stored()->details(), expected);

        // The counter's own file names another shop: the database's wins.
        ShopDetails own;
        own.name = QStringLiteral("Old Name");
        // Writes the other name into the counter's file, after which the database must still give
        // the details written by setup.
        KELMORA_VERIFY_OK(AppSettings::writeShopDetails(own));
        QCOMPARE(stored()->details(), expected);

        // Taken after the last accepted change, so any write by a refused run shows as a
        // difference in the file's bytes.
        const QByteArray kept = contentOf(databaseFile);
        // One wrong value per case: a name of two lines, a name of 81 characters where 80 are
        // allowed, a time zone that does not exist and an unknown rounding.
        for (const QStringList& refused :
             {QStringList{QStringLiteral("--shop-name"), QStringLiteral("Neat\nTidy")},
              QStringList{QStringLiteral("--shop-name"), QString(81, QLatin1Char('x'))},
              QStringList{QStringLiteral("--time-zone"), QStringLiteral("Asia/Lahore City")},
              QStringList{QStringLiteral("--rounding"), QStringLiteral("anna")}}) {
            const AdminRun run = runAdmin(QStringList{QStringLiteral("shop")} + refused, computer);
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(contentOf(databaseFile), kept);
        }
        // Setup must hold to the same limit as the shop command and say what it is.
        const AdminRun longName =
            runAdmin({QStringLiteral("setup"), QStringLiteral("--shop-name"), QString(81, QLatin1Char('x'))}, computer);
        QVERIFY2(longName.output.contains(QStringLiteral("The shop's name must be one line of at most 80 characters.")),
                 qPrintable(longName.output));
        QCOMPARE(contentOf(databaseFile), kept);
        // A newly made ShopDetails still has the built-in name: what was written above belongs to
        // the one shop and not to the defaults.
        QCOMPARE(ShopDetails().name, QStringLiteral("Kelmora Dry Cleaners"));
    }

    // A shop's database made elsewhere, without the table: the details go
    // into the counter's settings file as they always did, and what has no
    // place there is refused with the way to add the table.
    void shopDetailsOfADatabaseWithoutTheTableStayInTheSettingsFile()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the same on every engine: run with the SQLite data source");
        TestDatabase::reconnect();
        // This run uses the shared test database, which has no settings table, as the last check
        // confirms. The name is then read back through AppSettings, that is, from the settings
        // file.
        const AdminRun named = runAdmin({QStringLiteral("shop"), QStringLiteral("--shop-name"), QStringLiteral("Corner Cleaners")});
        QVERIFY2(named.exitCode == 0, qPrintable(named.output));
        QCOMPARE(AppSettings::shopDetails().name, QStringLiteral("Corner Cleaners"));
        QVERIFY2(named.lines().contains(QStringLiteral("Name: Corner Cleaners")), qPrintable(named.output));

        // A time zone has no place in the settings file, so the tool must fail and name the
        // command that adds the table, rather than drop the value in silence.
        const AdminRun zone = runAdmin({QStringLiteral("shop"), QStringLiteral("--time-zone"), QStringLiteral("Asia/Karachi")});
        QCOMPARE(zone.exitCode, 1);
        QVERIFY2(zone.output.contains(QStringLiteral("kelmora-admin upgrade")), qPrintable(zone.output));
        // The refusal only advises; it must not have created the table on its own.
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QVERIFY(!connection.database().tables().contains(QLatin1String(ShopSettings::Table)));
    }
};

// The generated file included below holds the code Q_OBJECT needs; as the class is declared in
// this source file, it has to come after it.
KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(AdminShopTest)
#include "tst_adminshop.moc"
