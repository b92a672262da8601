#include "connection.h"
#include "readpace.h"
#include "recordset.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

#include <algorithm>

namespace {
QString textOf(const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<error %1>").arg(value.error().number);
}

// Every name the set shows, first to last.
QStringList namesOf(RecordSet& set)
{
    QStringList names;
    if (!set.moveFirst().ok())
        return names;
    while (!set.eof()) {
        names << textOf(set, QStringLiteral("cust_name"));
        if (!set.moveNext().ok())
            break;
    }
    return names;
}
}  // namespace

// Writes made while a table is still read behind its first rows: each is
// stored at once, without waiting for the rest, and once every row is in the
// set holds exactly what the table holds, the cursor on the row it was on.
class WritesDuringLoadTest : public QObject {
    Q_OBJECT

private:
    // Enough orders for the table to be read in several ranges on either
    // engine, so that the last one can be read on its own.
    static constexpr int Orders = 40000;
    Connection m_connection;
    RecordSet m_set;

    void openSlowly()
    {
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        ReadPace{std::chrono::milliseconds(20), 512}.apply(m_set, m_connection, QStringLiteral("customer"));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from customer"), m_connection));
        QVERIFY(m_set.loading());
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO customer (cust_name, price) SELECT 'R' || i, 100 FROM n")
                               .arg(Orders));
    }

    void cleanup()
    {
        m_set.close();
        m_connection.close();
    }

    void writeIsServedAtOnceAndKeptInTheWholeRead_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("shownOnceRead");
        QTest::addColumn<int>("rowsOnceRead");
        QTest::addColumn<QString>("changedName");

        QTest::newRow("add after Last") << "add" << "New order" << Orders + 1 << "New order";
        QTest::newRow("change of the first row") << "change first" << "R1 changed" << Orders << "R1 changed";
        QTest::newRow("change of the last row") << "change last" << "R40000 changed" << Orders << "R40000 changed";
        QTest::newRow("delete of the first row") << "delete first" << "R2" << Orders - 1 << "";
    }

    void writeIsServedAtOnceAndKeptInTheWholeRead()
    {
        QFETCH(QString, write);
        QFETCH(QString, shownOnceRead);
        QFETCH(int, rowsOnceRead);
        QFETCH(QString, changedName);

        openSlowly();
        if (write == QLatin1String("add") || write == QLatin1String("change last")) {
            KELMORA_VERIFY_OK(m_set.moveLast());
            QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("R%1").arg(Orders));
        }
        if (write == QLatin1String("add")) {
            KELMORA_VERIFY_OK(m_set.addNew());
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), changedName));
            KELMORA_VERIFY_OK(m_set.update());
        } else if (write.startsWith(QLatin1String("change"))) {
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), changedName));
            KELMORA_VERIFY_OK(m_set.update());
        } else {
            KELMORA_VERIFY_OK(m_set.deleteCurrent());
        }
        // Served before the rest of the table is in.
        QVERIFY(m_set.loading());
        if (!changedName.isEmpty())
            QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), changedName);

        // A step back and forth, as the screens take after a store: within
        // the rows held, no wait for the rest.
        if (write == QLatin1String("add")) {
            KELMORA_VERIFY_OK(m_set.movePrevious());
            KELMORA_VERIFY_OK(m_set.moveNext());
            QVERIFY(m_set.loading());
            QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), changedName);
        }

        KELMORA_VERIFY_OK(m_set.waitForLoad());
        if (write == QLatin1String("delete first"))
            KELMORA_VERIFY_OK(m_set.moveNext());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), shownOnceRead);
        QCOMPARE(m_set.recordCount(), qint64(rowsOnceRead));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), qint64(rowsOnceRead));

        // Catching up with the table finds nothing the set lacks or holds twice.
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(m_set.recordCount(), qint64(rowsOnceRead));

        // Every stored order once, as stored.
        QStringList shown = namesOf(m_set);
        QCOMPARE(shown.size(), rowsOnceRead);
        shown.sort();
        QCOMPARE(std::adjacent_find(shown.begin(), shown.end()), shown.end());
        if (!changedName.isEmpty())
            QVERIFY(std::binary_search(shown.begin(), shown.end(), changedName));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM customer WHERE cust_name = ?"),
                                      {changedName.isEmpty() ? QStringLiteral("R1") : changedName})
                     .toLongLong(),
                 changedName.isEmpty() ? 0 : 1);
    }

    // Last, then back: the row before the last needs the rows between,
    // and is the table's own.
    void stepBackFromTheLastRowReadsTheRest()
    {
        openSlowly();
        KELMORA_VERIFY_OK(m_set.moveLast());
        QVERIFY(m_set.loading());
        KELMORA_VERIFY_OK(m_set.movePrevious());
        QVERIFY(!m_set.loading());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("R%1").arg(Orders - 1));
        QCOMPARE(m_set.absolutePosition(), qint64(Orders - 1));
        KELMORA_VERIFY_OK(m_set.moveNext());
        QCOMPARE(m_set.absolutePosition(), qint64(Orders));
        QCOMPARE(m_set.recordCount(), qint64(Orders));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(WritesDuringLoadTest)
#include "tst_writesduringload.moc"
