/*
 * Runs twelve kinds of write against four shapes of one table, and compares the error, the rows
 * left and the row handed back with what is expected for the engine in use. A test makes the table
 * and fills it, opens the connection, reads the table's shape and then its rows, and builds the
 * writer from both. That order matters, because the writer finds a row by the identity in the
 * shape and by the values read earlier. Changes by another counter go through the test database
 * helper after the read, so the writer works from a row that is out of date. Two further tests
 * follow equal rows through several writes, and try a table whose rows cannot be found at all.
 */
#include "connection.h"
#include "rowwriter.h"
#include "schema.h"
#include "settings.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "testdatabase.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>

// The row writer on its own, over the shop's expenditure table as other
// tools might make it: with our key, a key of another name, no key (found by
// SQLite's row identity, on PostgreSQL by the row's version checked with
// every column's value) and no key with every name of SQLite's row identity
// taken by a column of its own. Each write runs against what another counter
// did to the row since it was read.
namespace {
enum class Shape { OurKey, OtherKey, NoKey, NoKeyNoRowId };
// A value here needs both a data row with the expected result and a branch in the switch of
// writesExactlyTheRowRead().
enum class Write {
    Insert,
    Update,
    Delete,
    UpdateOfColumnChangedElsewhere,
    UpdateWhenOtherColumnChangedElsewhere,
    DeleteWhenOtherColumnChangedElsewhere,
    UpdateOfRowDeletedElsewhere,
    DeleteOfRowDeletedElsewhere,
    UpdateOfOneOfTwins,
    DeleteOfOneOfTwins,
    UpdateOfRowReplacedInItsPlace,
    UpdateWithValueOfAnotherKind,
};

// Several statements below spell this name out, so a change here must be made there too.
const char* const Table = "monthly_expend";

// What the table holds of a row the test did not write in that column.
struct ShapeFacts {
    // The text that the identity read from the table must give as its description, on the engine
    // in use.
    QString identity;
    QString key;         // the column the engine numbers new rows in; empty for none
    QString extra;       // a column of the table's own, with a default
    // Left invalid where the column has no default, in which case a new row must hold null there.
    QVariant extraDefault;
};

// Leaves the table in the wanted shape, and returns what the tests should then find. The first
// shape is the table as TestDatabase::recreate() made it; the others replace it, rows included, so
// this must run before rows are inserted.
ShapeFacts makeShape(Shape shape)
{
    const bool sqlite = TestDatabase::engine() == Engine::SQLite;
    const QString byVersion = QStringLiteral("the row's version (ctid) and the original values of every column");
    // The columns the tests write to, shared by the replaced tables. They do not stand at the same
    // place in each shape, so the tests look up positions by name.
    const QString amounts = QStringLiteral("material NUMERIC(19,4), hanger NUMERIC(19,4), \"date\" DATE");
    switch (shape) {
    case Shape::OurKey:
        return {QStringLiteral("primary key expend_id"), QStringLiteral("expend_id"), {}, {}};
    case Shape::OtherKey:
        // The key has another name and stands last, behind a column with a default. A writer that
        // relied on the key's usual name, or took the first column for it, would fail here.
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("note VARCHAR(40) DEFAULT 'kept', %1, month_no %2")
                                                             .arg(amounts, TestDatabase::assignedKeyType()));
        return {QStringLiteral("primary key month_no"), QStringLiteral("month_no"), QStringLiteral("note"),
                QStringLiteral("kept")};
    case Shape::NoKey:
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("remark VARCHAR(40), %1").arg(amounts));
        return {sqlite ? QStringLiteral("the engine's row identity (rowid)") : byVersion, {}, QStringLiteral("remark"),
                QVariant()};
    case Shape::NoKeyNoRowId:
        // SQLite reaches its row identity by these three names, and a column of the same name
        // hides it. With all three taken, the values of the columns are what is left to find a row
        // by. PostgreSQL still has its row version.
        TestDatabase::replaceTable(QLatin1String(Table),
                                   QStringLiteral("rowid VARCHAR(10), _rowid_ VARCHAR(10), oid VARCHAR(10), %1").arg(amounts));
        return {sqlite ? QStringLiteral("the original values of every column") : byVersion, {}, QStringLiteral("rowid"),
                QVariant()};
    }
    return {};
}

// The hanger is 1 in each row, so two calls with the same material and date give rows that differ
// in nothing but a key, if there is one.
void insertRow(double material, const QString& date)
{
    TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", material, hanger) values (?, ?, 1)"),
                       {date, material});
}

// The materials the table holds, smallest first.
QList<double> storedMaterials()
{
    // scalar() returns a single value, so the rows are fetched one by one by their offset in the
    // sorted table. Equal materials, as in 1, 1, 3, do no harm: whichever twin comes first, the
    // value is the same.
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

// The rows as a record set reads them: every column of the table with the
// kinds the shop's schema gives, then the engine's row identity or row
// version where the shape's identity adds it, of the identity's kind.
struct ReadRows {
    // Runs parallel to each row: the value at a position in a row belongs to the column at that
    // position here.
    std::vector<RowWriter::Column> columns;
    std::vector<RowWriter::Row> rows;

    int column(const QString& name) const
    {
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const RowWriter::Column& column) {
            return column.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The callers use the result as an index without a check, so they must ask for columns the
        // table has.
        return found == columns.end() ? -1 : int(found - columns.begin());
    }

    // The first row whose material reads as the text.
    const RowWriter::Row* withMaterial(const QString& material) const
    {
        // The pointer returned points into rows, and so is good as long as this object lives and
        // its rows are left alone. It is null when no row matches.
        const int at = column(QStringLiteral("material"));
        for (const RowWriter::Row& row : rows) {
            if (row[std::size_t(at)].toTextOrEmpty() == material)
                return &row;
        }
        return nullptr;
    }
};

// Produces the columns and rows a writer needs. The schema must know the table, since its entry is
// used without a check; a column it does not know takes its kind from the driver's type instead.
Result<ReadRows> readAsTheSetReads(Connection& connection, const TableShape& shape)
{
    const TableSpec* spec = Schema::table(QString::fromLatin1(Table));
    // "SELECT *" does not return SQLite's row identity or PostgreSQL's ctid, so it has to be asked
    // for by name after the star.
    const QString added = shape.identity.addsColumn() ? QStringLiteral(", ") + shape.identity.columns.first() : QString();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // Has the driver hand over numbers as text, so that decimals are not rounded on their way
    // through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(QStringLiteral("SELECT *%1 FROM %2").arg(added, QLatin1String(Table))))
        return sqlFailure(query.lastError());
    ReadRows read;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        // The identity was asked for after the star, and is therefore the last column of the
        // result.
        const bool isAdded = shape.identity.addsColumn() && i == record.count() - 1;
        const ColumnSpec* known = spec->column(record.fieldName(i));
        // The order of these choices matters: the identity's own kind comes first, then the
        // schema's, and the driver's type is the last resort.
        const ColumnKind kind = isAdded ? shape.identity.addedKind()
                                : known ? known->kind
                                        : ValueConversion::kindOfDriverType(record.field(i).metaType());
        read.columns.push_back(RowWriter::Column{record.fieldName(i), kind});
    }
    while (query.next()) {
        RowWriter::Row row;
        for (int i = 0; i < record.count(); ++i) {
            Result<FieldValue> value = ValueConversion::fromDriver(query.value(i), read.columns[std::size_t(i)].kind);
            // One value that does not convert ends the read with its error, so that no test goes
            // on with part of the rows.
            if (!value.ok())
                return value.error();
            row.push_back(value.value());
        }
        read.rows.push_back(row);
    }
    return read;
}

// Whether two rows of equal values are told apart: by a key, by SQLite's
// row identity, or by PostgreSQL's row version.
bool rowsAreTold(Shape shape)
{
    // False for one case alone: SQLite with all the names of its row identity taken.
    return shape != Shape::NoKeyNoRowId || TestDatabase::engine() == Engine::PostgreSQL;
}

// Whether a row is still found once another counter changed another of its
// columns: by its key or its row identity, not by its values (nor by a row
// version, which the change moves).
bool rowOutlivesOtherChanges(Shape shape)
{
    return shape == Shape::OurKey || shape == Shape::OtherKey
           || (shape == Shape::NoKey && TestDatabase::engine() == Engine::SQLite);
}

// For PostgreSQL only, as SQLite has no ctid. The cast gives text that can be compared, and the
// material must belong to one row, since a single value is read.
QString rowVersionOf(double material)
{
    return TestDatabase::scalar(QStringLiteral("select CAST(ctid AS TEXT) from monthly_expend where material = ?"),
                                {material})
        .toString();
}
}  // namespace

// Lets the two enums travel as columns of test data. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Write)

class RowWriterTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup() { m_connection.close(); }

    // Lists the expected error and materials for each pair of shape and write. The table starts
    // with 1, 2 and 3, or with 1, 1 and 3 for twins, and the materials are given smallest first,
    // as storedMaterials() returns them.
    void writesExactlyTheRowRead_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<Write>("write");
        QTest::addColumn<qint64>("error");
        QTest::addColumn<QList<double>>("materials");
        const std::pair<Shape, const char*> shapes[] = {
            {Shape::OurKey, "our key"},
            {Shape::OtherKey, "key of another name"},
            {Shape::NoKey, "no key"},
            {Shape::NoKeyNoRowId, "no key, row identity taken"},
        };
        // Zero stands for success, to match how the test turns an outcome into a number.
        constexpr qint64 Stored = 0;
        constexpr qint64 Stale = ErrorNumber::RowChangedByOtherUser;
        constexpr qint64 Twin = ErrorNumber::RowNotDistinct;
        for (const auto& [shape, shapeName] : shapes) {
            // Some results depend on the engine as well as the shape, so they are worked out here
            // instead of being written into the rows.
            const bool told = rowsAreTold(shape);
            const bool outlives = rowOutlivesOtherChanges(shape);
            const auto row = [&](const char* writeName, Write write, qint64 error, QList<double> materials) {
                QTest::addRow("%s: %s", shapeName, writeName) << shape << write << error << materials;
            };
            row("insert", Write::Insert, Stored, {1, 2, 3, 7});
            // The row with 2 is the one written to. Its new value 20.5 is the largest, and so
            // moves to the end of the list.
            row("update", Write::Update, Stored, {1, 3, 20.5});
            row("delete", Write::Delete, Stored, {1, 3});
            // 99 is the other counter's value. Were the refused value stored, 5 would stand in its
            // place.
            row("update of a column changed elsewhere", Write::UpdateOfColumnChangedElsewhere, Stale, {1, 3, 99});
            // Found by its key, a row keeps the other counter's change; found
            // by its values, it is no longer the row read.
            row("update when another column changed elsewhere", Write::UpdateWhenOtherColumnChangedElsewhere,
                outlives ? Stored : Stale, outlives ? QList<double>{1, 3, 5} : QList<double>{1, 2, 3});
            // Stricter than the update above: a delete is refused even where a key still finds the
            // row, because it would take the other counter's change with it.
            row("delete when another column changed elsewhere", Write::DeleteWhenOtherColumnChangedElsewhere, Stale,
                {1, 2, 3});
            row("update of a row deleted elsewhere", Write::UpdateOfRowDeletedElsewhere, Stale, {1, 3});
            row("delete of a row deleted elsewhere", Write::DeleteOfRowDeletedElsewhere, Stale, {1, 3});
            // Where the twins are told apart, one of 1, 1, 3 becomes 5. Where they are not,
            // neither may change, since the writer cannot know which was meant.
            row("update of one of twins", Write::UpdateOfOneOfTwins, told ? Stored : Twin,
                told ? QList<double>{1, 3, 5} : QList<double>{1, 1, 3});
            row("delete of one of twins", Write::DeleteOfOneOfTwins, told ? Stored : Twin,
                told ? QList<double>{1, 3} : QList<double>{1, 1, 3});
            // Deleted and another row stored in its place (on PostgreSQL in
            // its very row version): the row read is gone.
            row("update of a row replaced in its place", Write::UpdateOfRowReplacedInItsPlace, Stale, {1, 3, 4});
            // The text abc is no amount, so the materials stay as they were.
            row("update with a value of another kind", Write::UpdateWithValueOfAnotherKind, ErrorNumber::TypeMismatch,
                {1, 2, 3});
        }
    }

    void writesExactlyTheRowRead()
    {
        QFETCH(Shape, shape);
        QFETCH(Write, write);
        QFETCH(qint64, error);
        QFETCH(QList<double>, materials);
        const ShapeFacts facts = makeShape(shape);
        const bool twins = write == Write::UpdateOfOneOfTwins || write == Write::DeleteOfOneOfTwins;
        insertRow(1, QStringLiteral("2003-01-31"));
        // For twins, the second row repeats the first in material, date and hanger.
        insertRow(twins ? 1 : 2, QStringLiteral("2003-01-31"));
        insertRow(3, QStringLiteral("2003-03-31"));

        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<TableShape> shapeRead = TableShapes::read(m_connection, QLatin1String(Table));
        KELMORA_VERIFY_OK(shapeRead);
        // Checked before any write, so that a wrongly chosen identity shows up as such and not as
        // a puzzling failure of the write.
        QCOMPARE(shapeRead.value().identity.description(), facts.identity);
        const Result<ReadRows> read = readAsTheSetReads(m_connection, shapeRead.value());
        KELMORA_VERIFY_OK(read);
        // Takes the same list of columns that the rows were read with, because the changes below
        // name their columns by position in it.
        const RowWriter writer(m_connection, QLatin1String(Table), shapeRead.value(), read.value().columns,
                               *Schema::table(QString::fromLatin1(Table)));
        QVERIFY(writer.findsRows());
        const int material = read.value().column(QStringLiteral("material"));
        const int hanger = read.value().column(QStringLiteral("hanger"));
        const int date = read.value().column(QStringLiteral("date"));
        const RowWriter::Row* target = read.value().withMaterial(twins ? QStringLiteral("1") : QStringLiteral("2"));
        QVERIFY(target);

        Outcome outcome;
        // A store leaves its result here, a delete in outcome. Starting from the row read keeps
        // this free of errors when the write is a delete, so that the two can be merged after the
        // switch.
        Result<RowWriter::Row> stored = *target;
        switch (write) {
        case Write::Insert:
            // The hanger is left out on purpose: the row handed back must show null for it.
            stored = writer.insert({{material, QStringLiteral("7")}, {date, QStringLiteral("04/30/2003")}});
            break;
        case Write::Update:
            stored = writer.update(*target, {{material, QStringLiteral("20.5")}});
            break;
        case Write::Delete:
            outcome = writer.remove(*target);
            break;
        case Write::UpdateOfColumnChangedElsewhere:
            // Made after the read: the writer still takes 2 for the original material, and must
            // notice that the table now says 99.
            TestDatabase::exec(QStringLiteral("update monthly_expend set material = 99 where material = 2"));
            stored = writer.update(*target, {{material, QStringLiteral("5")}});
            break;
        case Write::UpdateWhenOtherColumnChangedElsewhere:
            // Changes a column that the update below does not write, which sets a row found by its
            // key apart from one found by its values.
            TestDatabase::exec(QStringLiteral("update monthly_expend set hanger = 9 where material = 2"));
            stored = writer.update(*target, {{material, QStringLiteral("5")}});
            break;
        case Write::DeleteWhenOtherColumnChangedElsewhere:
            TestDatabase::exec(QStringLiteral("update monthly_expend set hanger = 9 where material = 2"));
            outcome = writer.remove(*target);
            break;
        case Write::UpdateOfRowDeletedElsewhere:
            TestDatabase::exec(QStringLiteral("delete from monthly_expend where material = 2"));
            stored = writer.update(*target, {{material, QStringLiteral("5")}});
            break;
        case Write::DeleteOfRowDeletedElsewhere:
            TestDatabase::exec(QStringLiteral("delete from monthly_expend where material = 2"));
            outcome = writer.remove(*target);
            break;
        case Write::UpdateOfOneOfTwins:
            stored = writer.update(*target, {{material, QStringLiteral("5")}});
            break;
        case Write::DeleteOfOneOfTwins:
            outcome = writer.remove(*target);
            break;
        case Write::UpdateOfRowReplacedInItsPlace: {
            const bool byVersion = shapeRead.value().identity.kind == RowIdentity::Kind::RowVersion;
            // Noted before the delete, for comparison with the version of the row that takes its
            // place.
            const QString version = byVersion ? rowVersionOf(2) : QString();
            TestDatabase::exec(QStringLiteral("delete from monthly_expend where material = 2"));
            // A deleted row keeps its place in PostgreSQL until a vacuum frees it. Without this
            // step the new row would get a place of its own, and the case would not arise.
            if (byVersion)
                TestDatabase::exec(QStringLiteral("VACUUM monthly_expend"));
            // Has the date and hanger of the deleted row, so among the values the tests insert
            // just the material tells the two apart.
            insertRow(4, QStringLiteral("2003-01-31"));
            if (byVersion)
                QCOMPARE(rowVersionOf(4), version);
            stored = writer.update(*target, {{material, QStringLiteral("5")}});
            break;
        }
        case Write::UpdateWithValueOfAnotherKind:
            // The valid change comes first, so that a writer storing column by column would be
            // caught with a hanger of 4.
            stored = writer.update(*target, {{hanger, QStringLiteral("4")}, {material, QStringLiteral("abc")}});
            break;
        }
        if (!stored.ok())
            outcome = stored.error();

        // With success as 0 and failures as their numbers, one comparison covers both.
        QCOMPARE(outcome.ok() ? 0 : outcome.error().number, error);
        QCOMPARE(storedMaterials(), materials);
        if (error == ErrorNumber::RowChangedByOtherUser)
            QVERIFY2(outcome.error().description.contains(QLatin1String("close this screen and open it again")),
                     qPrintable(outcome.error().description));
        if (error == ErrorNumber::RowNotDistinct)
            QVERIFY2(outcome.error().description.contains(QLatin1String("cannot be told apart")),
                     qPrintable(outcome.error().description));
        if (error == ErrorNumber::TypeMismatch) {
            // The message must name the column at fault, since the same update also changed the
            // hanger.
            QVERIFY2(outcome.error().description.contains(QLatin1String("(column material)")),
                     qPrintable(outcome.error().description));
            QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from monthly_expend where hanger = 4")).toInt(), 0);
        }
        // A refused write has handed back no row, so there is nothing more to look at.
        if (!outcome.ok())
            return;

        // What a store hands back is the row as the database now holds it.
        const RowWriter::Row& row = stored.value();
        if (write == Write::Insert) {
            QCOMPARE(row[std::size_t(material)].toTextOrEmpty(), QStringLiteral("7"));
            QCOMPARE(row[std::size_t(date)].toTextOrEmpty(), QStringLiteral("04/30/2003"));
            // The value comes from the database: the column was not given and has no default in
            // the table.
            QVERIFY(row[std::size_t(hanger)].isNull());
            // The number the engine gave the new row must come back with it, or a later write
            // could not find the row.
            if (!facts.key.isEmpty())
                QCOMPARE(row[std::size_t(read.value().column(facts.key))].toTextOrEmpty(),
                         TestDatabase::scalar(QStringLiteral("select %1 from monthly_expend where material = 7")
                                                  .arg(facts.key))
                             .toString());
            // A keyless row must come back with its new identity, which is the last value in the
            // row, as in the read.
            if (shapeRead.value().identity.addsColumn())
                QCOMPARE(row.back().toTextOrEmpty(),
                         TestDatabase::scalar(QStringLiteral("select CAST(%1 AS TEXT) from monthly_expend where material = 7")
                                                  .arg(shapeRead.value().identity.columns.first()))
                             .toString());
            if (!facts.extra.isEmpty())
                QCOMPARE(row[std::size_t(read.value().column(facts.extra))].isNull(), facts.extraDefault.isNull());
            // In the shape with a default, the text kept was never written by the test and can
            // come from the table alone.
            if (facts.extraDefault.isValid())
                QCOMPARE(row[std::size_t(read.value().column(facts.extra))].toTextOrEmpty(),
                         facts.extraDefault.toString());
        }
        if (write == Write::Update)
            QCOMPARE(row[std::size_t(material)].toTextOrEmpty(), QStringLiteral("20.5"));
        // Reached only where the row is still found. The row handed back must hold the other
        // counter's 9, not the 1 read earlier, and the table must have kept that 9 beside the new
        // material.
        if (write == Write::UpdateWhenOtherColumnChangedElsewhere) {
            QCOMPARE(row[std::size_t(hanger)].toTextOrEmpty(), QStringLiteral("9"));
            QCOMPARE(TestDatabase::scalar(QStringLiteral("select hanger from monthly_expend where material = 5")).toDouble(),
                     9.0);
        }
        // One row with 1 is left, so the update did not reach both twins.
        if (write == Write::UpdateOfOneOfTwins)
            QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from monthly_expend where material = 1")).toInt(),
                     1);
    }

    // Two rows of a keyless table hold the same values: each is changed and
    // deleted on its own, again and again through the row each write hands
    // back, while a copy of either from before its last write is refused.
    void identicalKeylessRowsAreWrittenOneAtATime_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("no key") << Shape::NoKey;
        // Left out on SQLite, where such twins cannot be told apart and a write to one is refused.
        if (rowsAreTold(Shape::NoKeyNoRowId))
            QTest::newRow("no key, row identity taken") << Shape::NoKeyNoRowId;
    }

    void identicalKeylessRowsAreWrittenOneAtATime()
    {
        QFETCH(Shape, shape);
        makeShape(shape);
        insertRow(1, QStringLiteral("2003-01-31"));
        insertRow(1, QStringLiteral("2003-01-31"));
        insertRow(3, QStringLiteral("2003-03-31"));
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<TableShape> shapeRead = TableShapes::read(m_connection, QLatin1String(Table));
        KELMORA_VERIFY_OK(shapeRead);
        const Result<ReadRows> read = readAsTheSetReads(m_connection, shapeRead.value());
        KELMORA_VERIFY_OK(read);
        const RowWriter writer(m_connection, QLatin1String(Table), shapeRead.value(), read.value().columns,
                               *Schema::table(QString::fromLatin1(Table)));
        const int material = read.value().column(QStringLiteral("material"));
        const int hanger = read.value().column(QStringLiteral("hanger"));
        std::vector<RowWriter::Row> twins;
        for (const RowWriter::Row& row : read.value().rows) {
            if (row[std::size_t(material)].toTextOrEmpty() == QLatin1String("1"))
                twins.push_back(row);
        }
        QCOMPARE(twins.size(), std::size_t(2));
        // The row as it was before any write, kept to be tried again once it is out of date.
        const RowWriter::Row firstAsRead = twins[0];

        Result<RowWriter::Row> first = writer.update(twins[0], {{material, QStringLiteral("5")}});
        KELMORA_VERIFY_OK(first);
        QCOMPARE(storedMaterials(), (QList<double>{1, 3, 5}));
        // Goes on from the row handed back by the last update. On PostgreSQL each update moves the
        // row version, so the row first read would no longer do.
        first = writer.update(first.value(), {{material, QStringLiteral("6")}});
        KELMORA_VERIFY_OK(first);
        QCOMPARE(storedMaterials(), (QList<double>{1, 3, 6}));
        // The second twin still holds exactly these values. A writer that went by values alone
        // would change that row here instead of refusing.
        QCOMPARE(writer.update(firstAsRead, {{material, QStringLiteral("7")}}).error().number,
                 ErrorNumber::RowChangedByOtherUser);
        QCOMPARE(writer.remove(firstAsRead).error().number, ErrorNumber::RowChangedByOtherUser);

        // The second twin is still as it was read, since the writes to the first did not touch it.
        const Result<RowWriter::Row> second = writer.update(twins[1], {{hanger, QStringLiteral("2")}});
        KELMORA_VERIFY_OK(second);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select hanger from monthly_expend where material = 1")).toDouble(),
                 2.0);
        // The first twin keeps its own hanger of 1.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select hanger from monthly_expend where material = 6")).toDouble(),
                 1.0);
        KELMORA_VERIFY_OK(writer.remove(first.value()));
        QCOMPARE(storedMaterials(), (QList<double>{1, 3}));
        // This copy dates from before the change of the hanger, and a delete compares that column
        // too. The row handed back by the update is accepted next.
        QCOMPARE(writer.remove(twins[1]).error().number, ErrorNumber::RowChangedByOtherUser);
        KELMORA_VERIFY_OK(writer.remove(second.value()));
        QCOMPARE(storedMaterials(), (QList<double>{3}));
    }

    // A table without a key whose every column is one the program does not
    // know gives nothing to find a row by: its writer refuses to change it.
    void rowsWithNothingToFindThemByAreNotChanged()
    {
        // The three names also hide SQLite's row identity. The test runs on PostgreSQL as well,
        // and expects the same refusal there.
        TestDatabase::replaceTable(QLatin1String(Table), QStringLiteral("rowid TEXT, _rowid_ TEXT, oid TEXT"));
        TestDatabase::exec(QStringLiteral("insert into monthly_expend values ('a', 'b', 'c')"));
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        const Result<TableShape> shape = TableShapes::read(m_connection, QLatin1String(Table));
        KELMORA_VERIFY_OK(shape);
        const Result<ReadRows> read = readAsTheSetReads(m_connection, shape.value());
        KELMORA_VERIFY_OK(read);
        const RowWriter writer(m_connection, QLatin1String(Table), shape.value(), read.value().columns,
                               *Schema::table(QString::fromLatin1(Table)));
        // Can be asked before any write, and the two writes below must agree with it.
        QVERIFY(!writer.findsRows());
        const RowWriter::Row row = read.value().rows.front();
        // Position 0 is the first column. The error says that the row cannot be changed at all, as
        // opposed to having been changed by someone else.
        QCOMPARE(writer.update(row, {{0, QStringLiteral("z")}}).error().number, ErrorNumber::NotUpdatable);
        QCOMPARE(writer.remove(row).error().number, ErrorNumber::NotUpdatable);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from monthly_expend where rowid = 'a'")).toInt(),
                 1);
    }
};

// As this class is declared in a source file, its moc output has to be included below.
KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(RowWriterTest)
#include "tst_rowwriter.moc"
