// A table read in parts on several connections at once: every part once,
// as of one moment or told otherwise, on the connections the server gives,
// and the first read of a process in ranges kept as it was read.

#include "connection.h"
#include "csvtablewriter.h"
#include "limitedrole.h"
#include "partsreader.h"
#include "performancefigures.h"
#include "settings.h"
#include "streamingconnection.h"
#include "tablereader.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// The recursive query counts from 1 to count, and the receipt numbers are left to the database. At
// least one row goes in whatever the count, as the first number does not depend on the condition.
void insertOrders(int count)
{
    TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO customer (cust_name) SELECT 'Customer ' || i FROM n")
                           .arg(count));
}

qint64 orderCount(QSqlDatabase& database)
{
    QSqlQuery query(database);
    // A failed query gives -1, which no real count can equal, so the callers' comparisons fail
    // instead of passing by chance.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM customer")) || !query.next())
        return -1;
    const qint64 count = query.value(0).toLongLong();
    // Ends the statement, so the connection is not left with an open result while the next part is
    // read on it.
    query.finish();
    return count;
}

// Orders 1 to count, order n priced n.00 on 2024-03-01.
void insertPricedOrders(int count)
{
    // The receipt numbers are given explicitly, so the tests can expect exactly 1 to count and
    // work out the sum of the prices by formula.
    TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO customer (receipt_no, cust_name, order_date, price, tot_qty) "
                                      "SELECT i, 'Customer', ?, i, 0 FROM n")
                           .arg(count),
                       {QDate(2024, 3, 1)});
}

// The code paths that read a table in parts, each tried below with fewer connections than it asks
// for.
enum class PartsUser { Snapshot, CsvExport, ExactSum };

}  // namespace

// Must stand outside the unnamed namespace, because the macro specialises a Qt template and has to
// be used at global scope.
Q_DECLARE_METATYPE(PartsUser)

class PartsReaderTest : public QObject {
    Q_OBJECT

private:
    // Opened on demand by openSource(), or by a test with settings of its own, and closed after
    // each test and data row.
    Connection m_connection;

    PartsReader::Source openSource()
    {
        if (!m_connection.isOpen()) {
            const Outcome opened = m_connection.open(AppSettings::connection());
            // The QVERIFY macros return without a value, which a function with a result cannot do,
            // so a failed opening ends the program here.
            if (!opened.ok())
                qFatal("%s", qPrintable(opened.error().description));
        }
        return PartsReader::Source::of(m_connection);
    }

private slots:
    // Runs before every data row too, so each starts with new tables and its row counts are exact.
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    // Kept first: the first read in ranges of a process, whose streaming
    // connections were once given the change counter's name, and the table
    // read again in one statement.
    void firstReadInRangesOfTheProcessIsNotReadAgain()
    {
        insertOrders(3000);
        // Called only to open m_connection; the source it returns is not needed.
        openSource();
        TableReader reader(m_connection);
        // Very small ranges, so that 3000 rows are enough to be split over several streams.
        reader.setRowPositionsPerStream(4);
        reader.setMaxStreams(8);
        const Result<TableReader::Plan> plan = reader.plan(QStringLiteral("customer"), {});
        KELMORA_VERIFY_OK(plan);
        // With a single stream there would be no ranges, and the check at the end would prove
        // nothing.
        QVERIFY2(reader.streamsUsed() > 1, qPrintable(QString::number(reader.streamsUsed())));
        // Starts as true, so the test passes only if the read itself sets it to false.
        bool readAgain = true;
        const Result<TableReader::Stores> stores = TableReader::read(plan.value(), {}, &readAgain);
        KELMORA_VERIFY_OK(stores);
        QCOMPARE(stores.value().front().size(), std::size_t(3000));
        QVERIFY(!readAgain);
    }

    void everyPartIsReadOnceOnTheConnections_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("connections");
        QTest::addColumn<bool>("alongside");
        QTest::newRow("one part") << 1 << 4 << false;
        QTest::newRow("more parts than connections") << 11 << 3 << false;
        QTest::newRow("more connections than parts") << 3 << 8 << false;
        QTest::newRow("the calling thread busy meanwhile") << 7 << 2 << true;
    }

    void everyPartIsReadOnceOnTheConnections()
    {
        QFETCH(int, parts);
        QFETCH(int, connections);
        QFETCH(bool, alongside);
        insertOrders(10);
        // The parts run on several threads, and this guards what they record together.
        std::mutex mutex;
        std::vector<int> times(std::size_t(parts), 0);
        QSet<QString> names;
        bool firstOnCallingThread = false;
        const std::thread::id caller = std::this_thread::get_id();
        bool alongsideRan = false;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase& database) {
            // Counted before the lock is taken, so the queries of different parts can run at the
            // same time.
            const bool sawEveryOrder = orderCount(database) == 10;
            const std::lock_guard lock(mutex);
            ++times[part];
            names.insert(database.connectionName());
            // Part 0 shows whether the calling thread reads as well, or is left free for the work
            // alongside.
            if (part == 0)
                firstOnCallingThread = std::this_thread::get_id() == caller;
            // A part reports missing rows through its result, which makes the whole read fail and
            // is checked on the calling thread.
            return sawEveryOrder ? Outcome() : Outcome(DataError{ErrorNumber::DatabaseFailure, "rows missing"});
        };
        // Without work alongside an empty function is passed. Both branches name std::function, as
        // a lambda and an empty function have no common type for the choice.
        const Result<PartsReader::Moment> moment =
            PartsReader(openSource(), connections)
                .read(std::size_t(parts), readPart, alongside ? std::function<void()>([&] { alongsideRan = true; })
                                                              : std::function<void()>());
        KELMORA_VERIFY_OK(moment);
        QCOMPARE(moment.value(), PartsReader::Moment::One);
        QCOMPARE(times, std::vector<int>(std::size_t(parts), 1));
        // Connections are opened only as far as there are parts for them: 11 parts on 3 use 3, and
        // 3 parts with 8 allowed also use 3.
        QCOMPARE(names.size(), std::min(parts, connections));
        // The caller's own connection must not read parts, as it may be needed for the work
        // alongside.
        QVERIFY(!names.contains(m_connection.database().connectionName()));
        QCOMPARE(firstOnCallingThread, !alongside);
        QCOMPARE(alongsideRan, alongside);
    }

    // Another connection commits between two parts read one after the
    // other on one connection: where the engine shares a snapshot the
    // second part sees the table as the first did; otherwise the change
    // counter tells that the parts may be of two moments.
    void commitBetweenPartsIsSeenByNeitherOrTold()
    {
        insertOrders(10);
        // Needs no lock: with one connection the two parts are read one after the other.
        std::vector<qint64> counts;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase& database) {
            counts.push_back(orderCount(database));
            // Goes in through another connection while the read is under way, and makes an
            // eleventh order that the second part could see.
            if (part == 0)
                insertOrders(1);
            return Outcome();
        };
        const Result<PartsReader::Moment> moment = PartsReader(openSource(), 1).read(2, readPart);
        KELMORA_VERIFY_OK(moment);
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            QCOMPARE(moment.value(), PartsReader::Moment::One);
            // The second part still counts 10, as it reads from the snapshot of the first.
            QCOMPARE(counts, (std::vector<qint64>{10, 10}));
        } else {
            // Only the verdict is checked here; the counts are left open, since the second part
            // may see the new order.
            QCOMPARE(moment.value(), PartsReader::Moment::Changed);
        }
    }

    // The server refuses the connections beyond the role's limit, so the
    // reader gets fewer than it asks for (down to one beside the caller's
    // own): those it gets read every row once, as of one moment, and the
    // first of them to open exports the snapshot when the first asked for
    // was refused.
    void everyRowIsReadOnceOnTheConnectionsTheServerGives_data()
    {
        QTest::addColumn<PartsUser>("user");
        // The connections left for parts besides the caller's own. Zero means that the exact sum
        // has to do with a single one.
        QTest::addColumn<int>("partConnections");
        QTest::newRow("snapshot on one") << PartsUser::Snapshot << 1;
        QTest::newRow("snapshot on three") << PartsUser::Snapshot << 3;
        QTest::newRow("CSV export on one") << PartsUser::CsvExport << 1;
        QTest::newRow("CSV export on three") << PartsUser::CsvExport << 3;
        QTest::newRow("exact sum on its own connection") << PartsUser::ExactSum << 0;
        QTest::newRow("exact sum on one more") << PartsUser::ExactSum << 1;
    }

    void everyRowIsReadOnceOnTheConnectionsTheServerGives()
    {
        QFETCH(PartsUser, user);
        QFETCH(int, partConnections);
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite opens every connection asked for; only a server refuses some");
        const int orders = 3000;
        insertPricedOrders(orders);
        // One connection for the caller and the rest for parts, so three part connections make a
        // limit of four.
        const LimitedRole role(1 + partConnections);

        if (user == PartsUser::ExactSum) {
            SumOptions options;
            // Eight are asked for while the role allows one or two, so the sum must cope with
            // refusals.
            options.parallelParts = 8;
            options.rowsPerPart = 64;
            const FigureTotal total =
                PerformanceFigures::sum(PerformanceFigure::Income,
                                        FigurePeriod::test(QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")),
                                        role.settings(), options);
            QVERIFY2(!total.failure, qPrintable(total.failure ? total.failure->description : QString()));
            // The prices 1 to 3000 add up to 3000 * 3001 / 2 = 4501500, so a part lost or read
            // twice would change the total.
            QCOMPARE(total.total.toText(), QString::number(qint64(orders) * (orders + 1) / 2));
            return;
        }

        // Opened under the limited role, so this connection already takes one of those allowed.
        KELMORA_VERIFY_OK(m_connection.open(role.settings()));
        TableReader reader(m_connection);
        reader.setRowPositionsPerStream(4);
        reader.setMaxStreams(8);
        const Result<TableReader::Plan> plan = reader.plan(QStringLiteral("customer"), {});
        KELMORA_VERIFY_OK(plan);
        // The plan must want more streams than the server will give; otherwise nothing would be
        // refused and the test would show nothing.
        QVERIFY2(reader.streamsUsed() > partConnections, qPrintable(QString::number(reader.streamsUsed())));
        // Indexed by receipt number, with one element more because the numbers begin at 1 and
        // index 0 stays unused.
        std::vector<int> seen(orders + 1, 0);
        const auto see = [&](qint64 receipt) {
            // A failure here leaves only the lambda. It is still recorded for the test, and the
            // number is kept from indexing outside the vector.
            QVERIFY2(receipt >= 1 && receipt <= orders, qPrintable(QString::number(receipt)));
            ++seen[std::size_t(receipt)];
        };
        if (user == PartsUser::Snapshot) {
            bool readAgain = true;
            const Result<TableReader::Stores> stores = TableReader::read(plan.value(), {}, &readAgain);
            KELMORA_VERIFY_OK(stores);
            QVERIFY(!readAgain);
            // Found by name, so the test does not depend on the order of the columns in the table.
            const auto receipts = std::find_if(stores.value().begin(), stores.value().end(), [](const ColumnStore& column) {
                return column.name() == QLatin1String("receipt_no");
            });
            QVERIFY(receipts != stores.value().end());
            QCOMPARE(receipts->size(), std::size_t(orders));
            for (std::size_t row = 0; row < receipts->size(); ++row)
                see(receipts->number(row));
        } else {
            QTemporaryFile file;
            QVERIFY(file.open());
            const CsvTableWriter::Progress noProgress;
            const Result<qint64> written =
                CsvTableWriter(file, orders, noProgress, CsvExport::FormulaGuard::Off).write(plan.value());
            KELMORA_VERIFY_OK(written);
            QCOMPARE(written.value(), qint64(orders));
            // The file is read through the same object that wrote it, so it must go back to the
            // start first.
            QVERIFY(file.seek(0));
            // The header line tells at which position the receipt number stands. Splitting at
            // commas is enough, as the values inserted above contain none.
            const qsizetype receipt = file.readLine().trimmed().split(',').indexOf("receipt_no");
            QVERIFY(receipt >= 0);
            // A line with too few fields gives an empty text and so the number 0, which see()
            // rejects.
            while (!file.atEnd())
                see(file.readLine().trimmed().split(',').value(receipt).toLongLong());
        }
        // Counts the numbers seen exactly once. A lost row leaves 0 and a repeated one 2, and
        // either brings the count below 3000.
        QCOMPARE(std::count(seen.begin() + 1, seen.end(), 1), qsizetype(orders));
    }

    // No connection of the reader's own opens: no part is read, and the
    // read fails as the connection did.
    void readFailsAsTheConnectionsDidWhenNoneOpens()
    {
        // Only this copy is altered; m_connection itself stays open and usable, so the failure
        // comes from the reader's own connections alone.
        PartsReader::Source source = openSource();
        source.streamingOptions = TestDatabase::engine() == Engine::PostgreSQL
                                      ? QStringLiteral("Database=kelmora_missing")
                                      : QStringLiteral("Database=%1/missing.db").arg(TestDatabase::directory());
        // Tries the same options directly, to learn the error the reader is expected to pass on,
        // whatever the engine's wording is.
        const Outcome refused = StreamingConnection(source.connectionName, source.streamingOptions).opened();
        QVERIFY(!refused.ok());
        // Atomic because the parts could be read on several threads if a connection did open.
        std::atomic<int> read{0};
        const PartsReader::ReadPart readPart = [&](std::size_t, QSqlDatabase&) {
            ++read;
            return Outcome();
        };
        const Result<PartsReader::Moment> moment = PartsReader(source, 3).read(5, readPart);
        QVERIFY(!moment.ok());
        QCOMPARE(moment.error().description, refused.error().description);
        QCOMPARE(read.load(), 0);
    }

    // The parts after a failing one are not read, and the read fails with
    // the first failure.
    void failingPartEndsTheRead()
    {
        // One connection reads the parts in turn, so the vector needs no lock and its order is the
        // order of reading.
        std::vector<std::size_t> read;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase&) {
            read.push_back(part);
            // Parts 3 to 5 would fail as well, so the message tells whether the first failure was
            // kept and the list tells whether the read stopped there.
            if (part >= 2)
                return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("part %1 failed").arg(part)});
            return Outcome();
        };
        const Result<PartsReader::Moment> moment = PartsReader(openSource(), 1).read(6, readPart);
        QVERIFY(!moment.ok());
        QCOMPARE(moment.error().description, QStringLiteral("part 2 failed"));
        // The failing part itself is in the list, as it is recorded before it fails.
        QCOMPARE(read, (std::vector<std::size_t>{0, 1, 2}));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(PartsReaderTest)

#include "tst_partsreader.moc"
