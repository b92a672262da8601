#pragma once

#include "dataerror.h"
#include "fieldvalue.h"
#include "schema.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;

// What SQLite and PostgreSQL need written differently; nothing outside this
// class asks which engine it talks to.
class Dialect {
public:
    virtual ~Dialect() = default;

    static std::unique_ptr<Dialect> forEngine(Engine engine);
    // The dialect of the engine an open database's driver talks to.
    static std::unique_ptr<Dialect> forDatabase(const QSqlDatabase& database);

    virtual Engine engine() const = 0;

    // What the engine does or does not do, where the program takes another
    // way for each answer.
    struct Capabilities {
        // Whether an INSERT or UPDATE can hand back the rows it stored
        // (" RETURNING *" after it); otherwise the store reads them back.
        bool returnsStoredRows = false;
        // Whether another thread may cancel a statement while it runs
        // (SQLCancel); otherwise its driver would free the statement's
        // result under the thread that runs it.
        bool cancelsRunningStatements = false;
        // Whether a text longer than its column's declared width is
        // refused; otherwise the width is a hint only.
        bool enforcesDeclaredWidths = false;
        // Whether the database is a file on this computer, whose own
        // permissions guard the shop's data.
        bool keepsAFileHere = false;
    };
    virtual const Capabilities& capabilities() const = 0;

    // See ReadPlan::sharedSnapshot.
    struct SharedSnapshot {
        QString sessionSetup;
        QString exportStatement;
        QString importStatement;
    };

    // How a whole table is read in blocks, and in ranges at once.
    struct ReadPlan {
        // What a connection text adds so that the driver streams rows
        // instead of copying the whole result first.
        QString streamingOptions;
        // Whether the driver hands texts over as UTF-8 (SQL_C_CHAR)
        // unchanged; otherwise they are read as UTF-16.
        bool textsAsUtf8 = false;
        // Whether a column may hold a value of any type whatever it is
        // declared as ("1,500" or "N/A" in a numeric or date column), so
        // that its values are best read as the text the engine keeps.
        bool columnsHoldAnyValue = false;
        // Below this many row positions a range is not worth a connection
        // of its own.
        qint64 rowPositionsPerStream = 0;
        // At most this many ranges at once, however many cores the
        // computer has.
        int mostRangesAtOnce = 1;
        // One row of one number that changes whenever another connection
        // has committed a change since the connection last read it, so that
        // ranges read by statements of their own can be told to have seen
        // one moment; empty where the ranges share one snapshot instead.
        QString changeCounterStatement;
        // Ranges read by statements of their own see one moment when each
        // range's transaction takes the snapshot that the first range's
        // transaction exports. What a range's connection runs before its
        // transaction begins, the statement that exports the snapshot (one
        // row: its name) and the one that takes it (%1: the name); none
        // where the engine shares no snapshots.
        std::optional<SharedSnapshot> sharedSnapshot;
    };
    virtual const ReadPlan& readPlan() const = 0;

    // A column name in double quotes ("date" is a column of two tables).
    QString quoted(const QString& identifier) const;

    // The type the program's own tables declare for a column of the kind.
    virtual QString declaredType(ColumnKind kind) const = 0;
    // The declaration of a whole-number key that the database numbers by
    // itself, past every number it ever handed out.
    virtual QString numberedKey() const = 0;
    // A column in an index that also serves its text's beginnings (beginsWith).
    virtual QString beginningsIndexed(const QString& quotedColumn) const = 0;
    // The parameter marker for a value of a column's kind.
    virtual QString parameter(ColumnKind kind) const = 0;
    // column equals the parameter (for key columns, which hold no Null).
    QString equals(const QString& quotedColumn, ColumnKind kind) const;
    // column equals the parameter, a Null equalling a Null.
    virtual QString equalsOrBothNull(const QString& quotedColumn, ColumnKind kind) const = 0;
    // A date in the ODBC escape both drivers read: {d 'YYYY-MM-DD'}.
    QString dateLiteral(const QDate& date) const;

    // What follows a SELECT that reads a row about to be changed, so that no
    // other connection changes it before this transaction ends.
    virtual QString lockForUpdate() const = 0;
    // The statement, run first in a write transaction, that keeps other
    // connections from adding rows to the table until it ends, and waits for
    // those adding some now; empty where the write transaction holds the
    // whole database already.
    virtual QString holdAgainstNewRows(const QString& quotedTable) const = 0;

    // A transaction that will write: begun so that a row read inside it stays
    // as read until it ends, and so that waiting for another connection's
    // lock happens at the begin, within the driver's timeout, where giving
    // up has stored nothing. Its commit and its rollback.
    virtual Outcome beginWrite(QSqlDatabase& database) const = 0;
    virtual Outcome commitWrite(QSqlDatabase& database) const = 0;
    virtual void rollbackWrite(QSqlDatabase& database) const = 0;
    // The engine's own number of the row an INSERT just stored, for engines
    // that keep one (SQLite's rowid).
    virtual Result<qint64> lastInsertedRowId(QSqlDatabase& database) const = 0;

    // Whether the engine keeps the value exactly as written; an amount it
    // would round is refused with the limit in the description.
    virtual Outcome keepsExactly(const FieldValue& value) const = 0;

    // The table's key as the engine's catalogue describes it: its primary
    // key, or failing that a unique key over columns that never hold Null;
    // empty when it has neither. Fails when the catalogue cannot be read.
    virtual Result<QStringList> keyColumns(QSqlDatabase& database, const QString& table) const = 0;
    // A name under which the engine hands out its own identity of each row
    // of the table, not shadowed by one of the table's columns; empty when
    // the engine keeps none for it.
    virtual QString engineRowIdColumn(QSqlDatabase& database, const QString& table,
                                      const QStringList& columns) const = 0;
    // A name under which the engine hands out the place of each row's
    // current version (PostgreSQL's ctid): it tells rows with equal values
    // apart, but changes whenever the row is changed, so it finds a row only
    // together with the row's values. Empty when the engine keeps none.
    virtual QString rowVersionColumn(QSqlDatabase& database, const QString& table) const = 0;
    // That column equals the parameter, bound as the text the engine reads
    // the column as.
    virtual QString rowVersionEquals(const QString& column) const = 0;

    // One row of one value that differs from its last reading on the same
    // connection whenever another connection has committed a change to the
    // database since: what a snapshot is compared with to learn cheaply
    // whether it may be behind.
    virtual QString changeMarkStatement() const = 0;

    // One row of two whole numbers, the range of the table's row positions,
    // read cheaply; the rows of "select * from table" come in that order.
    virtual QString rowRangeStatement(const QString& table) const = 0;
    // The condition of a part of that range (either end may be open).
    virtual QString rowRangeCondition(std::optional<qint64> first, std::optional<qint64> last) const = 0;
    // What follows a statement of such a part so that it gives the part's
    // last row alone, the one "select * from table" would give last.
    virtual QString lastRowInRange() const = 0;

    // Summing amounts in the engine, exactly. One amount column and whether
    // its Null counts as 0 (otherwise a Null leaves the sum to the program).
    struct SummedAmount {
        QString column;
        bool nullCountsZero = false;
    };
    // One row that sums each column over the table's rows that meet the
    // condition, two values per column: 1 when the engine's total is exact,
    // 0 when a row holds what the engine cannot add exactly at four decimals
    // (a Null that does not count, a text, a number of more decimals or
    // digits); and the total in ten-thousandths as text, Null without rows.
    // A total beyond a 64-bit number fails the statement.
    virtual QString exactSumStatement(const QString& table, const std::vector<SummedAmount>& amounts,
                                      const QString& condition) const = 0;
    // An amount as a whole number of ten-thousandths, for sums and
    // comparisons the engine makes exactly: Null where the value is Null or
    // not an amount of four decimals the engine holds exactly (a text, a
    // number of more decimals or digits).
    virtual QString exactUnits(const QString& value) const = 0;
    // A column of numbers in a select list, named as itself, read so that a
    // binary number comes back as the value stored: SQLite hands a REAL to
    // the driver as 15 significant digits, so it is read as its quoted
    // text, which reads back as the same double; elsewhere the column.
    virtual QString exactNumberColumn(const QString& quotedColumn) const = 0;
    // Whether the engine would find the rows of a select with its
    // parameters through an index rather than by reading the whole table.
    virtual Result<bool> findsThroughIndex(QSqlDatabase& database, const QString& select,
                                           const QVariantList& binds) const = 0;

    // After rows were stored with their keys given: the statement that sets
    // the number sequence behind the column, if it has one, past the highest
    // stored value, so that the next row the database numbers itself gets a
    // number of its own; empty when the engine numbers from the stored rows.
    virtual QString advanceSequenceStatement(const QString& table, const QString& column) const = 0;

    // Many rows stored by one statement with one parameter per column, each
    // the column's values in the rows' order as columnValues() writes them
    // (PostgreSQL's unnest of arrays): a server's round trip and the
    // driver's work per parameter then come once for thousands of rows.
    // Empty where the engine takes rows as parameters of their own.
    virtual QString insertFromColumnsStatement(const QString& table,
                                               const std::vector<std::pair<QString, ColumnKind>>& columns) const = 0;
    // One column's values as that statement's parameter, each exactly as
    // stored.
    virtual QString columnValues(const std::vector<FieldValue>& values) const = 0;

    // One row of one truth value: whether this connection's traffic is
    // encrypted; empty for an engine reached without a network.
    virtual QString encryptionStatement() const = 0;

    // The objects beside plain tables and their indexes that act on rows or
    // take a table's place, one row each of kind, name and table: "trigger"
    // and "rule" (not the engine's own, such as a foreign key's triggers) with
    // the table they act on; "view", "materialized view", "foreign table"
    // and "virtual table" (made by a module of the engine) with their own
    // name, views only where their bare name reaches them.
    virtual QString actingObjectsStatement() const = 0;

    // A text column beginning with a text, letter case counting, as a
    // condition that an index on the column serves, with one parameter;
    // and the value to bind to it for the beginning.
    virtual QString beginsWith(const QString& quotedColumn) const = 0;
    virtual QString beginsWithParameter(const QString& beginning) const = 0;

    // One row or more when the table (the first parameter) has an index
    // for every row whose first column is the column (the second), names
    // compared in any letter case; with Beginnings the index also serves
    // beginsWith on it.
    enum class IndexUse { Equality, Beginnings };
    virtual QString leadingIndexStatement(IndexUse use) const = 0;
    // A text column that holds a text, the case of ASCII letters not
    // counting, or that holds any of these characters (maybe none; without
    // them, any character beyond printable ASCII), as a condition with one
    // parameter; and the
    // value to bind to it for a text in small letters. With every character
    // whose folding gives the text's letters, it finds every text that holds
    // the given one in any letter case of any script, and few others, so
    // that a program folding each script's case itself decides among the
    // few. The characters are the program's own, never typed.
    virtual QString holdsAsciiFoldedOrAnyOf(const QString& quotedColumn,
                                            const std::optional<QString>& characters) const = 0;
    QString holdsParameter(const QString& part) const;

protected:
    // A text as a LIKE pattern with ESCAPE '\\' matches it, and it alone.
    static QString likeLiteral(const QString& text);
};
