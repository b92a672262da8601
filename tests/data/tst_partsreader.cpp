// A table read in parts on several connections at once: every part once,
// as of one moment or told otherwise, and the first read of a process in
// ranges kept as it was read.

#include "connection.h"
#include "partsreader.h"
#include "settings.h"
#include "tablereader.h"
#include "testdatabase.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <mutex>
#include <thread>
#include <vector>

namespace {
void insertOrders(int count)
{
    TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO customer (cust_name) SELECT 'Customer ' || i FROM n")
                           .arg(count));
}

qint64 orderCount(QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM customer")) || !query.next())
        return -1;
    const qint64 count = query.value(0).toLongLong();
    query.finish();
    return count;
}
}  // namespace

class PartsReaderTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    PartsReader::Source openSource()
    {
        if (!m_connection.isOpen()) {
            const Outcome opened = m_connection.open(AppSettings::connection());
            if (!opened.ok())
                qFatal("%s", qPrintable(opened.error().description));
        }
        return PartsReader::Source::of(m_connection);
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    // Kept first: the first read in ranges of a process, whose streaming
    // connections were once given the change counter's name, and the table
    // read again in one statement.
    void firstReadInRangesOfTheProcessIsNotReadAgain()
    {
        insertOrders(3000);
        openSource();
        TableReader reader(m_connection);
        reader.setRowPositionsPerStream(4);
        reader.setMaxStreams(8);
        const Result<TableReader::Plan> plan = reader.plan(QStringLiteral("customer"), {});
        KELMORA_VERIFY_OK(plan);
        QVERIFY2(reader.streamsUsed() > 1, qPrintable(QString::number(reader.streamsUsed())));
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
        std::mutex mutex;
        std::vector<int> times(std::size_t(parts), 0);
        QSet<QString> names;
        bool firstOnCallingThread = false;
        const std::thread::id caller = std::this_thread::get_id();
        bool alongsideRan = false;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase& database) {
            const bool sawEveryOrder = orderCount(database) == 10;
            const std::lock_guard lock(mutex);
            ++times[part];
            names.insert(database.connectionName());
            if (part == 0)
                firstOnCallingThread = std::this_thread::get_id() == caller;
            return sawEveryOrder ? Outcome() : Outcome(DataError{ErrorNumber::DatabaseFailure, "rows missing"});
        };
        const Result<PartsReader::Moment> moment =
            PartsReader(openSource(), connections)
                .read(std::size_t(parts), readPart, alongside ? std::function<void()>([&] { alongsideRan = true; })
                                                              : std::function<void()>());
        KELMORA_VERIFY_OK(moment);
        QCOMPARE(moment.value(), PartsReader::Moment::One);
        QCOMPARE(times, std::vector<int>(std::size_t(parts), 1));
        QCOMPARE(names.size(), std::min(parts, connections));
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
        std::vector<qint64> counts;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase& database) {
            counts.push_back(orderCount(database));
            if (part == 0)
                insertOrders(1);
            return Outcome();
        };
        const Result<PartsReader::Moment> moment = PartsReader(openSource(), 1).read(2, readPart);
        KELMORA_VERIFY_OK(moment);
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            QCOMPARE(moment.value(), PartsReader::Moment::One);
            QCOMPARE(counts, (std::vector<qint64>{10, 10}));
        } else {
            QCOMPARE(moment.value(), PartsReader::Moment::Changed);
        }
    }

    // The parts after a failing one are not read, and the read fails with
    // the first failure.
    void failingPartEndsTheRead()
    {
        std::vector<std::size_t> read;
        const PartsReader::ReadPart readPart = [&](std::size_t part, QSqlDatabase&) {
            read.push_back(part);
            if (part >= 2)
                return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("part %1 failed").arg(part)});
            return Outcome();
        };
        const Result<PartsReader::Moment> moment = PartsReader(openSource(), 1).read(6, readPart);
        QVERIFY(!moment.ok());
        QCOMPARE(moment.error().description, QStringLiteral("part 2 failed"));
        QCOMPARE(read, (std::vector<std::size_t>{0, 1, 2}));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(PartsReaderTest)

#include "tst_partsreader.moc"
