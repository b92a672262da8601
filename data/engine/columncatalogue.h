#pragma once

#include "columnkind.h"
#include "dataerror.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Connection;
class Dialect;

// How the engine keeps a column's values, as far as the program's kinds of
// value care: what it turns a written value into and what the driver hands
// back for it.
enum class ColumnStorage {
    Text,          // texts as written
    WholeNumber,   // whole numbers; decimals are cut or rounded
    Number,        // numbers with decimals
    NumberOrText,  // a number when the text reads as one, otherwise the text
    Date,          // dates, read back as dates
    Bytes,         // whatever is written, read back as bytes
    Other,         // none of the program's kinds (a truth value, a binary string)
};

// One column as the engine's catalogue describes it.
struct ColumnFacts {
    QString name;
    QString declaredType;  // as the table declares it; empty for none
    ColumnStorage storage = ColumnStorage::Other;
    bool notNull = false;
    QString defaultValue;  // the default's expression; empty for none
    // How the engine numbers a new row in this column by itself ("the
    // table's integer primary key", "an identity column"); empty when not.
    QString numbering;
    // The number sequence behind the column, when the engine keeps one.
    QString sequence;
    // Whether the engine's numbering never gives a new row a number it gave
    // before, its row deleted since: a sequence or SQLite's AUTOINCREMENT.
    // Otherwise (SQLite's integer primary key without it, a default or a
    // trigger that takes the highest stored plus one) a deleted newest row's
    // number goes to the next row.
    bool countsPastDeleted = false;

    bool getsValueOfItsOwn() const { return !numbering.isEmpty() || !defaultValue.isEmpty(); }
};

// What the engine keeps in its catalogue about a table's columns, how a
// sequence stands, and what the operator runs to mend a column. The one
// change made here is setting a counter forward, for a copy or a restore
// that must go on after the numbers the shop gave out.
class ColumnCatalogue {
public:
    virtual ~ColumnCatalogue() = default;

    // The catalogue of the dialect's engine, naming its declared types and
    // statements; it reads through the dialect, which must outlive it.
    static std::unique_ptr<ColumnCatalogue> of(const Dialect& dialect);

    // The table's columns in the engine's order; empty for a missing table.
    virtual Result<QList<ColumnFacts>> columns(Connection& connection, const QString& table) const = 0;
    // The number the sequence hands out next.
    virtual Result<qint64> nextNumber(Connection& connection, const QString& sequence) const = 0;
    // The highest number handed out by the engine's own counter behind the
    // column (SQLite's row in sqlite_sequence for an AUTOINCREMENT key, a
    // PostgreSQL sequence); none when it keeps no counter or it has handed
    // out none.
    virtual Result<std::optional<qint64>> counterGivenOut(Connection& connection, const QString& table,
                                                          const ColumnFacts& column) const = 0;
    // Sets that counter so that it hands out numbers above givenOut; one
    // that stands there already, or no counter, is left as it is.
    virtual Outcome raiseCounter(Connection& connection, const QString& table, const ColumnFacts& column,
                                 qint64 givenOut) const = 0;

    // What makes the column numbered by the database, past its highest
    // number, and with makeKey also the table's key.
    virtual QString numberingRemedy(const QString& table, const QString& column, bool makeKey = false) const = 0;
    // What sets the column's sequence past its highest number.
    virtual QString sequenceRemedy(const QString& table, const QString& column) const = 0;
    // What lets a new row leave the column empty.
    virtual QString notNullRemedy(const QString& table, const QString& column) const = 0;
    // What makes the column the table's key.
    virtual QString keyRemedy(const QString& table, const QString& column) const = 0;
    // What declares the columns with the type of the kind.
    virtual QString typeRemedy(const QString& table, const QStringList& columns, ColumnKind kind) const = 0;
};
