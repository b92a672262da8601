/*
 * Exports 20000 orders from a second thread while the test's own thread changes 200 of them, then
 * reads the finished CSV file and counts each receipt number. Small ranges, small blocks and a
 * pause after each block stretch the export so that the change can fall in its middle. The plan is
 * made before the thread starts, and the file and result are read after it has been joined.
 */
#include "connection.h"
#include "csvtablewriter.h"
#include "schema.h"
#include "settings.h"
#include "testdatabase.h"
#include "valueconversion.h"

#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <limits>
#include <optional>
#include <thread>

// The export's ranges, read by several connections at once, as of one
// moment while another counter stores.
class CsvTableWriterTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    // Another counter changes the first orders while the later ranges are
    // still to be read; their new versions stand on other pages (on
    // PostgreSQL at the table's end, in the last range). Every order is
    // written once, and the changed ones all as they were or all as they
    // became.
    void rowChangedDuringTheExportIsWrittenOnceInOneVersion()
    {
        const int orders = 20000;
        const int changed = 200;
        TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO customer (receipt_no, cust_name) SELECT i, 'Customer' FROM n")
                               .arg(orders));
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        TableReader reader(m_connection);
        // With the cap lifted, the number of streams follows from the size of the ranges set next.
        reader.setMaxStreams(std::numeric_limits<int>::max());
        reader.setRowPositionsPerStream(TestDatabase::engine() == Engine::PostgreSQL ? 2 : 512);
        reader.setBlockRows(64);
        const TableSpec* spec = Schema::table(QStringLiteral("customer"));
        Result<TableReader::Plan> plan =
            reader.plan(QStringLiteral("customer"), {}, [spec](const QString& name, ColumnKind driverKind) {
                // The schema's kind wins; the driver's is used for a column the schema does not
                // list.
                const ColumnSpec* column = spec->column(name);
                return column ? column->kind : driverKind;
            });
        KELMORA_VERIFY_OK(plan);
        // With few streams, hardly any range would still be waiting when the update comes.
        QVERIFY2(reader.streamsUsed() >= 32, qPrintable(QString::number(reader.streamsUsed())));
        plan.value().options.pauseAfterBlock = std::chrono::milliseconds(10);

        QTemporaryFile file;
        QVERIFY(file.open());
        // Empty until the writing thread puts its result in; read only after join, which also
        // makes that write visible here.
        std::optional<Result<qint64>> written;
        const CsvTableWriter::Progress noProgress;
        // The thread holds references to this function's locals, so it must be joined before they
        // go. A check that returned early between here and join would destroy a running
        // std::thread, which ends the program.
        std::thread writing([&] {
            written.emplace(CsvTableWriter(file, orders, noProgress, CsvExport::FormulaGuard::Off).write(plan.value()));
        });
        QThread::msleep(100);
        TestDatabase::exec(QStringLiteral("update customer set cust_name = 'Changed' where receipt_no <= %1").arg(changed));
        writing.join();

        KELMORA_VERIFY_OK(*written);
        QCOMPARE(written->value(), qint64(orders));
        QVERIFY(file.seek(0));
        const QList<QByteArray> header = file.readLine().trimmed().split(',');
        const qsizetype receipt = header.indexOf("receipt_no");
        const qsizetype name = header.indexOf("cust_name");
        QVERIFY(receipt >= 0 && name >= 0);
        // Indexed by receipt number, so slot 0 stays unused and the count below starts at slot 1.
        std::vector<int> seen(orders + 1, 0);
        QSet<QByteArray> changedNames;
        int lines = 0;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().trimmed().split(',');
            ++lines;
            const int number = fields.value(receipt).toInt();
            // Tested before it is used as an index; a missing or unreadable number becomes 0 and
            // fails here.
            QVERIFY2(number >= 1 && number <= orders, fields.value(receipt).constData());
            ++seen[std::size_t(number)];
            if (number <= changed)
                changedNames.insert(fields.value(name));
        }
        QCOMPARE(lines, orders);
        QVERIFY(std::all_of(seen.begin() + 1, seen.end(), [](int times) { return times == 1; }));
        // One distinct name means all 200 rows read 'Customer' or all read 'Changed'; a mixture
        // would give two.
        QCOMPARE(changedNames.size(), 1);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(CsvTableWriterTest)
#include "tst_csvtablewriter.moc"
