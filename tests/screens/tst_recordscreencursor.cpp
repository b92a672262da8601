/*
 * Opens a record set over a table of a chosen number of orders, begins a new row and checks what
 * the cursor reports, first when the row is kept and stored, then when a move abandons it. The set
 * reads through one connection, and openWith() fills the table before opening both. Results are
 * judged by the record count, BOF and EOF, the name in the current row and, after a move, the rows
 * stored in the database.
 */
#include "connection.h"
#include "orderscreendriver.h"
#include "recordset.h"
#include "settings.h"

// The record set's cursor as the record screens lean on it around a begun
// new row: it counts while current, its bookmark works, and a move away
// throws it out, leaving the counters and BOF/EOF of the rows that exist.
class RecordScreenCursorTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;
    RecordSet m_set;

    void openWith(int rows)
    {
        for (int i = 0; i < rows; ++i)
            OrderFixture::insertOrder(QStringLiteral("R%1").arg(i + 1));
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from customer"), m_connection));
    }

    QString name() const
    {
        const Result<FieldValue> value = m_set.field(QStringLiteral("cust_name"));
        return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<none>");
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup()
    {
        // The set goes first, as it was opened on the connection.
        m_set.close();
        m_connection.close();
    }

    void begunRowCountsAndKeepsItsBookmark_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("three rows") << 3;
    }

    void begunRowCountsAndKeepsItsBookmark()
    {
        QFETCH(int, rows);
        openWith(rows);
        KELMORA_VERIFY_OK(m_set.addNew());
        QVERIFY(!m_set.bof() && !m_set.eof());
        QCOMPARE(m_set.recordCount(), rows + 1);
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("New")));
        const Result<RecordSet::Bookmark> mark = m_set.bookmark();
        KELMORA_VERIFY_OK(mark);
        KELMORA_VERIFY_OK(m_set.setBookmark(mark.value()));
        QCOMPARE(name(), QStringLiteral("New"));  // still the begun row, its write kept
        QCOMPARE(m_set.recordCount(), rows + 1);

        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(m_set.recordCount(), rows + 1);
        // Moves off the stored row, so that the bookmark has to bring the cursor back. With no
        // other orders there is no other row to move to.
        if (rows > 0)
            KELMORA_VERIFY_OK(m_set.moveFirst());
        KELMORA_VERIFY_OK(m_set.setBookmark(mark.value()));
        QCOMPARE(name(), QStringLiteral("New"));  // the row it became
    }

    void moveFromBegunRowLeavesTheRowsThatExist_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");
        QTest::addColumn<QString>("shown");
        // With no orders, each move leaves nothing to stand on, so BOF and EOF are both set.
        for (const char* move : {"next", "previous", "first", "last"})
            QTest::addRow("empty, %s", move) << 0 << move << true << true << "<none>";
        // The begun row stands after R3: next runs past the end, where EOF is set and no name can
        // be read, and previous lands on R3 itself.
        QTest::newRow("three, next") << 3 << "next" << false << true << "<none>";
        QTest::newRow("three, previous") << 3 << "previous" << false << false << "R3";
        QTest::newRow("three, first") << 3 << "first" << false << false << "R1";
        QTest::newRow("three, last") << 3 << "last" << false << false << "R3";
    }

    void moveFromBegunRowLeavesTheRowsThatExist()
    {
        QFETCH(int, rows);
        QFETCH(QString, move);
        QFETCH(bool, bof);
        QFETCH(bool, eof);
        QFETCH(QString, shown);
        openWith(rows);
        KELMORA_VERIFY_OK(m_set.addNew());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("New")));
        const Outcome moved = move == QLatin1String("next")       ? m_set.moveNext()
                              : move == QLatin1String("previous") ? m_set.movePrevious()
                              : move == QLatin1String("first")    ? m_set.moveFirst()
                                                                  : m_set.moveLast();
        KELMORA_VERIFY_OK(moved);
        QCOMPARE(m_set.bof(), bof);
        QCOMPARE(m_set.eof(), eof);
        // With three orders the count was 4 while the row was begun and is 3 again; the count in
        // the database shows that the row was not stored either.
        QCOMPARE(m_set.recordCount(), rows);
        QCOMPARE(name(), shown);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), rows);
        // On an empty set again, the ends refuse as on any empty set.
        if (rows == 0)
            QVERIFY(!m_set.moveFirst().ok());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(RecordScreenCursorTest)
#include "tst_recordscreencursor.moc"
