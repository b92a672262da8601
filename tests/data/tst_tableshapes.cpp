/*
 * Checks that a record set changes exactly the row it read, whatever identifies the rows of the
 * table behind it. makeShape rebuilds monthly_expend with the wanted key and columns,
 * TableShapes::read reports how its rows can be found, and the record set then updates, deletes or
 * adds rows. The results are read back mostly through TestDatabase and not through the set, so
 * that a right-looking snapshot cannot hide a wrong row in the table. Shape and Scenario are
 * combined into one data-driven test, and the later tests cover unusual keys and a column named
 * rowid. The table must have its shape before the set is opened.
 */
#include "connection.h"
#include "recordset.h"
#include "settings.h"
#include "tableshape.h"
#include "testdatabase.h"

#include <QTest>

// The record set over tables that other tools made: keyed by our own key, by
// a key of another name, or by nothing at all, with their columns in another
// order and columns of their own.
namespace {
enum class Shape { OurKey, OtherKey, NoKey };
enum class Scenario { Update, Delete, AddThenUpdate, ChangedMeanwhile, IdenticalRows };

const char* const Table = "monthly_expend";

// The amount columns, in the order of the shop's own schema file.
const QStringList AmountColumns{"material",   "plastic_bag", "hanger",   "printer",    "elect_bill",        "phone_bill",
                                "gas_bill",   "water_bill",  "maintain", "stationary", "tot_monthly_expend"};

QString amountDefinitions(const QStringList& names)
{
    QStringList definitions;
    for (const QString& name : names)
        definitions << name + QStringLiteral(" NUMERIC(19,4)");
    return definitions.join(QLatin1String(", "));
}

// The table's own extra column and what a row it did not write holds there.
struct Extra {
    // Empty for the shop's own table, which tells the tests to leave out the checks of the extra
    // column.
    QString column;
    // Stays invalid where the column has no default; as text that reads as empty, as a Null does
    // in the set.
    QVariant defaultValue;
};

// Replaces the table that init has just created, except for OurKey, which keeps it as it is.
Extra makeShape(Shape shape)
{
    // With the columns in reverse, code that found a value by its place in the shop's schema would
    // read or write the wrong amount.
    QStringList reversed = AmountColumns;
    std::reverse(reversed.begin(), reversed.end());
    switch (shape) {
    case Shape::OurKey:
        return {};
    case Shape::OtherKey:
        // The key has another name and stands last, and the default 'kept' lets a test see whether
        // a new row's unset columns are read back from the table.
        TestDatabase::replaceTable(QLatin1String(Table),
                                   QStringLiteral("note VARCHAR(40) DEFAULT 'kept', %1, \"date\" DATE, month_no %2")
                                       .arg(amountDefinitions(reversed), TestDatabase::assignedKeyType()));
        return {QStringLiteral("note"), QStringLiteral("kept")};
    case Shape::NoKey:
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("remark VARCHAR(40), %1, \"date\" DATE")
                                                             .arg(amountDefinitions(reversed)));
        return {QStringLiteral("remark"), QVariant()};
    }
    return {};
}

// Each row gets hanger 1, so a changed hanger stands out later. The extra value is dropped when
// the table has no extra column.
void insertRow(const QString& date, int material, const Extra& extra, const QString& extraValue)
{
    if (extra.column.isEmpty()) {
        TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", material, hanger) values (?, ?, 1)"),
                           {date, material});
        return;
    }
    TestDatabase::exec(
        QStringLiteral("insert into monthly_expend (\"date\", material, hanger, %1) values (?, ?, 1, ?)").arg(extra.column),
        {date, material, extraValue});
}

// A scalar query gives one value, so the rows are fetched one at a time by offset. Sorting by
// material makes the list independent of where the engine keeps a changed row: after 2 becomes
// 20.5 it reads 1, 3, 20.5.
QList<double> storedMaterials()
{
    QList<double> materials;
    const qint64 rows = TestDatabase::count(QLatin1String(Table));
    for (qint64 offset = 0; offset < rows; ++offset) {
        materials << TestDatabase::scalar(
                         QStringLiteral("select material from monthly_expend order by material limit 1 offset %1")
                             .arg(offset))
                         .toDouble();
    }
    return materials;
}

// A column that cannot be read gives a text that equals no material, so a search by value runs on
// to the end and fails there.
QString textOf(const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<error %1>").arg(value.error().number);
}
}  // namespace

// Lets the two enums be used as columns of the test data.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Scenario)

class TableShapesTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;
    RecordSet m_set;

    // Closes the set first, so a test can call it again for a fresh read over the same connection.
    void openSet()
    {
        m_set.close();
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from monthly_expend"), m_connection));
    }

    // Moves to the row whose material is the given one.
    void moveToMaterial(int material)
    {
        // Searches the rows as the set holds them, so a row is still found by its old material
        // after the table has changed. The comparison is by text, which means a NUMERIC(19,4) of 2
        // has to read as "2" without trailing zeros.
        KELMORA_VERIFY_OK(m_set.moveFirst());
        while (!m_set.eof() && textOf(m_set, QStringLiteral("material")) != QString::number(material))
            KELMORA_VERIFY_OK(m_set.moveNext());
        QVERIFY2(!m_set.eof(), "no such row");
    }

    // Asks the table directly. It needs a shape with an extra column, since the name goes into the
    // query as it is.
    QVariant extraOf(const Extra& extra, double material)
    {
        return TestDatabase::scalar(
            QStringLiteral("select %1 from monthly_expend where material = ?").arg(extra.column), {material});
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup()
    {
        // The set is closed before the connection it was opened on.
        m_set.close();
        m_connection.close();
    }

    // Three shapes times five scenarios give fifteen rows. The expected identity is part of the
    // data because a table without a key is handled differently by the two engines.
    void everyShapeChangesExactlyTheRowRead_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("identity");
        const bool sqlite = TestDatabase::engine() == Engine::SQLite;
        const std::pair<Shape, QString> shapes[] = {
            {Shape::OurKey, QStringLiteral("primary key expend_id")},
            {Shape::OtherKey, QStringLiteral("primary key month_no")},
            {Shape::NoKey, sqlite ? QStringLiteral("the engine's row identity (rowid)")
                                  : QStringLiteral("the row's version (ctid) and the original values of every column")},
        };
        const std::pair<Scenario, const char*> scenarios[] = {
            {Scenario::Update, "update"},
            {Scenario::Delete, "delete"},
            {Scenario::AddThenUpdate, "add then update"},
            {Scenario::ChangedMeanwhile, "row changed meanwhile"},
            {Scenario::IdenticalRows, "two identical rows"},
        };
        // Indexed by the value of the enum, so the order must follow that of Shape.
        const char* const shapeNames[] = {"our key", "key of another name", "no key"};
        for (const auto& [shape, identity] : shapes) {
            for (const auto& [scenario, scenarioName] : scenarios) {
                QTest::addRow("%s: %s", shapeNames[int(shape)], scenarioName) << shape << scenario << identity;
            }
        }
    }

    void everyShapeChangesExactlyTheRowRead()
    {
        QFETCH(Shape, shape);
        QFETCH(Scenario, scenario);
        QFETCH(QString, identity);
        // Comes before the shape is read and the set is opened, as both must find the rebuilt
        // table.
        const Extra extra = makeShape(shape);

        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<TableShape> read = TableShapes::read(m_connection, QLatin1String(Table));
        KELMORA_VERIFY_OK(read);
        QCOMPARE(read.value().identity.description(), identity);
        // Where rows are known only by their content, two equal rows cannot be told apart; this
        // decides what the last scenario expects.
        const bool indistinct = read.value().identity.kind == RowIdentity::Kind::AllColumns;

        // The two rows agree in every value given here, so only a key or a row number assigned by
        // the engine can separate them.
        if (scenario == Scenario::IdenticalRows) {
            insertRow(QStringLiteral("2003-01-31"), 1, extra, QStringLiteral("same"));
            insertRow(QStringLiteral("2003-01-31"), 1, extra, QStringLiteral("same"));
        } else {
            insertRow(QStringLiteral("2003-01-31"), 1, extra, QStringLiteral("x-A"));
            insertRow(QStringLiteral("2003-02-28"), 2, extra, QStringLiteral("x-B"));
        }
        // The bystander: whichever row a scenario changes, 3 must still be among the stored
        // materials afterwards.
        insertRow(QStringLiteral("2003-03-31"), 3, extra, QStringLiteral("x-C"));
        openSet();
        // Whatever the set uses to find its rows must not show up as an additional column.
        QCOMPARE(m_set.columnNames().size(), read.value().columns.size());

        switch (scenario) {
        case Scenario::Update:
            moveToMaterial(2);
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("20.5")));
            // The set takes the date as month, day and year; the query below finds it stored as
            // 2003-12-31.
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("date"), QStringLiteral("12/31/2003")));
            KELMORA_VERIFY_OK(m_set.update());
            QCOMPARE(textOf(m_set, QStringLiteral("material")), QStringLiteral("20.5"));
            QCOMPARE(TestDatabase::scalar(QStringLiteral("select material from monthly_expend where hanger = 1 "
                                                         "and \"date\" = '2003-12-31'"))
                         .toDouble(),
                     20.5);
            QCOMPARE(storedMaterials(), (QList<double>{1, 3, 20.5}));
            // The update did not touch this column, so the value from the insert must still be
            // there.
            if (!extra.column.isEmpty())
                QCOMPARE(extraOf(extra, 20.5), QVariant(QStringLiteral("x-B")));
            break;
        case Scenario::Delete:
            moveToMaterial(2);
            KELMORA_VERIFY_OK(m_set.deleteCurrent());
            QCOMPARE(storedMaterials(), (QList<double>{1, 3}));
            break;
        case Scenario::AddThenUpdate:
            KELMORA_VERIFY_OK(m_set.addNew());
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("date"), QStringLiteral("04/30/2003")));
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("7")));
            KELMORA_VERIFY_OK(m_set.update());
            // Three rows were read and one was added. The set now stands on the new row, so the
            // fields below are read from it without a move.
            QCOMPARE(m_set.recordCount(), 4);
            QCOMPARE(textOf(m_set, QStringLiteral("date")), QStringLiteral("04/30/2003"));
            // Nothing was set in this column, so the set can show "kept" only by taking the stored
            // row back from the table.
            if (!extra.column.isEmpty())
                QCOMPARE(textOf(m_set, extra.column), extra.defaultValue.toString());
            // A second change without reading again works only if the set has learned the identity
            // the engine gave to the new row.
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("8")));
            KELMORA_VERIFY_OK(m_set.update());
            QCOMPARE(textOf(m_set, QStringLiteral("material")), QStringLiteral("8"));
            QCOMPARE(storedMaterials(), (QList<double>{1, 2, 3, 8}));
            if (!extra.column.isEmpty())
                QCOMPARE(extraOf(extra, 8), extra.defaultValue);
            break;
        case Scenario::ChangedMeanwhile: {
            // This goes past the set, whose snapshot still shows 2; the search below therefore
            // finds the row under its old value.
            TestDatabase::exec(QStringLiteral("update monthly_expend set material = 99 where material = 2"));
            moveToMaterial(2);
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("5")));
            const Outcome late = m_set.update();
            // The key alone would still find the row, so the refusal depends on comparing what was
            // read with what is stored now. The 99 of the other writer must stay and the 5 must
            // not go in.
            QCOMPARE(late.error().number, ErrorNumber::RowChangedByOtherUser);
            QVERIFY2(late.error().description.contains(QLatin1String("close this screen and open it again")),
                     qPrintable(late.error().description));
            QCOMPARE(storedMaterials(), (QList<double>{1, 3, 99}));
            // What the message advises works: a fresh read shows the row as it
            // is, and its change goes in.
            openSet();
            moveToMaterial(99);
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("5")));
            KELMORA_VERIFY_OK(m_set.update());
            QCOMPARE(storedMaterials(), (QList<double>{1, 3, 5}));
            break;
        }
        case Scenario::IdenticalRows: {
            moveToMaterial(1);
            KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("hanger"), QStringLiteral("9")));
            const Outcome stored = m_set.update();
            // Tried whatever the update gave, on the same current row, so both kinds of change are
            // tested against the twin.
            const Outcome deleted = m_set.deleteCurrent();
            if (indistinct) {
                QCOMPARE(stored.error().number, ErrorNumber::RowNotDistinct);
                QVERIFY2(stored.error().description.contains(QLatin1String("cannot be told apart")),
                         qPrintable(stored.error().description));
                QCOMPARE(deleted.error().number, ErrorNumber::RowNotDistinct);
                // Neither twin may have been touched: no hanger became 9 and both rows are still
                // there.
                QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from monthly_expend where hanger = 9"))
                             .toInt(),
                         0);
                QCOMPARE(storedMaterials(), (QList<double>{1, 1, 3}));
            } else {
                KELMORA_VERIFY_OK(stored);
                KELMORA_VERIFY_OK(deleted);
                QCOMPARE(storedMaterials(), (QList<double>{1, 3}));
                // The row set to 9 is also the one deleted, so the twin left over still has hanger
                // 1. A delete that hit the other row would leave the 9.
                QCOMPARE(TestDatabase::scalar(QStringLiteral("select hanger from monthly_expend where material = 1"))
                             .toDouble(),
                         1.0);
            }
            break;
        }
        }
    }

    // The first two rows hold for both engines and the rest depend on which one runs. An empty
    // create text means that the table is dropped and not made again.
    void shapeNamesHowRowsAreFound_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("identity");
        // The columns are named in the order of the key, material before date, although the table
        // declares them the other way round.
        QTest::newRow("key of two columns")
            << "CREATE TABLE monthly_expend (\"date\" DATE, material NUMERIC(19,4), PRIMARY KEY (material, \"date\"))"
            << true << "primary key material, date";
        // A missing table is not a failed read: the result is valid and says that the table does
        // not exist.
        QTest::newRow("no such table") << "" << false << "the original values of every column";
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            // A unique column can stand in for a primary key only if it refuses Null, because a
            // unique constraint by default lets several rows hold Null.
            QTest::newRow("unique key without Null")
                << "CREATE TABLE monthly_expend (material NUMERIC(19,4), code TEXT NOT NULL UNIQUE)" << true
                << "primary key code";
            QTest::newRow("unique key that may hold Null")
                << "CREATE TABLE monthly_expend (material NUMERIC(19,4), code TEXT UNIQUE)" << true
                << "the row's version (ctid) and the original values of every column";
        } else {
            // The column hides the engine's row number under that name, so the identity has to use
            // another of its names, _rowid_.
            QTest::newRow("a column named rowid")
                << "CREATE TABLE monthly_expend (rowid TEXT, material NUMERIC(19,4))" << true
                << "the engine's row identity (_rowid_)";
            // Such a table has no row number at all, which leaves its declared key.
            QTest::newRow("without rowid")
                << "CREATE TABLE monthly_expend (code TEXT PRIMARY KEY, material NUMERIC(19,4)) WITHOUT ROWID" << true
                << "primary key code";
        }
    }

    void shapeNamesHowRowsAreFound()
    {
        QFETCH(QString, create);
        QFETCH(bool, exists);
        QFETCH(QString, identity);
        // init has created the shop's own table, so it must go before another can take its name.
        TestDatabase::exec(QStringLiteral("DROP TABLE monthly_expend"));
        if (!create.isEmpty())
            TestDatabase::exec(create);
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<TableShape> shape = TableShapes::read(m_connection, QLatin1String(Table));
        KELMORA_VERIFY_OK(shape);
        QCOMPARE(shape.value().exists, exists);
        QCOMPARE(shape.value().identity.description(), identity);
        // The tables declare the column in small letters, so this shows that names are matched
        // without regard to case.
        if (exists)
            QVERIFY(shape.value().hasColumn(QStringLiteral("MATERIAL")));
    }

    // A shadowed rowid still finds rows by the engine's other name for it.
    void rowsOfTableWithColumnNamedRowidAreFound()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("SQLite's row identity only");
        // Both rows hold 'same' in the column called rowid. An update that looked rows up by that
        // column would change both, giving 5 and 5 instead of 1 and 5.
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("rowid TEXT, material NUMERIC(19,4)"));
        TestDatabase::exec(QStringLiteral("insert into monthly_expend values ('same', 1), ('same', 2)"));
        openSet();
        QCOMPARE(m_set.columnNames(), (QStringList{"rowid", "material"}));
        // Steps to the second row, so that a change which always hit the first would show.
        KELMORA_VERIFY_OK(m_set.moveNext());
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("material"), QStringLiteral("5")));
        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(storedMaterials(), (QList<double>{1, 5}));
        QCOMPARE(textOf(m_set, QStringLiteral("rowid")), QStringLiteral("same"));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TableShapesTest)
#include "tst_tableshapes.moc"
