#pragma once

#include "dataerror.h"
#include "schema.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class QSqlDatabase;

// What SQLite and PostgreSQL need written differently; nothing outside this
// class asks which engine it talks to.
class Dialect {
public:
    virtual ~Dialect() = default;

    static std::unique_ptr<Dialect> forEngine(Engine engine);

    virtual Engine engine() const = 0;

    // A column name in double quotes ("date" is a column of two tables).
    QString quoted(const QString& identifier) const;
    // The parameter marker for a value of a column's kind.
    virtual QString parameter(ColumnKind kind) const = 0;
    // column equals the parameter, a Null equalling a Null.
    virtual QString equalsOrBothNull(const QString& quotedColumn, ColumnKind kind) const = 0;
    // What follows an INSERT so that it hands back the new row's key.
    virtual QString insertReturning(const QString& keyColumn) const = 0;
    // The key of the row just inserted, when the INSERT itself cannot say.
    virtual Result<qint64> lastInsertedKey(QSqlDatabase& database) const = 0;
    // A date in the ODBC escape both drivers read: {d 'YYYY-MM-DD'}.
    QString dateLiteral(const QDate& date) const;

    // Reading a whole table in blocks. What a connection text adds so that
    // the driver streams rows instead of copying the whole result first.
    virtual QString streamingOptions() const = 0;
    // Whether the driver hands texts over as UTF-8 (SQL_C_CHAR) unchanged;
    // otherwise they are read as UTF-16.
    virtual bool textsAsUtf8() const = 0;
    // One row of two whole numbers, the range of the table's row positions,
    // read cheaply; the rows of "select * from table" come in that order.
    virtual QString rowRangeStatement(const QString& table) const = 0;
    // The condition of a part of that range (either end may be open).
    virtual QString rowRangeCondition(std::optional<qint64> first, std::optional<qint64> last) const = 0;
    // Below this many row positions a range is not worth a connection of its own.
    virtual qint64 rowPositionsPerStream() const = 0;
};
