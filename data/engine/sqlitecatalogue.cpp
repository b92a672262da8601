/*
 * Finds out how SQLite keeps each column of a table, and words the advice on declaring a column
 * differently. columns() brings together SQLite's own list of the columns, the types the driver
 * reports for them and the dialect's answer whether the table has a rowid. storageOf() makes one
 * ColumnStorage of the reported and the declared type. The remedies only build text; they change
 * nothing in the database.
 */
#include "sqlitecatalogue.h"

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
enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The order of the tests decides: "FLOATING POINT" holds INT within POINT and so is Integer, not
// Real. "DECIMAL(19,4)" matches no test and is Numeric; a column declared without a type is Blob.
Affinity affinityOf(const QString& declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return Affinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

// The driver's type decides first; the declared one counts only for columns read as text. There,
// Text and Blob affinity keep a text as it came, while the others turn one that looks like a
// number into a number: a column declared STRING is Numeric and keeps "007" as 7, hence
// NumberOrText.
ColumnStorage storageOf(QMetaType driverType, const QString& declared)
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
        const Affinity affinity = affinityOf(declared);
        return affinity == Affinity::Text || affinity == Affinity::Blob ? ColumnStorage::Text
                                                                        : ColumnStorage::NumberOrText;
    }
    return ColumnStorage::Other;
}
}  // namespace

Result<QList<ColumnFacts>> SqliteCatalogue::columns(Connection& connection, const QString& table) const
{
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)")))
        return sqlFailure(query.lastError());
    query.addBindValue(table);
    if (!query.exec())
        return sqlFailure(query.lastError());
    QList<ColumnFacts> facts;
    // Runs in step with facts, an entry for each column: 0 outside the primary key, else the
    // column's place in it, from 1.
    QList<int> keyPlaces;
    while (query.next()) {
        ColumnFacts column;
        column.name = query.value(0).toString();
        column.declaredType = query.value(1).toString();
        column.notNull = query.value(2).toInt() != 0;
        // A null text means no DEFAULT; otherwise this is the default as SQL, quotes included.
        column.defaultValue = query.value(3).isNull() ? QString() : query.value(3).toString();
        facts << column;
        keyPlaces << query.value(4).toInt();
    }
    // SQLite gives no rows, and no error, for a table it does not have, so the caller gets an
    // empty list.
    if (facts.isEmpty())
        return facts;
    const Result<QSqlRecord> record = TableShapes::describe(connection, table);
    if (!record.ok())
        return record.error();
    // Asked only to learn whether the table has a rowid: empty for one made WITHOUT ROWID, whose
    // INTEGER key is not numbered.
    const QString rowId = m_dialect.engineRowIdColumn(connection.database(), table, {});
    // True when exactly one place is not 0: 1,0,0 has two zeros of three, while 1,2,0 and 0,0,0
    // fail.
    const bool oneKeyColumn = keyPlaces.count(0) == keyPlaces.size() - 1;
    for (qsizetype i = 0; i < facts.size(); ++i) {
        ColumnFacts& column = facts[i];
        column.storage = storageOf(record.value().field(column.name).metaType(), column.declaredType);
        // Only a sole key column declared exactly INTEGER stands for the
        // row's own number; "INT PRIMARY KEY" is a key that may stay Null.
        if (keyPlaces[i] > 0 && oneKeyColumn && !rowId.isEmpty()
            && column.declaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            column.numbering = QStringLiteral("the table's integer primary key");
    }
    return facts;
}

Result<qint64> SqliteCatalogue::nextNumber(Connection&, const QString&) const
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("SQLite keeps no number sequences.")};
}

// The table and the makeKey flag change nothing here, as numbering and primary key are one
// declaration in SQLite.
QString SqliteCatalogue::numberingRemedy(const QString&, const QString& column, bool) const
{
    return QStringLiteral("SQLite numbers a column only when the table is made with it as its INTEGER PRIMARY "
                          "KEY: make the table again with %1 INTEGER PRIMARY KEY AUTOINCREMENT and copy its rows "
                          "into it")
        .arg(m_dialect.quoted(column));
}

// Empty, as there is no sequence to set right.
QString SqliteCatalogue::sequenceRemedy(const QString&, const QString&) const
{
    return {};
}

QString SqliteCatalogue::notNullRemedy(const QString&, const QString& column) const
{
    return QStringLiteral("make the table again with a DEFAULT for %1 or without its NOT NULL (SQLite changes "
                          "neither in a table that exists)")
        .arg(m_dialect.quoted(column));
}

// The same advice as for numbering: an existing SQLite table cannot be given a primary key.
QString SqliteCatalogue::keyRemedy(const QString& table, const QString& column) const
{
    return numberingRemedy(table, column, true);
}

// The text says only "it" or "them", so the caller has to name the columns before it.
QString SqliteCatalogue::typeRemedy(const QString&, const QStringList& columns, ColumnKind kind) const
{
    return QStringLiteral("declare %1 %2 (SQLite changes a declared type only by making the table again)")
        .arg(columns.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), m_dialect.declaredType(kind));
}
