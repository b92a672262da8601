#pragma once

#include "columnkind.h"
#include "dataerror.h"
#include "fieldvalue.h"
#include "receiptissued.h"
#include "tableshape.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Connection;
class LostAnswer;
class QSqlQuery;
struct TableSpec;

// The writes of one table's rows, each one transaction on the connection:
// - insert() stores a new row and reads it back as the engine stored it,
//   its key and the table's defaults included;
// - update() and remove() find a row read earlier again by the table's row
//   identity (TableShape), read it again, locked where the engine needs it,
//   and go on only while it is the one row the identity finds, with the
//   columns that matter as read: the changed ones for a store, every one
//   for a delete. The statement must then touch exactly that row.
// A write that would touch no row (another counter changed or deleted it)
// or more than one (a table without a key holds it twice) touches none and
// fails. A row is the values of the columns as they were read: the table's
// own, then the engine's row identity when the identity adds it. A new
// order's receipt number is one never given out before (ReceiptIssued).
class RowWriter {
public:
    using Row = std::vector<FieldValue>;
    // Written values by column position: the operator's text (QString), a
    // number or an Amount, converted to the column's kind when stored.
    using Edits = std::map<int, QVariant>;
    enum class Write { Update, Delete };

    struct Column {
        QString name;
        ColumnKind kind;
    };

    // A write that belongs with a new row, such as a record keyed by it: run
    // inside the row's own transaction on the writer's connection, once the
    // row is stored and read back (its key included), so that the two are
    // stored together or not at all. Its two texts finish what the operator
    // is told when the commit's answer is lost and the row is asked for
    // again: found ("the advance of Rs.50 is stored with it") and not found
    // ("neither was the advance of Rs.50").
    struct WithNewRow {
        std::function<Outcome(const Row& stored)> write;
        QString foundStored;
        QString foundNotStored;
        explicit operator bool() const { return bool(write); }
    };

    // table as the statement that read the rows writes it; columns as read,
    // the added row identity last when the shape's identity adds it; known:
    // the columns the program knows of the table, which find the rows of a
    // table that has neither key nor row identity.
    RowWriter(Connection& connection, QString table, const TableShape& shape, std::vector<Column> columns,
              const TableSpec& known);

    // Whether the rows can be told apart at all; a writer that cannot
    // refuses to update or delete any (NotUpdatable).
    bool findsRows() const { return !m_identityColumns.empty(); }
    // The columns whose values find a row again.
    const std::vector<int>& identityColumns() const { return m_identityColumns; }

    // Each write's commit may go unanswered (the connection lost on the
    // way): the connection is then opened again and the row looked up, and
    // the write is taken as done when it is found so, and says so (notice).
    // withNew, when set, is written in the same transaction as the row.
    Result<Row> insert(const Edits& edits, const WithNewRow& withNew = {}) const;
    // The row as stored; with no edits the row as read.
    Result<Row> update(const Row& asRead, const Edits& edits) const;
    Outcome remove(const Row& asRead) const;
    // What the last write has to say beside its success; empty but after a
    // commit whose answer was lost.
    const QString& notice() const { return m_notice; }

    // The failure of a write to a row that is no longer as read: the
    // snapshot is static, so the message says how to see the row as it is.
    static DataError changedMeanwhile(Write write);
    static DataError notDistinct(Write write);

private:
    // A WHERE condition that finds rows, with the values it binds.
    struct Condition {
        QString sql;
        QVariantList binds;
    };

    // A write whose commit went unanswered: the failure, and the row as the
    // write leaves it (as the database handed it back) or, for a delete, as
    // it was read.
    struct Unanswered {
        DataError failure;
        Row row;
    };
    using Values = std::vector<std::pair<int, FieldValue>>;

    DataError nothingFindsRows() const;
    Result<Row> insertOnce(const Values& values, const WithNewRow& withNew,
                           std::optional<Unanswered>& unanswered) const;
    Result<Row> updateOnce(const Row& asRead, const Values& values, std::optional<Unanswered>& unanswered) const;
    Outcome removeOnce(const Row& asRead, std::optional<Unanswered>& unanswered) const;
    LostAnswer lostAnswer(const Unanswered& unanswered) const;
    Result<std::vector<Row>> askAgain(const Unanswered& unanswered, const Row& row) const;
    Result<Row> afterLostInsert(const Unanswered& unanswered, const WithNewRow& withNew) const;
    Result<Row> afterLostUpdate(const Unanswered& unanswered, const Row& asRead, const std::vector<int>& edited) const;
    Outcome afterLostDelete(const Unanswered& unanswered) const;
    QString columnExpression(int column) const;
    QString allColumns() const;
    QString selectAll() const;
    QString returningAll() const;
    Condition located(const Row& row) const;
    Condition byEngineRowId(qint64 rowId) const;
    Result<Row> readRow(const QSqlQuery& query) const;
    Result<std::vector<Row>> readRows(QSqlQuery& query) const;
    Result<std::vector<Row>> readWhere(const Condition& condition, const QString& lock = {}) const;
    Result<Values> converted(const Edits& edits) const;
    Result<Row> readBackNew(const Row& written) const;
    Outcome stillAsRead(const Condition& where, const Row& asRead, const std::vector<int>& compared,
                        Write write) const;

    Connection& m_connection;
    QString m_table;
    RowIdentity m_identity;
    QString m_engineRowId;  // the engine's row-identity name, empty when it has none
    std::vector<Column> m_columns;
    int m_ownColumns = 0;   // the table's own, before the added row identity
    std::vector<int> m_identityColumns;
    mutable QString m_notice;
    // An order's receipt number, which a new order is given above every
    // number given out before; none for the other tables.
    int m_receiptColumn = -1;
    mutable std::optional<ReceiptIssued> m_receipts;
};
