/*
 * Reads from the engine's own catalogue how a table's columns are declared, how their values come
 * back and which of them the engine numbers itself, and words the changes that would alter this.
 * ColumnCatalogue::of() picks one of two implementations by the dialect's engine, and columns()
 * comes first in either. The ColumnFacts it fills steer the rest: counterGivenOut() and
 * raiseCounter() go by countsPastDeleted on SQLite and by the sequence name on PostgreSQL.
 * raiseCounter() reads the counter through counterGivenOut() before it writes, while the remedies
 * only build text for somebody to act on.
 */
#include "columncatalogue.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {
// SQLite keeps a value by the affinity its declared type gives the column
// (the rules of its documentation, in their order), and its ODBC driver
// reads the value back by the declared type's name.
class SqliteCatalogue final : public ColumnCatalogue {
public:
    explicit SqliteCatalogue(const Dialect& dialect) : m_dialect(dialect) {}

    enum class Affinity { Integer, Text, Blob, Real, Numeric };

    // The tests run in order and the first match wins, so a type that fits several gets the
    // earliest: "FLOATING POINT" holds both "INT" and "FLOA" and comes out as Integer, not Real.
    // Whatever matches nothing, such as "DECIMAL(10,2)" or "DATE", ends as Numeric.
    static Affinity affinityOf(const QString& declared)
    {
        const QString type = declared.toUpper();
        if (type.contains(QLatin1String("INT")))
            return Affinity::Integer;
        if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
            || type.contains(QLatin1String("TEXT")))
            return Affinity::Text;
        // A column may be declared without any type at all; it then has Blob affinity, which
        // leaves each value as it was given.
        if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
            return Affinity::Blob;
        if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
            || type.contains(QLatin1String("DOUB")))
            return Affinity::Real;
        return Affinity::Numeric;
    }

    // The type the driver reports decides first, and the declared type is asked only when the
    // driver reports a string.
    static ColumnStorage storageOf(QMetaType driverType, const QString& declared)
    {
        const int id = driverType.id();
        if (id == QMetaType::QByteArray)
            return ColumnStorage::Bytes;
        if (id == QMetaType::QDate || id == QMetaType::QDateTime)
            return ColumnStorage::Date;
        if (ValueConversion::isWholeNumberType(driverType))
            return ColumnStorage::WholeNumber;
        if (id == QMetaType::Double || id == QMetaType::Float)
            return ColumnStorage::Number;
        if (id == QMetaType::QString) {
            // A string from the driver does not prove that the column holds texts. With Text or
            // Blob affinity a text stays one, so "VARCHAR(20)" gives Text; with the other three
            // SQLite turns a text into a number when it looks like one and keeps it otherwise, so
            // one column can hold both and "DECIMAL(10,2)" read as a string gives NumberOrText.
            const Affinity affinity = affinityOf(declared);
            return affinity == Affinity::Text || affinity == Affinity::Blob ? ColumnStorage::Text
                                                                            : ColumnStorage::NumberOrText;
        }
        return ColumnStorage::Other;
    }

    Result<QList<ColumnFacts>> columns(Connection& connection, const QString& table) const override
    {
        QSqlQuery query(connection.database());
        if (!query.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)")))
            return sqlFailure(query.lastError());
        query.addBindValue(table);
        if (!query.exec())
            return sqlFailure(query.lastError());
        QList<ColumnFacts> facts;
        // Runs parallel to facts: 0 for a column outside the primary key, else its place in the
        // key counted from 1. Both lists must grow together, as the second pass indexes them
        // alike.
        QList<int> keyPlaces;
        while (query.next()) {
            ColumnFacts column;
            column.name = query.value(0).toString();
            column.declaredType = query.value(1).toString();
            column.notNull = query.value(2).toInt() != 0;
            column.defaultValue = query.value(3).isNull() ? QString() : query.value(3).toString();
            facts << column;
            keyPlaces << query.value(4).toInt();
        }
        if (facts.isEmpty())
            return facts;
        const Result<QSqlRecord> record = TableShapes::describe(connection, table);
        if (!record.ok())
            return record.error();
        const QString rowId = m_dialect.engineRowIdColumn(connection.database(), table, {});
        // True when exactly one column is in the key. Places 1, 0, 0 hold two zeros among three
        // columns, which fits; a key of two columns (1, 2, 0) holds one zero and a table without a
        // key holds three, and neither does.
        const bool oneKeyColumn = keyPlaces.count(0) == keyPlaces.size() - 1;
        const Result<bool> autoincrement = countsPastDeletedRows(connection, table);
        if (!autoincrement.ok())
            return autoincrement.error();
        for (qsizetype i = 0; i < facts.size(); ++i) {
            ColumnFacts& column = facts[i];
            column.storage = storageOf(record.value().field(column.name).metaType(), column.declaredType);
            // Only a sole key column declared exactly INTEGER stands for the
            // row's own number; "INT PRIMARY KEY" is a key that may stay Null.
            if (keyPlaces[i] > 0 && oneKeyColumn && !rowId.isEmpty()
                && column.declaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
                column.numbering = QStringLiteral("the table's integer primary key");
                column.countsPastDeleted = autoincrement.value();
            }
        }
        return facts;
    }

    // AUTOINCREMENT keeps the highest number in sqlite_sequence; without it
    // the row number is the highest stored plus one.
    static Result<bool> countsPastDeletedRows(Connection& connection, const QString& table)
    {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?")))
            return sqlFailure(query.lastError());
        query.addBindValue(table);
        if (!query.exec())
            return sqlFailure(query.lastError());
        // sqlite_master keeps the CREATE TABLE text in the letter case it was typed in, hence the
        // comparison without regard to case. A name that belongs to no table, such as a view's,
        // finds no row and gives false.
        return query.next() && query.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }

    Result<qint64> nextNumber(Connection&, const QString&) const override
    {
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("SQLite keeps no number sequences.")};
    }

    Result<std::optional<qint64>> counterGivenOut(Connection& connection, const QString& table,
                                                  const ColumnFacts& column) const override
    {
        // This return has to come before the query: in a database without any AUTOINCREMENT table
        // sqlite_sequence does not exist, and preparing the statement would fail.
        if (!column.countsPastDeleted)
            return std::optional<qint64>();
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        // sqlite_sequence is made with the first AUTOINCREMENT table.
        if (!query.prepare(QStringLiteral("SELECT max(seq) FROM sqlite_sequence WHERE name = ?")))
            return sqlFailure(query.lastError());
        query.addBindValue(table);
        if (!query.exec())
            return sqlFailure(query.lastError());
        // An aggregate without GROUP BY returns one row even when nothing matches, so a missing
        // row here is a failure. A table that has not counted yet shows up as a Null maximum
        // instead, which becomes the empty optional.
        if (!query.next())
            return sqlFailure(query.lastError());
        return query.value(0).isNull() ? std::optional<qint64>() : std::optional<qint64>(query.value(0).toLongLong());
    }

    // Moves the counter up and never down. With 40 standing, a givenOut of 57 is stored and the
    // next row gets 58 unless a higher number is already in the table; with 57 standing, a
    // givenOut of 40 changes nothing.
    Outcome raiseCounter(Connection& connection, const QString& table, const ColumnFacts& column,
                         qint64 givenOut) const override
    {
        const Result<std::optional<qint64>> standing = counterGivenOut(connection, table, column);
        if (!standing.ok())
            return standing.error();
        if (!column.countsPastDeleted || (standing.value() && *standing.value() >= givenOut))
            return {};
        QSqlQuery set(connection.database());
        // SQLite adds a table's entry only once a row has been inserted, so an empty table needs
        // the INSERT. Both statements name seq before name, which lets them share the two bindings
        // below; keep that order in both.
        set.prepare(standing.value() ? QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?")
                                     : QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)"));
        set.addBindValue(givenOut);
        set.addBindValue(table);
        if (!set.exec())
            return sqlFailure(set.lastError());
        return {};
    }

    // The flag for making the column a key is ignored, because on SQLite the column that numbers
    // itself is the primary key anyway. keyRemedy() gives the same advice for that reason.
    QString numberingRemedy(const QString&, const QString& column, bool) const override
    {
        return QStringLiteral("SQLite numbers a column only when the table is made with it as its INTEGER PRIMARY "
                              "KEY: make the table again with %1 INTEGER PRIMARY KEY AUTOINCREMENT and copy its rows "
                              "into it")
            .arg(m_dialect.quoted(column));
    }

    QString sequenceRemedy(const QString&, const QString&) const override { return {}; }

    QString notNullRemedy(const QString&, const QString& column) const override
    {
        return QStringLiteral("make the table again with a DEFAULT for %1 or without its NOT NULL (SQLite changes "
                              "neither in a table that exists)")
            .arg(m_dialect.quoted(column));
    }

    QString keyRemedy(const QString& table, const QString& column) const override
    {
        return numberingRemedy(table, column, true);
    }

    // The text names no column, only "it" for one and "them" for several, so it must follow words
    // that have named the columns.
    QString typeRemedy(const QString&, const QStringList& columns, ColumnKind kind) const override
    {
        return QStringLiteral("declare %1 %2 (SQLite changes a declared type only by making the table again)")
            .arg(columns.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), m_dialect.declaredType(kind));
    }

private:
    // Held by reference, not owned: the dialect has to outlive the catalogue.
    const Dialect& m_dialect;
};

// PostgreSQL keeps every value as its column's type and refuses what does
// not convert; whole-number types round what has decimals.
class PostgresCatalogue final : public ColumnCatalogue {
public:
    explicit PostgresCatalogue(const Dialect& dialect) : m_dialect(dialect) {}

    static constexpr int DateOid = 1082;
    static constexpr int TimestampOid = 1114;
    static constexpr int TimestampWithZoneOid = 1184;

    // Goes by PostgreSQL's type category for texts (S) and numbers (N), but by the exact type for
    // dates, since the date category also takes in times of day. Those, like booleans and binary
    // data, end as Other.
    static ColumnStorage storageOf(const QString& category, bool whole, int typeOid)
    {
        if (category == QLatin1String("S"))
            return ColumnStorage::Text;
        if (category == QLatin1String("N"))
            return whole ? ColumnStorage::WholeNumber : ColumnStorage::Number;
        if (typeOid == DateOid || typeOid == TimestampOid || typeOid == TimestampWithZoneOid)
            return ColumnStorage::Date;
        return ColumnStorage::Other;
    }

    Result<QList<ColumnFacts>> columns(Connection& connection, const QString& table) const override
    {
        // A numeric's type modifier holds its scale in the low 16 bits, plus 4.
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        // Flags are cast to INT so that they can be read as numbers however the driver passes
        // booleans. NUMERIC(10,0) has the modifier 655364; less 4, its low 16 bits are 0, so it
        // counts as whole, while NUMERIC(19,4) leaves 4 and does not. A numeric without precision
        // has the modifier -1 and is kept out by the test for at least 4. to_regclass gives Null
        // for an unknown table, so the result is then empty instead of an error.
        if (!query.prepare(QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), CAST(a.attnotnull AS INT),"
                "  coalesce(pg_get_expr(d.adbin, d.adrelid), ''), CAST(a.attidentity IN ('a', 'd') AS INT),"
                "  CAST(t.typcategory AS TEXT),"
                "  CAST(a.atttypid IN (20, 21, 23) OR (a.atttypid = 1700 AND a.atttypmod >= 4"
                "    AND ((a.atttypmod - 4) & 65535) = 0) AS INT),"
                "  CAST(a.atttypid AS INT),"
                "  coalesce(pg_get_serial_sequence(CAST(CAST(a.attrelid AS regclass) AS TEXT), a.attname), '')"
                " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
                " WHERE a.attrelid = to_regclass(CAST(? AS TEXT)) AND a.attnum > 0 AND NOT a.attisdropped"
                " ORDER BY a.attnum")))
            return sqlFailure(query.lastError());
        query.addBindValue(m_dialect.quoted(table));
        if (!query.exec())
            return sqlFailure(query.lastError());
        QList<ColumnFacts> facts;
        while (query.next()) {
            ColumnFacts column;
            column.name = query.value(0).toString();
            column.declaredType = query.value(1).toString();
            column.notNull = query.value(2).toInt() != 0;
            const bool identity = query.value(4).toInt() != 0;
            column.defaultValue = identity ? QString() : query.value(3).toString();
            column.storage = storageOf(query.value(5).toString(), query.value(6).toInt() != 0, query.value(7).toInt());
            column.sequence = query.value(8).toString();
            // Identity is tested first because such a column owns a sequence too. A column that
            // still owns a sequence but has lost its default is not numbered: an INSERT that
            // leaves it out draws nothing from the sequence.
            if (identity)
                column.numbering = QStringLiteral("an identity column");
            else if (!column.sequence.isEmpty() && !column.defaultValue.isEmpty())
                column.numbering = QStringLiteral("a serial column");
            // A default that draws from a sequence the column does not own
            // counts past deleted rows as well.
            column.countsPastDeleted =
                !column.numbering.isEmpty() || column.defaultValue.startsWith(QLatin1String("nextval("));
            facts << column;
        }
        // next() returns false at the end of the rows and on a failed fetch alike; without this
        // check a broken read would pass for a shorter table.
        if (query.lastError().isValid())
            return sqlFailure(query.lastError());
        return facts;
    }

    // The sequence's own row: its last value, and whether that was handed
    // out already (a sequence set by setval(..., false) or never read from
    // hands out the last value itself next). The name is the one
    // pg_get_serial_sequence gave, quoted by the server.
    Result<qint64> nextNumber(Connection& connection, const QString& sequence) const override
    {
        QSqlQuery query(connection.database());
        if (!query.prepare(QStringLiteral("SELECT s.last_value, CAST(s.is_called AS INT), p.seqincrement FROM %1 s, "
                                          "pg_sequence p WHERE p.seqrelid = to_regclass(CAST(? AS TEXT))")
                               .arg(sequence)))
            return sqlFailure(query.lastError());
        query.addBindValue(sequence);
        if (!query.exec())
            return sqlFailure(query.lastError());
        if (!query.next())
            return DataError{ErrorNumber::DatabaseFailure,
                             QStringLiteral("The sequence %1 cannot be read.").arg(sequence)};
        const qint64 last = query.value(0).toLongLong();
        return query.value(1).toInt() != 0 ? last + query.value(2).toLongLong() : last;
    }

    Result<std::optional<qint64>> counterGivenOut(Connection& connection, const QString&,
                                                  const ColumnFacts& column) const override
    {
        if (column.sequence.isEmpty())
            return std::optional<qint64>();
        const Result<qint64> next = nextNumber(connection, column.sequence);
        if (!next.ok())
            return next.error();
        // The number before the next one: 58 to come means 57 given out. A sequence whose next
        // number is 1 has given out nothing.
        return next.value() > 1 ? std::optional<qint64>(next.value() - 1) : std::optional<qint64>();
    }

    // As on SQLite, the counter only goes up, and a column without a sequence is left alone with
    // success. PostgreSQL does not undo setval when a transaction rolls back, so a raised counter
    // stays raised.
    Outcome raiseCounter(Connection& connection, const QString& table, const ColumnFacts& column,
                         qint64 givenOut) const override
    {
        const Result<std::optional<qint64>> standing = counterGivenOut(connection, table, column);
        if (!standing.ok())
            return standing.error();
        if (column.sequence.isEmpty() || (standing.value() && *standing.value() >= givenOut))
            return {};
        QSqlQuery set(connection.database());
        // The third argument marks givenOut as already used, so the next number is one step beyond
        // it; with false, givenOut itself would be handed out again.
        set.prepare(QStringLiteral("SELECT setval(CAST(CAST(? AS TEXT) AS regclass), ?, true)"));
        set.addBindValue(column.sequence);
        set.addBindValue(givenOut);
        if (!set.exec())
            return sqlFailure(set.lastError());
        return {};
    }

    QString numberingRemedy(const QString& table, const QString& column, bool makeKey) const override
    {
        // An identity column must be NOT NULL, so that change comes first. The sequence statement
        // follows because a new identity starts at 1 whatever numbers the rows already hold. The
        // names go through one arg() call, which fills all places at once, so a "%2" inside a
        // table's name is not taken for a place.
        return QStringLiteral("run: ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL, ALTER COLUMN %2 ADD GENERATED BY "
                              "DEFAULT AS IDENTITY%3; %4")
            .arg(m_dialect.quoted(table), m_dialect.quoted(column),
                 makeKey ? QStringLiteral(", ADD PRIMARY KEY (%1)").arg(m_dialect.quoted(column)) : QString(),
                 sequenceStatement(table, column));
    }

    QString sequenceRemedy(const QString& table, const QString& column) const override
    {
        return QStringLiteral("run: ") + sequenceStatement(table, column);
    }

    QString notNullRemedy(const QString& table, const QString& column) const override
    {
        return QStringLiteral("run: ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL;")
            .arg(m_dialect.quoted(table), m_dialect.quoted(column));
    }

    QString keyRemedy(const QString& table, const QString& column) const override
    {
        return QStringLiteral("run: ALTER TABLE %1 ADD PRIMARY KEY (%2);")
            .arg(m_dialect.quoted(table), m_dialect.quoted(column));
    }

    // Gathers the changes into a single ALTER TABLE, so that they take effect together or not at
    // all: columns a and b give two ALTER COLUMN parts separated by a comma.
    QString typeRemedy(const QString& table, const QStringList& columns, ColumnKind kind) const override
    {
        QStringList changes;
        for (const QString& column : columns)
            changes << QStringLiteral("ALTER COLUMN %1 TYPE %2")
                           .arg(m_dialect.quoted(column), m_dialect.declaredType(kind));
        return QStringLiteral("run: ALTER TABLE %1 %2;").arg(m_dialect.quoted(table), changes.join(QLatin1String(", ")));
    }

private:
    QString sequenceStatement(const QString& table, const QString& column) const
    {
        return m_dialect.advanceSequenceStatement(table, column) + QLatin1Char(';');
    }

    const Dialect& m_dialect;
};
}  // namespace

std::unique_ptr<ColumnCatalogue> ColumnCatalogue::of(const Dialect& dialect)
{
    // Any engine other than PostgreSQL gets the SQLite catalogue, the same fallback as in
    // Dialect::forEngine(), so a further engine needs a branch in both.
    if (dialect.engine() == Engine::PostgreSQL)
        return std::make_unique<PostgresCatalogue>(dialect);
    return std::make_unique<SqliteCatalogue>(dialect);
}
