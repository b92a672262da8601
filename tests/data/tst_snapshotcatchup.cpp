#include "connection.h"
#include "recordset.h"
#include "settings.h"
#include "snapshotcatchup.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

// A record set's snapshot takes in, at each search and at its removal, what
// another connection stored since it was read: over the shop's expenditure
// table with our key, without a key (SQLite's row identity, PostgreSQL's row
// version) and with a key of text, which the catch-up reads whole.
namespace {
enum class Shape { OurKey, NoKey, TextKey };

const char* const Table = "monthly_expend";

void makeShape(Shape shape)
{
    const QString columns = QStringLiteral("material NUMERIC(19,4), hanger NUMERIC(19,4), \"date\" DATE");
    switch (shape) {
    case Shape::OurKey:
        return;
    case Shape::NoKey:
        TestDatabase::replaceTable(QLatin1String(Table), columns);
        return;
    case Shape::TextKey:
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("code VARCHAR(10) PRIMARY KEY, %1").arg(columns));
        return;
    }
}

// Another counter's store; the text key, where the table has one, is made of
// the material.
void storeElsewhere(Shape shape, int material)
{
    if (shape == Shape::TextKey)
        TestDatabase::exec(
            QStringLiteral("insert into monthly_expend (code, \"date\", material, hanger) values (?, '2003-01-31', ?, 1)"),
            {QStringLiteral("c%1").arg(material), material});
    else
        TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", material, hanger) values ('2003-01-31', ?, 1)"),
                           {material});
}

QString textOf(const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<error %1>").arg(value.error().number);
}

// Every visible row's "material/hanger", walked from the first, sorted.
QStringList rowsOf(RecordSet& set)
{
    QStringList rows;
    if (!set.moveFirst().ok())
        return rows;
    while (!set.eof()) {
        rows << textOf(set, QStringLiteral("material")) + QLatin1Char('/') + textOf(set, QStringLiteral("hanger"));
        if (!set.moveNext().ok())
            break;
    }
    rows.sort();
    return rows;
}
}  // namespace

Q_DECLARE_METATYPE(Shape)

class SnapshotCatchUpTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;
    RecordSet m_set;

    void openSet()
    {
        m_set.close();
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from monthly_expend"), m_connection));
    }

    static void shapes()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("our key") << Shape::OurKey;
        QTest::newRow("no key") << Shape::NoKey;
        QTest::newRow("key of text") << Shape::TextKey;
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup()
    {
        m_set.close();
        m_connection.close();
    }

    // Another counter stores a row, changes one and deletes one after the
    // set was read: a search finds the new row, and without the search the
    // set holds the table as it now is (its rows being the newest ones). The
    // row taken in is one the set can change.
    void searchTakesInAnotherCountersRows_data() { shapes(); }
    void searchTakesInAnotherCountersRows()
    {
        QFETCH(Shape, shape);
        makeShape(shape);
        storeElsewhere(shape, 1);
        storeElsewhere(shape, 2);
        openSet();
        QCOMPARE(m_set.recordCount(), 2);

        storeElsewhere(shape, 3);
        TestDatabase::exec(QStringLiteral("update monthly_expend set hanger = 9 where material = 1"));
        TestDatabase::exec(QStringLiteral("delete from monthly_expend where material = 2"));
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("material = 3")));
        QCOMPARE(m_set.recordCount(), 1);
        QCOMPARE(textOf(m_set, QStringLiteral("material")), QStringLiteral("3"));

        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(m_set.recordCount(), 2);
        QCOMPARE(rowsOf(m_set), (QStringList{"1/9", "3/1"}));

        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("material = 3")));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("hanger"), QStringLiteral("4")));
        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select hanger from monthly_expend where material = 3")).toDouble(),
                 4.0);
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(rowsOf(m_set), (QStringList{"1/9", "3/4"}));
    }

    // The set's own new rows, stored before and after another counter's,
    // are each held once.
    void ownAndOtherRowsAreEachHeldOnce_data() { shapes(); }
    void ownAndOtherRowsAreEachHeldOnce()
    {
        QFETCH(Shape, shape);
        makeShape(shape);
        storeElsewhere(shape, 1);
        openSet();
        const auto storeHere = [&](int material) {
            KELMORA_VERIFY_OK(m_set.addNew());
            if (shape == Shape::TextKey)
                KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("code"), QStringLiteral("c%1").arg(material)));
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QString::number(material)));
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("hanger"), QStringLiteral("1")));
            KELMORA_VERIFY_OK(m_set.update());
        };
        storeHere(5);
        storeElsewhere(shape, 6);
        storeHere(7);
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(rowsOf(m_set), (QStringList{"1/1", "5/1", "6/1", "7/1"}));
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("hanger = 1")));
        QCOMPARE(m_set.recordCount(), 4);
        QCOMPARE(TestDatabase::count(QLatin1String(Table)), 4);
    }

    // Nobody stored anything: the set stays the rows it read, bookmarks and
    // all, and a row of the set's own that another counter changed
    // meanwhile is still refused as a stale copy.
    void nothingStoredElsewhereLeavesTheSnapshot()
    {
        storeElsewhere(Shape::OurKey, 1);
        storeElsewhere(Shape::OurKey, 2);
        openSet();
        KELMORA_VERIFY_OK(m_set.moveLast());
        const Result<RecordSet::Bookmark> last = m_set.bookmark();
        KELMORA_VERIFY_OK(last);
        KELMORA_VERIFY_OK(m_set.clearFilter());
        KELMORA_VERIFY_OK(m_set.setBookmark(last.value()));
        QCOMPARE(textOf(m_set, QStringLiteral("material")), QStringLiteral("2"));
        QCOMPARE(m_set.recordCount(), 2);

        TestDatabase::exec(QStringLiteral("update monthly_expend set material = 20 where material = 2"));
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("5")));
        QCOMPARE(m_set.update().error().number, ErrorNumber::RowChangedByOtherUser);
    }

    // Another counter stored more rows than one batch of the catch-up
    // reads, and changed the last row this set read: every row is taken in
    // once, the changed one as it now is.
    void manyRowsStoredElsewhereAreEachTakenInOnce()
    {
        storeElsewhere(Shape::OurKey, 0);
        openSet();
        const int stored = int(SnapshotCatchUp::RowsPerBatch) * 2 + 7;
        TestDatabase::exec(QStringLiteral("update monthly_expend set hanger = 5 where material = 0"));
        TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO monthly_expend (\"date\", material, hanger) "
                                          "SELECT '2003-01-31', i, 1 FROM n")
                               .arg(stored));
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(m_set.recordCount(), stored + 1);
        QStringList expected{QStringLiteral("0/5")};
        for (int i = 1; i <= stored; ++i)
            expected << QStringLiteral("%1/1").arg(i);
        expected.sort();
        QCOMPARE(rowsOf(m_set), expected);
    }

    // On a server two counters store at once: the key given out first may be
    // committed last, after a search has taken in the higher one. It is
    // found all the same.
    void keyCommittedAfterAHigherOneIsFound()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite lets one connection write at a time");
        storeElsewhere(Shape::OurKey, 1);
        openSet();
        Connection slow;
        KELMORA_VERIFY_OK(slow.open(AppSettings::connection()));
        QVERIFY(slow.database().transaction());
        QSqlQuery insert(slow.database());
        QVERIFY2(insert.exec(QStringLiteral("insert into monthly_expend (\"date\", material, hanger) "
                                            "values ('2003-01-31', 2, 1)")),
                 qPrintable(insert.lastError().text()));
        storeElsewhere(Shape::OurKey, 3);
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("material = 3")));
        QCOMPARE(m_set.recordCount(), 1);
        QVERIFY(slow.database().commit());
        QVERIFY(TestDatabase::scalar(QStringLiteral("select expend_id from monthly_expend where material = 2")).toInt()
                < TestDatabase::scalar(QStringLiteral("select expend_id from monthly_expend where material = 3")).toInt());

        KELMORA_VERIFY_OK(m_set.clearFilter());
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("material = 2")));
        QCOMPARE(m_set.recordCount(), 1);
        KELMORA_VERIFY_OK(m_set.clearFilter());
        QCOMPARE(rowsOf(m_set), (QStringList{"1/1", "2/1", "3/1"}));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(SnapshotCatchUpTest)
#include "tst_snapshotcatchup.moc"
