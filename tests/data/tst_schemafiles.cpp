/*
 * Asks the database engine's own catalogue which columns each table has and compares the answer
 * with the column lists compiled into the program. Each test starts from a recreated database and
 * a newly opened connection, and reads the catalogue through that connection. The expected type
 * names and the catalogue query each have an SQLite form and a PostgreSQL form, which must agree
 * letter for letter. The last test also stores rows, to see the key being assigned.
 */
#include "connection.h"
#include "customertable.h"
#include "schema.h"
#include "settings.h"
#include "tableshape.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The tables each schema file makes, held to the program's own list of the
// columns it reads and writes: same names, each declared as its kind, and
// the customer table exactly as CustomerTable lists it.
namespace {
struct DeclaredColumn {
    QString name;
    QString type;  // as the engine's catalogue gives it back
};

// How each schema file declares a column of a kind.
QString declaredType(ColumnKind kind, Engine engine)
{
    // Each engine's spelling matters, since the test compares the texts exactly: "INTEGER" would
    // not match PostgreSQL's "integer".
    const bool sqlite = engine == Engine::SQLite;
    switch (kind) {
    case ColumnKind::Text:
        return sqlite ? QStringLiteral("VARCHAR(255)") : QStringLiteral("text");
    case ColumnKind::Integer:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    case ColumnKind::Amount:
        return sqlite ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("numeric(19,4)");
    case ColumnKind::Date:
        return sqlite ? QStringLiteral("DATE") : QStringLiteral("date");
    case ColumnKind::Real:
        return sqlite ? QStringLiteral("REAL") : QStringLiteral("double precision");
    }
    // Reached only by a kind without a case above. The empty text differs from every column
    // declared with a type, so such a kind fails the test.
    return {};
}

// The table's columns in the engine's order, with their declared types.
QList<DeclaredColumn> declaredColumns(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (TestDatabase::engine() == Engine::SQLite) {
        query.prepare(QStringLiteral("select name, type from pragma_table_info(?) order by cid"));
    } else {
        // The catalogue keeps a numeric's precision and scale apart from its type name, so they
        // are joined here: numeric, 19 and 4 become "numeric(19,4)", without blanks, as
        // declaredType() writes it. The current_schema() condition keeps out a table of the same
        // name in another schema.
        query.prepare(QStringLiteral(
            "select column_name, case when data_type = 'numeric' then 'numeric(' || numeric_precision || ',' || "
            "numeric_scale || ')' else data_type end from information_schema.columns "
            "where table_schema = current_schema() and table_name = ? order by ordinal_position"));
    }
    query.addBindValue(table);
    QList<DeclaredColumn> columns;
    // A failed query and an absent table both end in an empty list; only the warning tells them
    // apart.
    if (!query.exec()) {
        qWarning("columns of %s not read: %s", qPrintable(table), qPrintable(query.lastError().text()));
        return columns;
    }
    while (query.next())
        columns << DeclaredColumn{query.value(0).toString(), query.value(1).toString()};
    return columns;
}

// The result points into the caller's list, so it holds only while that list lives unchanged. Null
// means no column has exactly this name, upper and lower case included.
const DeclaredColumn* find(const QList<DeclaredColumn>& columns, const char* name)
{
    for (const DeclaredColumn& column : columns) {
        if (column.name == QLatin1String(name))
            return &column;
    }
    return nullptr;
}
}  // namespace

class TestSchemaFiles : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

private slots:
    void init()
    {
        // Recreated before the connection opens, so that m_connection never stays attached to a
        // database that is then replaced.
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
    }
    void cleanup() { m_connection.close(); }

    void everyCataloguedColumnIsDeclaredAsItsKind_data()
    {
        QTest::addColumn<QString>("table");
        // Each table is a row of its own, so a failure in one does not stop the others from being
        // checked.
        for (const TableSpec& table : Schema::tables())
            QTest::newRow(table.name) << QString::fromLatin1(table.name);
    }

    void everyCataloguedColumnIsDeclaredAsItsKind()
    {
        QFETCH(QString, table);
        const TableSpec* spec = Schema::table(table);
        QVERIFY(spec);
        const QList<DeclaredColumn> declared = declaredColumns(m_connection, table);
        QVERIFY2(!declared.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
        // Checks in one direction: a listed column must exist, but a further column in the
        // database passes here.
        for (const ColumnSpec& column : spec->columns) {
            const DeclaredColumn* found = find(declared, column.name);
            QVERIFY2(found, qPrintable(QStringLiteral("%1.%2 is missing").arg(table, QLatin1String(column.name))));
            const QString expected = declaredType(column.kind, TestDatabase::engine());
            QVERIFY2(found->type == expected, qPrintable(QStringLiteral("%1.%2 is declared %3, not %4")
                                                             .arg(table, found->name, found->type, expected)));
        }
    }

    void customerTableHoldsExactlyTheListedColumnsInTheirOrder()
    {
        const QList<DeclaredColumn> declared = declaredColumns(m_connection, QLatin1String(CustomerTable::Name));
        QStringList expected;
        for (const ColumnSpec& column : CustomerTable::Columns)
            expected << QLatin1String(column.name);
        QStringList found;
        for (const DeclaredColumn& column : declared)
            found << column.name;
        // The lists must agree in length and order, so an extra or swapped column in this table
        // fails here although the lookup by name lets it pass.
        QCOMPARE(found, expected);
    }

    void customerKeyIsTheReceiptNumberTheDatabaseAssigns()
    {
        const Result<TableShape> shape = TableShapes::read(m_connection, QLatin1String(CustomerTable::Name));
        KELMORA_VERIFY_OK(shape);
        QCOMPARE(shape.value().identity.kind, RowIdentity::Kind::PrimaryKey);
        // A list of exactly one column, so a key made of several columns fails too.
        QCOMPARE(shape.value().identity.columns, QStringList{QLatin1String(CustomerTable::Key)});

        TestDatabase::insert(QLatin1String(CustomerTable::Name), {{"cust_name", "First"}});
        TestDatabase::insert(QLatin1String(CustomerTable::Name), {{"cust_name", "Second"}});
        // Two rows with the numbers 1 and 2 count as 2; a repeated number or a null would bring
        // the count below that.
        const QString receipts = QStringLiteral("select count(distinct %1) from %2 where %1 is not null")
                                     .arg(QLatin1String(CustomerTable::Key), QLatin1String(CustomerTable::Name));
        QCOMPARE(TestDatabase::scalar(receipts).toInt(), 2);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestSchemaFiles)
#include "tst_schemafiles.moc"
