// kelmora-admin check on shop databases made elsewhere, where new rows would
// fail or get no number: a receipt number that is not the key, columns
// whose types cannot hold their values, an empty security table, a number
// sequence behind its key. Each is one line saying what to run, and what it
// says to run mends it; the day book's tables are listed, never a problem.

#include "adminprocess.h"
#include "customertable.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
using TypeOf = std::function<QString(const ColumnSpec&)>;

// Gives each column kind the type that can hold its values, so a table built with it has no type
// problem of its own. Text leaves the switch by its break and gets the VARCHAR after it. With no
// default label, a compiler can warn when a kind is added to ColumnKind and not handled here.
QString ownType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Amount:
        return QStringLiteral("NUMERIC(19,4)");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("VARCHAR(255)");
}

// The customer table's columns, each declared as typeOf says.
QString customerColumns(const TypeOf& typeOf)
{
    // Follows CustomerTable::Columns instead of a list written here, so a column added to the
    // program's table is in the test tables too. The result goes between the brackets of a CREATE
    // TABLE, as "name type, name type".
    QStringList columns;
    for (const ColumnSpec& column : CustomerTable::Columns)
        columns << QLatin1String(column.name) + QLatin1Char(' ') + typeOf(column);
    return columns.join(QStringLiteral(", "));
}

// The type for raw bytes has a different name on each engine: PostgreSQL knows no BLOB, and the
// check's lines repeat the declared name.
QString binaryType()
{
    return TestDatabase::engine() == Engine::PostgreSQL ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
}

// An empty security table is a problem line of its own, so a test that counts problem lines or
// expects exit code 0 calls this first.
void addPassword()
{
    TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));
}

// The SQL that a problem line says to run, after "run: ".
QString statementsIn(const QString& line)
{
    // The separator "; run: " is 7 characters long, so the SQL starts at + 7: "x; run: SELECT 1"
    // gives "SELECT 1". A line without it gives an empty string, which the caller takes as nothing
    // to run.
    const qsizetype at = line.indexOf(QStringLiteral("; run: "));
    return at < 0 ? QString() : line.mid(at + 7);
}

// The lines of the run that are neither what check tells of every database
// nor its last line: the problems.
QStringList problemLines(const AdminRun& run)
{
    // What is not listed here counts as a problem, so a new line of information printed by check
    // must be added or the tests that count problems fail. Most entries match only the start of a
    // line. Those ending in $ match the whole line, so that a changed ending shows up as a
    // problem. The day book's tables are listed by name with both present and absent, as neither
    // state is a fault.
    static const QRegularExpression told(QStringLiteral(
        "^(Data source |\\w+: rows found by |\\w+: new rows get their |\\w+: a new row needs no value |"
        "security\\.password: declared width \\d+; a stored password needs \\d+ characters$|"
        "(order_status|payment|price_list|shop_setting|receipt_issued|payment_method|day_close|day_close_method|garment_note|message_sent): (present|absent)|connection: |server: |connections: |last good backup: |customer: the receipt numbers of deleted orders would be given again |warning: |The database |"
        "A trial new .* stored and taken back(: the next receipt number is \\d+)?\\.$|"
        "Every stored value reads as its column's kind\\.$)"));
    QStringList problems;
    for (const QString& line : run.lines()) {
        if (!told.match(line).hasMatch())
            problems << line;
    }
    return problems;
}
}  // namespace

// Each test spoils a new database with plain SQL, runs kelmora-admin check on it, and reads the
// exit code and the printed lines. The data functions choose their SQL and expected texts by
// TestDatabase::engine(), because the two engines fail in different ways and word their refusals
// differently.
class StoreCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not just before every test function, so the tables
    // one row drops or fills never reach the next.
    void init() { TestDatabase::recreate(); }

    // Follows one sound database through three checks: without the day book, with it, and after
    // the first rows are stored. The trial rows of the first two checks must leave nothing behind,
    // or the numbers compared at the end would not be 1.
    void shopOfOurOwnSaysHowNewRowsGetNumbers()
    {
        addPassword();

        const AdminRun run = runAdmin({QStringLiteral("check")});

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // PostgreSQL can tell the next number of its identity column, and 1 means that nothing has
        // drawn from it yet. The same wording is expected for the customer and the emp table.
        const QString how = TestDatabase::engine() == Engine::PostgreSQL ? QStringLiteral("an identity column; next 1")
                                                                         : QStringLiteral("the table's integer primary key");
        QVERIFY2(run.lines().contains(QStringLiteral("customer: new rows get their receipt_no from the database (%1)").arg(how)),
                 qPrintable(run.output));
        QVERIFY2(run.lines().contains(QStringLiteral("emp: new rows get their emp_id from the database (%1)").arg(how)),
                 qPrintable(run.output));
        // Without the day book: listed, and the database serves all the same.
        QVERIFY2(run.lines().contains(QStringLiteral("order_status: absent (kelmora-admin add-day-book adds it)")),
                 qPrintable(run.output));
        QVERIFY2(run.lines().contains(QStringLiteral("price_list: absent (kelmora-admin add-day-book adds it)")),
                 qPrintable(run.output));
        // The tables reported absent above are no problems, so the list must be empty although the
        // day book is not there yet.
        QCOMPARE(problemLines(run), QStringList());
        // Names three trial rows and no payment, because the payment table does not exist until
        // add-day-book has run. The check after it expects the payment in this sentence.
        QVERIFY2(run.lines().contains(QStringLiteral("A trial new order, employee entry and expenditure entry were "
                                                     "stored and taken back: the next receipt number is 1.")),
                 qPrintable(run.output));
        // A server reached with SSLmode prefer may end up without encryption, and the line tells
        // so. For SQLite there is no network to speak of. Neither line makes the exit code other
        // than 0.
        QVERIFY2(run.lines().contains(TestDatabase::engine() == Engine::PostgreSQL
                                          ? QStringLiteral("connection: not encrypted (SSLmode prefer)")
                                          : QStringLiteral("connection: none over a network (the database is a file "
                                                           "on this computer)")),
                 qPrintable(run.output));

        const AdminRun added = runAdmin({QStringLiteral("add-day-book")});
        QVERIFY2(added.exitCode == 0, qPrintable(added.output));
        // The second check must still promise receipt number 1: the trial order of the first check
        // has used up nothing, and neither has add-day-book.
        const AdminRun again = runAdmin({QStringLiteral("check")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        for (const char* table : {"order_status", "payment", "price_list"})
            QVERIFY2(again.lines().contains(QLatin1String(table) + QStringLiteral(": present")), qPrintable(again.output));
        QVERIFY2(again.lines().contains(QStringLiteral("A trial new order, employee entry, expenditure entry and payment "
                                                       "were stored and taken back: the next receipt number is 1.")),
                 qPrintable(again.output));

        // The trials are rolled back and leave no number used: on the server
        // too, whose sequences no rollback sets back.
        for (const char* table : {"customer", "emp", "monthly_expend", "payment"})
            QCOMPARE(TestDatabase::count(QLatin1String(table)), qint64(0));
        // None of the three inserts gives a value for its own key, so the numbers come from the
        // database. The order goes in first because the payment names receipt number 1, which that
        // order is expected to get.
        TestDatabase::exec(QStringLiteral("INSERT INTO customer (cust_name) VALUES ('First')"));
        TestDatabase::exec(QStringLiteral("INSERT INTO emp (emp_name) VALUES ('First')"));
        TestDatabase::exec(QStringLiteral("INSERT INTO payment (receipt_no, paid_at, amount, kind) "
                                          "VALUES (1, '2024-03-01T10:00:00Z', 5, 'advance')"));
        // A number drawn by a trial row and not given back would show here as 2 or more. An empty
        // table alone does not prove this, since a PostgreSQL sequence keeps its position when the
        // row is rolled back.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT receipt_no FROM customer")).toLongLong(), qint64(1));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT emp_id FROM emp")).toLongLong(), qint64(1));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT payment_id FROM payment")).toLongLong(), qint64(1));
        // One real order now holds number 1, so the trial must announce 2. This shows that the
        // number follows the stored rows and is not a fixed text.
        const AdminRun third = runAdmin({QStringLiteral("check")});
        QVERIFY2(third.lines().contains(QStringLiteral("A trial new order, employee entry, expenditure entry and payment "
                                                       "were stored and taken back: the next receipt number is 2.")),
                 qPrintable(third.output));
    }

    // What only storing a row shows: the catalogue reads well, and the
    // engine refuses every new order all the same.
    void refusedTrialStoreIsAProblemWithItsCause_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("problem");  // a pattern of the one problem line

        const bool server = TestDatabase::engine() == Engine::PostgreSQL;
        // The numbers 1 and 2000 leave 2001 as the next one. The rows below that use these orders
        // are built so that both stored orders pass and 2001 is the first to fail.
        const QString orders = QStringLiteral("INSERT INTO customer (receipt_no, cust_name) VALUES (1, 'A'), (2000, 'B')");
        // The index holds the constant 1 for each order above 1999. Order 2000 takes the single
        // place, so 2001 brings a second 1 and is refused, while order 1 is not in the index at
        // all. PostgreSQL wants a second pair of brackets around an expression in an index.
        QTest::newRow("a unique index that only one order above 1999 passes")
            << QStringList{orders, server ? QStringLiteral("CREATE UNIQUE INDEX u3 ON customer ((1)) WHERE receipt_no > 1999")
                                          : QStringLiteral("CREATE UNIQUE INDEX u3 ON customer (1) WHERE receipt_no > 1999")}
            << (server ? QStringLiteral("^customer: a new order cannot be stored: .*duplicate key value violates "
                                        "unique constraint \"u3\"")
                       : QStringLiteral("^customer: a new order cannot be stored: .*UNIQUE constraint failed: index 'u3'"));
        // For orders 1 and 2000 the comparison gives 0, and abs(-9223372036854775807) still fits
        // in 64 bits, so the index can be created. For 2001 it gives 1, and the absolute value of
        // -9223372036854775808 is one more than the largest 64-bit number.
        QTest::newRow("an index whose value overflows above 2000")
            << QStringList{orders, QStringLiteral("CREATE INDEX ov ON customer ((abs(-9223372036854775807 - "
                                                  "CAST(receipt_no > 2000 AS INTEGER))))")}
            << QStringLiteral("^customer: a new order cannot be stored: .*") + (server ? QStringLiteral("bigint out of range")
                                                                                       : QStringLiteral("integer overflow"));
        // On PostgreSQL the sequence is set to its own maximum, and setval with two arguments
        // marks that value as given out, so no further one is left. On SQLite a stored row holds
        // the largest 64-bit key. No orders are stored here, so the problem concerns emp alone.
        QTest::newRow("employee numbers at their end")
            << QStringList{server ? QStringLiteral("SELECT setval(pg_get_serial_sequence('emp', 'emp_id'), seqmax) FROM "
                                                   "pg_sequence WHERE seqrelid = "
                                                   "CAST(pg_get_serial_sequence('emp', 'emp_id') AS regclass)")
                                  : QStringLiteral("INSERT INTO emp (emp_id, emp_name) VALUES (9223372036854775807, 'Last')")}
            << QStringLiteral("^emp: employee numbers are used up: the database has given out the largest of emp\\.emp_id "
                              "that it keeps, so a new employee entry cannot be stored$");
        if (server) {
            // PostgreSQL tests the stored rows when a check is added: 1 and 2000 pass, so the
            // ALTER TABLE succeeds and only the trial order 2001 breaks the rule.
            QTest::newRow("a check that no order passes 2000")
                << QStringList{orders, QStringLiteral("ALTER TABLE customer ADD CHECK (receipt_no <= 2000)")}
                << QStringLiteral("^customer: a new order cannot be stored: .*new row for relation \"customer\" "
                                  "violates check constraint");
        }
    }

    void refusedTrialStoreIsAProblemWithItsCause()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, problem);
        addPassword();
        // The changes run in the order listed, since an index or constraint is meant to be made
        // over orders that are already there.
        for (const QString& change : changes)
            TestDatabase::exec(change);
        // Numbers written out in an INSERT do not move a PostgreSQL sequence. Without this step it
        // would offer 1 again, and the run would report a sequence behind its key instead of the
        // refusal under test. After it, 2000 counts as used and 2001 comes next. For an empty
        // table max gives NULL, which greatest passes over, so the value is 1 and not one below
        // the sequence's range.
        if (TestDatabase::engine() == Engine::PostgreSQL)
            TestDatabase::exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('customer', 'receipt_no'), "
                                              "(SELECT greatest(max(receipt_no), 1) FROM customer))"));
        TestDatabase::reconnect();
        // Counted before the run, as the data rows store different numbers of orders and
        // employees. The comparisons at the end then show that a refused trial leaves no row
        // behind either.
        const qint64 orders = TestDatabase::count(QStringLiteral("customer"));
        const qint64 employees = TestDatabase::count(QStringLiteral("emp"));

        const AdminRun run = runAdmin({QStringLiteral("check")});

        QCOMPARE(run.exitCode, 1);
        const QStringList problems = problemLines(run);
        // Exactly one line, so a refused store is not reported a second time in other words. The
        // size is tested first because front() must not be called on an empty list.
        QVERIFY2(problems.size() == 1 && QRegularExpression(problem).match(problems.front()).hasMatch(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(run.lines().last(), QStringLiteral("The database does not serve Kelmora DB: 1 problem above."));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), orders);
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), employees);
    }

    // Each row changes a good database in one respect and gives a pattern for the line it must
    // cause. The number of lines is given too, so side effects of the change are not overlooked.
    void problemWithNewRowsIsALineSayingWhatToDo_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("problem");  // a pattern of one problem line
        QTest::addColumn<int>("lines");        // how many problem lines there are
        QTest::addColumn<bool>("mendable");    // by what the line says to run

        const bool server = TestDatabase::engine() == Engine::PostgreSQL;
        // Used for the key column wherever the key is not what the row is about, so that new rows
        // still get their numbers and only the other column is reported.
        const QString key = TestDatabase::assignedKeyType();
        // Every column gets its proper type, but none is declared a key. The order is stored
        // without a receipt number and keeps NULL there, which is the "1 row has no number" of the
        // pattern.
        QTest::newRow("receipt number not a key")
            << QStringList{QStringLiteral("DROP TABLE customer"),
                           QStringLiteral("CREATE TABLE customer (%1)").arg(customerColumns([](const ColumnSpec& column) {
                               return ownType(column.kind);
                           })),
                           QStringLiteral("INSERT INTO customer (cust_name) VALUES ('Ayesha')")}
            << QStringLiteral("^customer\\.receipt_no is not the table's key, and a new row gets no number in it "
                              "\\(1 row has no number\\); ")
            << 1 << false;
        // One line must gather the 28 columns instead of repeating itself for each. The engines
        // differ in the reason: bytea cannot take the values, while BLOB takes them and gives
        // whole numbers back as bytes. The pattern covers that line, and the other lines are only
        // counted: 4 on the server, 2 on SQLite.
        QTest::newRow("every column binary")
            << QStringList{QStringLiteral("DROP TABLE customer"),
                           QStringLiteral("CREATE TABLE customer (%1)").arg(customerColumns([&](const ColumnSpec& column) {
                               return QLatin1String(column.name) == QLatin1String(CustomerTable::Key) ? key : binaryType();
                           }))}
            << (server ? QStringLiteral("^customer\\.awami_suit_fan, .*customer\\.tot_qty \\(28 columns\\): declared "
                                        "bytea, which cannot hold any value the program writes there; run: ALTER TABLE")
                       : QStringLiteral("^customer\\.awami_suit_fan, .*customer\\.tot_qty \\(28 columns\\): declared "
                                        "BLOB, which reads whole numbers back as bytes; declare them INTEGER"))
            << (server ? 4 : 2) << false;
        // Only price departs from its own type, so one line is expected. A charge of 150.5 needs
        // its decimals, which a whole-number column does not keep. The two spellings in the
        // pattern allow for PostgreSQL naming types in small letters.
        QTest::newRow("charges kept as whole numbers")
            << QStringList{QStringLiteral("DROP TABLE customer"),
                           QStringLiteral("CREATE TABLE customer (%1)").arg(customerColumns([&](const ColumnSpec& column) {
                               if (QLatin1String(column.name) == QLatin1String(CustomerTable::Key))
                                   return key;
                               return QLatin1String(column.name) == QLatin1String("price") ? QStringLiteral("INTEGER")
                                                                                           : ownType(column.kind);
                           }))}
            << QStringLiteral("^customer\\.price: declared (integer|INTEGER), which keeps or reads amounts without "
                              "their decimals; ")
            << 1 << true;
        // A phone number is text that happens to be digits: in a numeric column 0300 turns into
        // 300 and the leading zero is lost. The remaining columns are declared soundly, so phone
        // is the single problem.
        QTest::newRow("phones kept as numbers")
            << QStringList{QStringLiteral("DROP TABLE emp"),
                           QStringLiteral("CREATE TABLE emp (emp_id %1, emp_name VARCHAR(255), address VARCHAR(255), "
                                          "phone NUMERIC(19,4), salary NUMERIC(19,4), attendance INTEGER, \"date\" DATE, "
                                          "overtime NUMERIC(19,4))")
                               .arg(key)}
            << QStringLiteral("^emp\\.phone: declared (NUMERIC|numeric)\\(19,4\\), which keeps a text of digits as a "
                              "number \\(a phone 0300 comes back as 300\\); ")
            << 1 << true;
        // A primary key alone does not number rows. PostgreSQL needs an identity or a default for
        // that. SQLite does number a column declared exactly INTEGER PRIMARY KEY, so the row says
        // INT there, which makes an ordinary key without numbers.
        QTest::newRow("employee numbers not given")
            << QStringList{QStringLiteral("DROP TABLE emp"),
                           QStringLiteral("CREATE TABLE emp (emp_id %1 PRIMARY KEY, emp_name VARCHAR(255), "
                                          "address VARCHAR(255), phone VARCHAR(255), salary NUMERIC(19,4), "
                                          "attendance INTEGER, \"date\" DATE, overtime NUMERIC(19,4))")
                               .arg(server ? QStringLiteral("INTEGER") : QStringLiteral("INT"))}
            << QStringLiteral("^emp\\.emp_id gets no value when a new row is stored; ") << 1 << true;
        // Two foreign columns are NOT NULL, but only counter_no is a problem: note has a default,
        // so an INSERT that leaves it out still succeeds. The single expected line proves that the
        // check tells them apart.
        QTest::newRow("a column of another tool that must be filled")
            << QStringList{QStringLiteral("DROP TABLE monthly_expend"),
                           QStringLiteral("CREATE TABLE monthly_expend (\"date\" DATE, material NUMERIC(19,4), "
                                          "plastic_bag NUMERIC(19,4), hanger NUMERIC(19,4), printer NUMERIC(19,4), "
                                          "elect_bill NUMERIC(19,4), phone_bill NUMERIC(19,4), gas_bill NUMERIC(19,4), "
                                          "water_bill NUMERIC(19,4), maintain NUMERIC(19,4), stationary NUMERIC(19,4), "
                                          "tot_monthly_expend NUMERIC(19,4), counter_no INTEGER NOT NULL, "
                                          "note VARCHAR(20) NOT NULL DEFAULT '')")}
            << QStringLiteral("^monthly_expend\\.counter_no must hold a value, which the program never writes: every "
                              "new row would be refused; ")
            << 1 << true;
        // Takes away the password that the test has stored just before. The line names a
        // kelmora-admin command and no SQL, so there is nothing for the test to run.
        QTest::newRow("empty security table")
            << QStringList{QStringLiteral("DELETE FROM security")}
            << QStringLiteral("^security holds no password, so nobody can log on; set one with kelmora-admin "
                              "reset-password$")
            << 1 << false;
        if (server) {
            // For the server only: SQLite takes the next integer primary key from the highest one
            // stored, so writing numbers by hand leaves nothing behind. Here the sequence still
            // stands at its start while 1, 2 and 37 are taken.
            QTest::newRow("sequence behind the receipt numbers")
                << QStringList{QStringLiteral("INSERT INTO customer (receipt_no, cust_name) VALUES (1, 'A'), (2, 'B'), "
                                              "(37, 'C')")}
                << QStringLiteral("^customer\\.receipt_no: its number sequence gives 1 next, and 37 is stored already: "
                                  "new rows would be refused as duplicates until it passes 37; run: SELECT setval")
                << 1 << true;
        }
    }

    void problemWithNewRowsIsALineSayingWhatToDo()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, problem);
        QFETCH(int, lines);
        QFETCH(bool, mendable);
        // Must come before the changes, because one data row deletes the password again.
        addPassword();
        for (const QString& change : changes)
            TestDatabase::exec(change);
        TestDatabase::reconnect();

        const AdminRun run = runAdmin({QStringLiteral("check")});

        QCOMPARE(run.exitCode, 1);
        const QStringList problems = problemLines(run);
        // The exact count comes first. It also guarantees that problems.first() further down has a
        // line to return, as every data row expects at least one.
        QVERIFY2(problems.size() == lines, qPrintable(run.output));
        const QRegularExpression pattern(problem);
        QVERIFY2(std::any_of(problems.begin(), problems.end(),
                             [&](const QString& line) { return pattern.match(line).hasMatch(); }),
                 qPrintable(problems.join(QLatin1Char('\n'))));
        // The closing line must agree with the count in number: "1 problem above", but "4 problems
        // above".
        QCOMPARE(run.lines().last(), QStringLiteral("The database does not serve Kelmora DB: %1 %2 above.")
                                         .arg(lines)
                                         .arg(lines == 1 ? QStringLiteral("problem") : QStringLiteral("problems")));

        // Where the line says what to run, running it mends the database.
        const QString statements = statementsIn(problems.first());
        // For a row marked mendable, the server's line must carry SQL and SQLite's must carry
        // none. For the other rows both sides are false, so whether their line carries SQL is left
        // open.
        QCOMPARE(!statements.isEmpty() && mendable, mendable && TestDatabase::engine() == Engine::PostgreSQL);
        // Every row on SQLite ends here, as do the server's rows that are not mendable. What
        // follows therefore runs on PostgreSQL only.
        if (statements.isEmpty() || !mendable)
            return;
        // Runs the statements one at a time, as a person would paste them. Splitting "A; B;" at ";
        // " gives "A" and "B;", so the last one still has its semicolon, which is removed before
        // it runs.
        for (const QString& statement : statements.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            TestDatabase::exec(QString(statement).remove(QRegularExpression(QStringLiteral(";$"))));
        TestDatabase::reconnect();
        const AdminRun mended = runAdmin({QStringLiteral("check")});
        QVERIFY2(mended.exitCode == 0, qPrintable(mended.output));
        // Exit code 0 shows that the check is content, and this shows that a real order gets
        // through. After the highest stored number 37 the next must be 38.
        if (QTest::currentDataTag() == QLatin1String("sequence behind the receipt numbers")) {
            TestDatabase::exec(QStringLiteral("INSERT INTO customer (cust_name) VALUES ('Next')"));
            QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT receipt_no FROM customer WHERE cust_name = 'Next'")).toInt(),
                     38);
        }
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(StoreCheckTest)
#include "tst_storecheck.moc"
