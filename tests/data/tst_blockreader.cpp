/*
 * Checks that reading a table in blocks, and in several row ranges at once, gives the same cells
 * in the same order as fetching it row by row. Both paths, and the walk through a record set, end
 * in the same kind of snapshot, whose cells are texts that can be compared one by one. Later tests
 * slow the load down, change the table from outside while it runs, and check what the cursor, the
 * filter and the stored rows make of it. Fixtures are mostly inserted before the shared connection
 * is opened, and pacing is set before the record set is opened, since opening starts the load.
 */
#include "connection.h"
#include "odbcblockreader.h"
#include "recordset.h"
#include "schema.h"
#include "settings.h"
#include "sqlfailure.h"
#include "tablereader.h"
#include "readpace.h"
#include "testdatabase.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QSet>
#include <QRegularExpression>
#include <QThread>
#include <QSqlRecord>
#include <QTest>

#include <dlfcn.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {
// A cell as a text that tells every difference: kind, Null, exact value.
QString described(const FieldValue& value)
{
    // Null is tested before the kind, so a Null reads the same in a column of any kind.
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (value.kind()) {
    case ColumnKind::Text:
        // The quotes keep an empty text, "", apart from <null>, and a text such as int 5 apart
        // from the number 5.
        return QLatin1Char('"') + value.textValue() + QLatin1Char('"');
    case ColumnKind::Integer:
        return QStringLiteral("int %1").arg(value.integerValue());
    case ColumnKind::Amount:
        return QStringLiteral("units %1").arg(value.amountValue().units());
    case ColumnKind::Date:
        return QStringLiteral("date %1").arg(value.dateValue().toString(Qt::ISODate));
    case ColumnKind::Real:
        // Seventeen significant digits tell any two different doubles apart: 0.1 comes out as
        // 0.10000000000000001, so a change in the last bit shows.
        return QStringLiteral("real %1").arg(value.realValue(), 0, 'g', 17);
    }
    return {};
}

// The kinds a record set gives its columns: the shop's schema where it
// knows the table, the driver's type otherwise.
ColumnKind kindOf(const QString& table, const QString& column, ColumnKind driverKind)
{
    // A table or a column the schema doesn't know gives a null pointer here, and the driver's kind
    // is used instead. Both readings choose their kinds through this function, so the choice
    // follows one rule on either side of a comparison.
    const TableSpec* spec = Schema::table(table);
    const ColumnSpec* known = spec ? spec->column(column) : nullptr;
    return known ? known->kind : driverKind;
}

// A reading's result as texts: rows[r][c] belongs to names[c]. A table without rows still has its
// names, so an empty result can be compared too.
struct Snapshot {
    QStringList names;
    std::vector<std::vector<QString>> rows;
};

// The row-by-row reading: QSqlQuery and ValueConversion::fromDriver.
Result<Snapshot> readRowByRow(Connection& connection, const QString& statement, const QString& table)
{
    QSqlQuery query(connection.database());
    // Must be set before exec(): the driver decides on the kind of cursor when the statement runs.
    query.setForwardOnly(true);
    // Lets the driver hand decimals over as text instead of through a double, so that a price such
    // as 99999999999.99 arrives with its exact digits.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(statement))
        return sqlFailure(query.lastError());
    Snapshot snapshot;
    // Taken before the first next(), so the names and kinds are there even when no row follows.
    const QSqlRecord record = query.record();
    std::vector<ColumnKind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        snapshot.names << record.fieldName(i);
        kinds.push_back(kindOf(table, record.fieldName(i), ValueConversion::kindOfDriverType(record.field(i).metaType())));
    }
    while (query.next()) {
        std::vector<QString> row;
        for (int i = 0; i < record.count(); ++i) {
            const Result<FieldValue> value = ValueConversion::fromDriver(query.value(i), kinds[std::size_t(i)]);
            if (!value.ok())
                return value.error();
            row.push_back(described(value.value()));
        }
        snapshot.rows.push_back(row);
    }
    return snapshot;
}

// Turns the column stores of either block reader into the row form that readRowByRow gives. The
// limit on streams matters just for a whole table; streamsUsed, if given, is written only when the
// reading succeeded.
Result<Snapshot> readInBlocks(Connection& connection, const QString& statement, const QString& table, int streams,
                              int blockRows, int* streamsUsed = nullptr)
{
    OdbcBlockReader reader(connection);
    reader.setBlockRows(blockRows);
    TableReader tableReader(connection);
    // Four positions a stream is tiny beside a table of 3000 rows, so there the limit on streams
    // decides how many ranges are read, and a test can expect all eight.
    tableReader.setRowPositionsPerStream(4);
    tableReader.setMaxStreams(streams);
    tableReader.setBlockRows(blockRows);
    const OdbcBlockReader::KindOf kinds = [&](const QString& name, ColumnKind driverKind) {
        return kindOf(table, name, driverKind);
    };
    // A whole table is read in ranges on streaming connections, anything
    // else on the connection itself.
    static const QRegularExpression wholeTable(QStringLiteral("^select \\* from (\\w+)$"));
    // "select * from customer" matches and captures customer; a statement with a column list or a
    // where clause doesn't match and goes to the plain block reader.
    const QRegularExpressionMatch whole = wholeTable.match(statement);
    Result<std::vector<ColumnStore>> stores = std::vector<ColumnStore>{};
    if (whole.hasMatch()) {
        // The ranges are settled in plan(), and the static read() works from the plan alone. That
        // is why streamsUsed() is asked of tableReader, not of the result.
        const Result<TableReader::Plan> plan = tableReader.plan(whole.captured(1), {}, kinds);
        if (!plan.ok())
            return plan.error();
        stores = TableReader::read(plan.value());
    } else {
        stores = reader.read(statement, kinds);
    }
    if (!stores.ok())
        return stores.error();
    if (streamsUsed)
        *streamsUsed = tableReader.streamsUsed();
    Snapshot snapshot;
    // The first column sets the row count, and a result without columns counts as no rows, since
    // front() needs at least one element. The loop below holds the other columns to that count,
    // which keeps store.value(r) within range later on.
    const std::size_t rows = stores.value().empty() ? 0 : stores.value().front().size();
    for (const ColumnStore& store : stores.value()) {
        snapshot.names << store.name();
        if (store.size() != rows)
            return DataError{ErrorNumber::InvalidArgument, QStringLiteral("columns of unequal length")};
    }
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<QString> row;
        for (const ColumnStore& store : stores.value())
            row.push_back(described(store.value(r)));
        snapshot.rows.push_back(row);
    }
    return snapshot;
}

// Binds by position: the list needs ten values in the order of the columns named here, from
// receipt_no to price. Prices are passed as text, so their decimals don't go through a double on
// the way in.
void insertOrder(const QVariantList& values)
{
    TestDatabase::exec(QStringLiteral("insert into customer (receipt_no, cust_name, address, phone, order_date, "
                                      "deliv_date, shirt, other1, tot_qty, price) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
}

// Null variants that still carry a type, so the driver knows what kind of parameter it binds
// although there is no value.
const QVariant NullText = QVariant(QMetaType::fromType<QString>());
const QVariant NullNumber = QVariant(QMetaType::fromType<qlonglong>());
const QVariant NullDate = QVariant(QMetaType::fromType<QDate>());

// Orders that try every conversion: Nulls in every kind, empty texts,
// scripts beyond Latin-1 and beyond 16 bits, the ends of each range, a text
// longer than its column's declared width, and receipt numbers with gaps.
void insertAwkwardOrders()
{
    // 3003 characters, but 6003 bytes in UTF-8, where ß takes two. The "end" at the tail shows a
    // reading that stops short, whichever of the two lengths it went by.
    const QString longText = QString(u'ß').repeated(3000) + QStringLiteral("end");
    insertOrder({1, QStringLiteral("Ali Khan"), QStringLiteral("12 Mall Road"), QStringLiteral("0300-1234567"),
                 QDate(2003, 12, 31), QDate(2004, 1, 2), 3, QStringLiteral("Cap:2"), 5, QStringLiteral("150.5")});
    insertOrder({2, NullText, NullText, NullText, NullDate, NullDate, NullNumber, NullText, NullNumber, NullText});
    // QString("") is empty but not Null, unlike NullText in the order before; the two must come
    // back as different cells.
    insertOrder({3, QString(""), QString(""), QString(""), QDate(1, 1, 1), QDate(9999, 12, 31), 0, QString(""), 0,
                 QStringLiteral("0")});
    insertOrder({7, QStringLiteral("علی رضا 😀 李娜 Ελένη"), QStringLiteral("لاہور, ул. Ленина"), QStringLiteral("☎ 42"),
                 QDate(2024, 2, 29), QDate(2024, 3, 1), -1, QStringLiteral("ٹوپی:1"), 2147483647,
                 QStringLiteral("-99999999999.99")});
    insertOrder({5000000, longText, QStringLiteral("a'b\"c;d"), QStringLiteral(" blanks "), QDate(1900, 1, 1),
                 QDate(2000, 2, 29), 9999, longText + QStringLiteral(":3"), -2147483647,
                 QStringLiteral("99999999999.99")});
    insertOrder({qint64(2147483647), QStringLiteral("Big Key"), QString(""), NullText, QDate(2024, 12, 31),
                 NullDate, 1, QStringLiteral(":0"), 1, QStringLiteral("0.0001")});
}

// Order i gets receipt number i * 37 + 1: 1, 38, 75 and so on, up to 110964 for 3000 orders. The
// tests work out the expected numbers with the same formula, so the two must change together.
// Names, streets, dates and prices also vary with i, which makes a row in the wrong place visible.
void insertManyOrders(int count)
{
    // Receipt numbers with gaps between them.
    for (int i = 0; i < count; ++i)
        insertOrder({i * 37 + 1, QStringLiteral("Customer %1").arg(i), QStringLiteral("Street %1").arg(i),
                     QString(""), QDate(2003, 1, 1).addDays(i), QDate(2003, 1, 3).addDays(i), i % 5,
                     QStringLiteral(":0"), i % 5, QStringLiteral("%1.25").arg(i)});
}

// A background load slowed down, for the sets of one test, by a pause per
// PacedRows rows delivered, whatever rows the engine reads per block; with a
// stagger, each row range starts that much after the one before it.
struct SlowLoad {
    // Gives the length of a slowed load: 5000 orders make 19 full steps of 256 rows, so a pause of
    // 30 ms holds the load up for roughly 0.6 s, and one of 200 ms for nearly 4 s.
    static constexpr int PacedRows = 256;

    explicit SlowLoad(int milliseconds, int staggerMilliseconds = 0)
        : pace{std::chrono::milliseconds(milliseconds), PacedRows}, stagger(staggerMilliseconds)
    {
    }
    // The set's table reads of the customer table on the connection.
    void apply(RecordSet& set, Connection& connection) const
    {
        // Call it before open(), which starts the load. The pacing stays with the set: tests open
        // the same set again without another call and still find it loading.
        pace.apply(set, connection, QStringLiteral("customer"), stagger);
    }

    ReadPace pace;
    std::chrono::milliseconds stagger;
};

// Every row the record set shows, walked from the first to the last.
Result<Snapshot> readThroughRecordSet(Connection& connection, const QString& statement, const SlowLoad& slow)
{
    RecordSet set;
    slow.apply(set, connection);
    if (const Outcome opened = set.open(statement, connection); !opened.ok())
        return opened.error();
    Snapshot snapshot;
    snapshot.names = set.columnNames();
    // With no rows, bof and eof hold together; the names alone are the result and no move is
    // tried.
    if (set.bof() && set.eof())
        return snapshot;
    // The walk starts while later rows may still be loading, so moveNext() also has to cross from
    // the first block into rows that arrive behind it.
    for (Outcome moved = set.moveFirst(); moved.ok() && !set.eof(); moved = set.moveNext()) {
        std::vector<QString> row;
        for (const QString& name : snapshot.names) {
            const Result<FieldValue> value = set.field(name);
            if (!value.ok())
                return value.error();
            row.push_back(described(value.value()));
        }
        snapshot.rows.push_back(row);
    }
    return snapshot;
}

// Orders 1 to count, "Customer" each, made by the engine in one statement.
void insertNumberedOrders(int count)
{
    // The recursion starts at 1 and adds rows while i is below the count: 3 gives 1, 2 and 3. The
    // starting row is made in any case, so the count must be at least 1. Columns not named here
    // stay Null, and the equal names let a renamed order stand out by its name alone.
    TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO customer (receipt_no, cust_name) SELECT i, 'Customer' FROM n")
                           .arg(count));
}

// Puts a failed read into the text, so that a comparison reports the error instead of asking a
// failed result for its value.
QString described(const Result<FieldValue>& value)
{
    return value.ok() ? described(value.value()) : QStringLiteral("error %1").arg(value.error().description);
}
}  // namespace

// The tests share one connection, opened by each test that needs it and closed in cleanup(). Qt
// Test calls init() and cleanup() around each data row as well, so no row sees what another has
// stored.
class BlockReaderTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    void compareReadings(const QString& statement, const QString& table, int streams, int blockRows,
                         int* streamsUsed = nullptr)
    {
        // Opened on first use, so a test can insert its fixture first and then compare several
        // statements on the same connection.
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        compareWithRowByRow(statement, table,
                            readInBlocks(m_connection, statement, table, streams, blockRows, streamsUsed));
    }

    // Needs m_connection open. The caller has finished the reading under test before the
    // row-by-row one starts here. Rows are matched by position without any sorting, so a different
    // order counts as a failure.
    void compareWithRowByRow(const QString& statement, const QString& table, const Result<Snapshot>& actual)
    {
        const Result<Snapshot> expected = readRowByRow(m_connection, statement, table);
        KELMORA_VERIFY_OK(expected);
        KELMORA_VERIFY_OK(actual);
        // Names and row counts come first, so that the indexes below are valid for both snapshots.
        // A failing check returns from this helper, not from the test that called it.
        QCOMPARE(actual.value().names, expected.value().names);
        QCOMPARE(actual.value().rows.size(), expected.value().rows.size());
        for (std::size_t r = 0; r < expected.value().rows.size(); ++r) {
            for (std::size_t c = 0; c < expected.value().rows[r].size(); ++c) {
                // Compared by hand so that the failure can name the row and the column. The cells
                // are cut to 80 characters because the fixture holds texts of more than 3000.
                if (actual.value().rows[r][c] != expected.value().rows[r][c])
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 instead of %4")
                                         .arg(r)
                                         .arg(expected.value().names.at(int(c)), actual.value().rows[r][c].left(80),
                                              expected.value().rows[r][c].left(80))));
            }
        }
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    void sameSnapshotAsRowByRow_data()
    {
        QTest::addColumn<int>("streams");
        QTest::addColumn<int>("blockRows");
        QTest::newRow("one stream, blocks of 1024") << 1 << 1024;
        QTest::newRow("eight ranges, blocks of 1024") << 8 << 1024;
        // Blocks of 2 spread the six awkward orders over at least three blocks, so Nulls, long
        // texts and short ones meet in buffers that are filled again; a block of 1024 could hold
        // them all.
        QTest::newRow("eight ranges, blocks of 2") << 8 << 2;
    }

    void sameSnapshotAsRowByRow()
    {
        QFETCH(int, streams);
        QFETCH(int, blockRows);
        insertAwkwardOrders();
        compareReadings("select * from customer", "customer", streams, blockRows);
    }

    void emptyTableGivesItsColumnsAndNoRow()
    {
        int streamsUsed = 0;
        compareReadings("select * from customer", "customer", 8, 1024, &streamsUsed);
        // There is nothing to divide in an empty table, so one stream is expected although eight
        // are allowed.
        QCOMPARE(streamsUsed, 1);
        compareReadings("select * from emp", "emp", 8, 1024);
    }

    void tableWithoutKey()
    {
        TestDatabase::exec("create table loose (label text, money numeric(19,4), day date, n integer, r real)");
        TestDatabase::exec("insert into loose values ('x', 12.5, '2003-12-31', 7, 0.1)");
        TestDatabase::exec("insert into loose values (null, null, null, null, null)");
        // -0.0001 is the smallest step below zero that numeric(19,4) holds, and -2147483648 is the
        // lowest 32-bit number, one below the lowest in the awkward orders.
        TestDatabase::exec("insert into loose values ('', -0.0001, '9999-12-31', -2147483648, -2.5e10)");
        compareReadings("select * from loose", "loose", 8, 1024);
    }

    void manyRowsInRangesComeInTheEnginesOrder()
    {
        // Rows in several ranges, with gaps in the key, and a changed row,
        // which the engine may then return elsewhere than in key order.
        insertManyOrders(3000);
        // Receipt number 38 is the second order, i = 1. Neither reading has an "order by", so
        // wherever the engine puts the changed row, both must show it there.
        TestDatabase::exec("update customer set cust_name = 'Changed' where receipt_no = 38");
        int streamsUsed = 0;
        compareReadings("select * from customer", "customer", 8, 100, &streamsUsed);
        QCOMPARE(streamsUsed, 8);
    }

    void otherStatementsAreReadOnTheConnection()
    {
        insertAwkwardOrders();
        // The condition leaves four of the six awkward orders: 3, 7, 5000000 and 2147483647.
        compareReadings("select cust_name, price, order_date from customer where receipt_no > 2", "customer", 8, 1024);
        // Sums and counts belong to no table, so an empty table name is passed and the kinds come
        // from the driver.
        compareReadings("select count(*), sum(tot_qty) from customer", "", 8, 1024);
    }

    // The row-by-row reading takes the driver's INTEGER for 32 bits and
    // cuts such a number; the block reader keeps all 64.
    void wholeNumbersBeyond32BitsStayWhole()
    {
        if (TestDatabase::engine() == Engine::PostgreSQL)
            QSKIP("The shop's whole-number columns hold 32 bits on PostgreSQL.");
        // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold: a detour
        // through one would give ...992. The total lies below the 32-bit range. Since the
        // row-by-row reading can't serve as the measure here, the expected texts are written out.
        insertOrder({qint64(9007199254740993), QStringLiteral("Big Key"), QString(""), NullText, QDate(2024, 12, 31),
                     NullDate, 1, QStringLiteral(":0"), qint64(-5000000000), QStringLiteral("1")});
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<Snapshot> read = readInBlocks(m_connection, "select * from customer", "customer", 8, 1024);
        KELMORA_VERIFY_OK(read);
        QCOMPARE(read.value().rows.size(), std::size_t(1));
        QCOMPARE(read.value().rows[0][std::size_t(read.value().names.indexOf("receipt_no"))],
                 QStringLiteral("int 9007199254740993"));
        QCOMPARE(read.value().rows[0][std::size_t(read.value().names.indexOf("tot_qty"))],
                 QStringLiteral("int -5000000000"));
    }

    // The record set, loading its snapshot through the block reader (first
    // block at once, the rest behind it), holds what the row-by-row reading
    // gives, in the same order.
    void recordSetHoldsTheRowByRowReading_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("pause");
        QTest::newRow("awkward orders") << "awkward" << 0;
        QTest::newRow("awkward orders, table without a key") << "keyless" << 0;
        QTest::newRow("gaps in the key") << "gaps" << 0;
        QTest::newRow("gaps in the key, read slowly") << "gaps" << 20;
        QTest::newRow("empty table") << "empty" << 0;
    }

    void recordSetHoldsTheRowByRowReading()
    {
        QFETCH(QString, fixture);
        QFETCH(int, pause);
        // The table is replaced before any row goes in. It keeps the column names, so the same
        // inserts work; "keyless" then takes the last branch below and gets the awkward orders.
        if (fixture == QLatin1String("keyless"))
            TestDatabase::replaceTable("customer", "receipt_no INTEGER, cust_name TEXT, address TEXT, phone TEXT, "
                                                   "order_date DATE, deliv_date DATE, shirt INTEGER, other1 TEXT, "
                                                   "tot_qty INTEGER, price NUMERIC(19,4)");
        if (fixture == QLatin1String("gaps"))
            insertManyOrders(3000);
        else if (fixture != QLatin1String("empty"))
            insertAwkwardOrders();
        const SlowLoad slow(pause);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        compareWithRowByRow("select * from customer", "customer",
                            readThroughRecordSet(m_connection, "select * from customer", slow));
    }

    // While the rows behind the first block are still read, what needs all
    // rows waits for them: the results are those of a whole load.
    void operationsDuringTheLoadSeeEveryRow()
    {
        insertManyOrders(5000);
        const SlowLoad slow(30);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        RecordSet set;
        slow.apply(set, m_connection);
        QList<bool> waits;
        set.setWaitNotice([&waits](bool waiting) { waits << waiting; });

        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int 1"));
        KELMORA_VERIFY_OK(set.moveLast());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int %1").arg(4999 * 37 + 1));
        QCOMPARE(set.recordCount(), qint64(5000));
        // One wait, begun and ended, for moveLast(): reading the first row before it needed none,
        // and the count after it found every row already there.
        QCOMPARE(waits, (QList<bool>{true, false}));

        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        // The filter's wildcard is *, where the SQL that checks it uses %. The first match in key
        // order is "Customer 99", the row expected below.
        KELMORA_VERIFY_OK(set.setFilter("cust_name like '*99*'"));
        QCOMPARE(set.recordCount(),
                 TestDatabase::scalar("select count(*) from customer where cust_name like '%99%'").toLongLong());
        QCOMPARE(described(set.field("cust_name")), QStringLiteral("\"Customer 99\""));

        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        // Bookmarks count from 0 here, so 4321 is the order with i = 4321 and receipt number
        // 159878, far behind the first block.
        KELMORA_VERIFY_OK(set.setBookmark(4321));
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int %1").arg(4321 * 37 + 1));
        KELMORA_VERIFY_OK(set.moveFirst());
        // 1999 moves from row 0 lead to row 1999, whose receipt number is 73964.
        for (int row = 1; row < 2000; ++row)
            KELMORA_VERIFY_OK(set.moveNext());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int %1").arg(1999 * 37 + 1));
    }

    // Another counter renames the first and the last order in one
    // transaction while the table is read (on SQLite in several row ranges,
    // the last one starting after the commit): the snapshot holds both
    // names as they were or both as they became, never one of each.
    void changeCommittedDuringTheLoadIsSeenWholeOrNotAtAll()
    {
        const int orders = 50000;
        insertNumberedOrders(orders);
        // The pauses alone add up to about 0.2 s for 50000 rows; it is the stagger of 500 ms that
        // holds the later ranges back until the update below has been committed.
        const SlowLoad slow(1, 500);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        RecordSet set;
        slow.apply(set, m_connection);
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        TestDatabase::exec(QStringLiteral("update customer set cust_name = 'Renamed' where receipt_no in (1, %1)")
                               .arg(orders));

        KELMORA_VERIFY_OK(set.waitForLoad());
        QCOMPARE(set.recordCount(), qint64(orders));
        KELMORA_VERIFY_OK(set.moveFirst());
        const QString first = described(set.field("cust_name"));
        KELMORA_VERIFY_OK(set.moveLast());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int %1").arg(orders));
        const QString last = described(set.field("cust_name"));
        // Compared with each other, not with a fixed name: both old and both new are right, a
        // mixture is not.
        QCOMPARE(first, last);
    }

    // Another counter changes orders of the first range while the table is
    // read in ranges, the later ones starting after its commit; the changed
    // rows' new versions stand on other pages (on PostgreSQL at the table's
    // end, in the last range). The reading sees one moment: every order
    // once, and the changed ones all as they were or all as they became.
    void rowChangedDuringTheReadAppearsOnceInOneVersion()
    {
        const int orders = 20000;
        const int changed = 200;
        insertNumberedOrders(orders);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        TableReader reader(m_connection);
        reader.setRowPositionsPerStream(TestDatabase::engine() == Engine::PostgreSQL ? 16 : 2048);
        reader.setBlockRows(64);
        const OdbcBlockReader::KindOf kinds = [](const QString& name, ColumnKind driverKind) {
            return kindOf("customer", name, driverKind);
        };
        Result<TableReader::Plan> plan = reader.plan(QStringLiteral("customer"), {}, kinds);
        KELMORA_VERIFY_OK(plan);
        // With fewer ranges, the changed rows and the place their new versions go to might be read
        // by the same stream, and the test would show little.
        QVERIFY2(reader.streamsUsed() >= 3, qPrintable(QString::number(reader.streamsUsed())));
        // The plan is slowed between plan() and read(). Ranges start about 0, 400 and 800 ms into
        // the reading, so the update after 150 ms falls between the start of the first and that of
        // the second.
        plan.value().options.pauseAfterBlock = std::chrono::milliseconds(2);
        plan.value().rangeStagger = std::chrono::milliseconds(400);

        std::optional<Result<TableReader::Stores>> read;
        // The thread uses plan and read by reference, so both must outlive it, and read may be
        // looked at only after join(). Put no check that can return between here and join():
        // destroying a thread that is still joinable ends the program.
        std::thread reading([&] { read.emplace(TableReader::read(plan.value())); });
        QThread::msleep(150);
        TestDatabase::exec(QStringLiteral("update customer set cust_name = 'Changed' where receipt_no <= %1").arg(changed));
        reading.join();

        KELMORA_VERIFY_OK(*read);
        const std::vector<ColumnStore>& stores = read->value();
        // The name must be one of the table's columns, as the search result is dereferenced
        // directly.
        const auto column = [&](const char* name) -> const ColumnStore& {
            return *std::find_if(stores.begin(), stores.end(),
                                 [&](const ColumnStore& store) { return store.name() == QLatin1String(name); });
        };
        const ColumnStore& numbers = column("receipt_no");
        const ColumnStore& names = column("cust_name");
        QCOMPARE(numbers.size(), std::size_t(orders));
        // One entry more than there are orders, so that a receipt number is its own index; entry 0
        // stays unused and the check below starts behind it.
        std::vector<int> seen(orders + 1, 0);
        QSet<QString> changedNames;
        for (std::size_t row = 0; row < numbers.size(); ++row) {
            const qint64 number = numbers.number(row);
            QVERIFY(number >= 1 && number <= orders);
            ++seen[std::size_t(number)];
            if (number <= changed)
                changedNames.insert(names.text(row));
        }
        QVERIFY(std::all_of(seen.begin() + 1, seen.end(), [](int times) { return times == 1; }));
        // The changed orders must share a single name, either the old or the new one. Two names in
        // the set would mean that two moments were mixed.
        QCOMPARE(changedNames.size(), 1);
    }

    // Read again in one statement after another counter's commit, the rows
    // shown so far may stand at other places: the cursor keeps to its row,
    // and a row that is gone is neither stored over another nor deleted.
    void cursorKeepsToItsRowWhenTheTableIsReadAgain()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("only SQLite reads a table in parts");
        const int orders = 50000;
        insertNumberedOrders(orders);
        const SlowLoad slow(1, 500);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        RecordSet set;
        slow.apply(set, m_connection);
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        KELMORA_VERIFY_OK(set.moveNext());
        KELMORA_VERIFY_OK(set.moveNext());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int 3"));
        // Order 3 was the third row and becomes the second. A cursor that kept its position
        // instead of its row would now stand on order 4.
        TestDatabase::exec(QStringLiteral("delete from customer where receipt_no = 1"));
        KELMORA_VERIFY_OK(set.waitForLoad());
        QCOMPARE(set.recordCount(), qint64(orders - 1));
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int 3"));

        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        QCOMPARE(described(set.field("receipt_no")), QStringLiteral("int 2"));
        TestDatabase::exec(QStringLiteral("delete from customer where receipt_no = 2"));
        // The edit is made on order 2, which is already gone from the database. update() must
        // report that, not write the name into whichever row has moved into its place.
        KELMORA_VERIFY_OK(set.setField("cust_name", QStringLiteral("Meant for 2")));
        const Outcome stored = set.update();
        QVERIFY(!stored.ok());
        QCOMPARE(stored.error().number, ErrorNumber::RowChangedByOtherUser);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where cust_name = ?"),
                                      {QStringLiteral("Meant for 2")})
                     .toInt(),
                 0);
        QCOMPARE(set.deleteCurrent().error().number, ErrorNumber::RowChangedByOtherUser);
        // Two orders are missing, both deleted from outside; the refused deleteCurrent() took
        // none.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), qint64(orders - 2));
    }

    void closingDuringTheLoadStopsIt()
    {
        insertManyOrders(5000);
        // Nineteen full steps of 256 rows at 200 ms each make a whole load last nearly 4 s, so
        // closing in under 2 s shows that it didn't run to its end.
        const SlowLoad slow(200);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        RecordSet set;
        slow.apply(set, m_connection);
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QVERIFY(set.loading());
        QElapsedTimer clock;
        clock.start();
        set.close();
        QVERIFY(!set.isOpen());
        // Stopped at the next block, not after all of them.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // Takes the pacing off, so the second open() runs at full speed; it also shows that a set
        // closed in mid-load can be used again.
        set.setReadPacing({});
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        QCOMPARE(set.recordCount(), qint64(5000));
    }

    // The notice comes on the thread of its context, once every row is in.
    void loadedNoticeComesWhenEveryRowIsIn()
    {
        insertManyOrders(3000);
        const SlowLoad slow(20);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        RecordSet set;
        slow.apply(set, m_connection);
        KELMORA_VERIFY_OK(set.open("select * from customer", m_connection));
        bool noticed = false;
        QObject context;
        set.whenLoaded(&context, [&] {
            noticed = true;
            QVERIFY(QThread::currentThread() == context.thread());
            // Waiting inside the notice must come back at once with success, since the load is
            // already over.
            KELMORA_VERIFY_OK(set.waitForLoad());
        });
        // QTRY_VERIFY keeps the event loop running, which a notice delivered to this thread needs;
        // a plain wait would block it.
        QTRY_VERIFY(noticed);
        QVERIFY(!set.loading());
        QCOMPARE(set.recordCount(), qint64(3000));
    }

    // Each program's start switches SQLite's count of allocated memory off
    // before its first connection, in the one copy of the library the
    // driver uses: with connections open and read, nothing was counted.
    void sqliteCountsNoAllocationsInATunedProcess()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("SQLite's own count");
        insertAwkwardOrders();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        QVERIFY(readInBlocks(m_connection, "select * from customer", "customer", 8, 1024).ok());
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the count
        // asked for is the driver's own and not that of a fresh copy. The connection must
        // therefore be opened first.
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        QVERIFY2(library, "the driver's SQLite library is not loaded");
        using MemoryUsed = long long (*)();
        const auto memoryUsed = reinterpret_cast<MemoryUsed>(dlsym(library, "sqlite3_memory_used"));
        QVERIFY(memoryUsed);
        // With its memory statistics switched off, SQLite reports 0 here however much it has
        // allocated.
        QCOMPARE(memoryUsed(), 0LL);
        // Gives back the reference dlopen() took; the driver's own keeps the library loaded.
        dlclose(library);
    }

    void failingStatementIsAnError()
    {
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        OdbcBlockReader reader(m_connection);
        // An unknown table and an unknown column must both come back as a failed result, not as an
        // empty reading.
        QVERIFY(!reader.read("select * from no_such_table").ok());
        QVERIFY(!reader.read("select nothing from customer").ok());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(BlockReaderTest)
#include "tst_blockreader.moc"
