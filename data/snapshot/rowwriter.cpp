/*
 * Builds and runs the SQL that inserts, updates and deletes single rows of one table, and settles
 * what happened when a commit gets no answer. The public writes clear the notice, refuse what can
 * be refused without the database, and hand over to a step that runs in one TransactionGuard. That
 * step reports a lost commit through its unanswered parameter, apart from ordinary failures, and
 * the matching afterLost method then reconnects and looks for the row. Rows travel as full lists
 * in the order of m_columns, so a column's position means the same in edits, conditions,
 * statements and results.
 */
#include "rowwriter.h"


#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "lostanswer.h"
#include "nothingstored.h"
#include "odbcblockreader.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <numeric>

// Returned when the identity no longer finds the row, when a compared column differs, and when the
// statement itself reports zero rows touched.
DataError RowWriter::changedMeanwhile(Write write)
{
    return DataError{ErrorNumber::RowChangedByOtherUser,
                     write == Write::Update
                         ? QStringLiteral("Another counter has changed or deleted this row since it was read. "
                                          "The change was not stored; close this screen and open it again to see "
                                          "the row as it is now.")
                         : QStringLiteral("Another counter has changed or deleted this row since it was read. "
                                          "It was not deleted; close this screen and open it again to see the rows "
                                          "as they are now.")};
}

// The counterpart of changedMeanwhile for more than one row: the identity's values match several,
// so going on would touch rows the operator did not choose.
DataError RowWriter::notDistinct(Write write)
{
    return DataError{ErrorNumber::RowNotDistinct,
                     QStringLiteral("This table has no key, and another of its rows holds the same values as this "
                                    "one, so the two cannot be told apart. %1")
                         .arg(write == Write::Update ? QStringLiteral("The change was not stored.")
                                                     : QStringLiteral("Nothing was deleted."))};
}

// update() and remove() return this before a transaction begins. With no identity columns
// located() would give an empty condition, which cannot stand after WHERE.
DataError RowWriter::nothingFindsRows() const
{
    return DataError{ErrorNumber::NotUpdatable,
                     QStringLiteral("The rows of %1 cannot be told apart, so none of them is changed.").arg(m_table)};
}

// m_ownColumns is worked out from m_columns and m_identity, so both must stay declared before it
// in the class. With five columns read and an added row identity it becomes 4: positions 0 to 3
// are the table's own and position 4 is the identity. Without an added identity it is 5.
RowWriter::RowWriter(Connection& connection, QString table, const TableShape& shape, std::vector<Column> columns,
                     const TableSpec& known)
    : m_connection(connection),
      m_table(std::move(table)),
      m_identity(shape.identity),
      m_engineRowId(shape.engineRowId),
      m_columns(std::move(columns)),
      m_ownColumns(int(m_columns.size()) - (m_identity.addsColumn() ? 1 : 0))
{
    // Only the table's own names are offered for the search; the added identity is the engine's
    // and sits behind them.
    QStringList own;
    for (int i = 0; i < m_ownColumns; ++i)
        own << m_columns[std::size_t(i)].name;
    m_identityColumns = m_identity.positionsIn(own, known);
    // Receipt numbers concern this one table. The column is matched whatever its case, and the
    // search stops at the first match.
    if (QLatin1String(known.name) == QLatin1String(CustomerTable::Name)) {
        for (int i = 0; i < m_ownColumns && m_receiptColumn < 0; ++i) {
            if (own[i].compare(QLatin1String(CustomerTable::Key), Qt::CaseInsensitive) == 0)
                m_receiptColumn = i;
        }
        // A receipt column of another kind leaves m_receipts empty, and insertOnce() then stores
        // the edits as they were given.
        if (m_receiptColumn >= 0 && m_columns[std::size_t(m_receiptColumn)].kind == ColumnKind::Integer)
            m_receipts.emplace(m_connection);
    }
}

// The engine's row identity is a fixed name the table does not shadow, never
// quoted so that the engine reads it as its own.
QString RowWriter::columnExpression(int column) const
{
    // Positions from m_ownColumns on belong to the added identity, whose name must reach the
    // engine unquoted.
    if (column >= m_ownColumns)
        return m_identity.columns.first();
    return m_connection.dialect().quoted(m_columns[std::size_t(column)].name);
}

// Every column, its numbers read exactly (Dialect::exactNumberColumn), and
// the added row identity.
QString RowWriter::allColumns() const
{
    const Dialect& dialect = m_connection.dialect();
    QStringList columns;
    for (int column = 0; column < m_ownColumns; ++column) {
        const ColumnKind kind = m_columns[std::size_t(column)].kind;
        const QString quoted = columnExpression(column);
        // Only Amount and Real go through the dialect's exact form; the other kinds are selected
        // by their quoted name.
        columns << (kind == ColumnKind::Amount || kind == ColumnKind::Real ? dialect.exactNumberColumn(quoted) : quoted);
    }
    if (m_identity.addsColumn())
        columns << m_identity.columns.first();
    return columns.join(QLatin1String(", "));
}

// The select list follows m_columns, which is what lets results be read by position.
QString RowWriter::selectAll() const
{
    return QStringLiteral("SELECT %1 FROM %2").arg(allColumns(), m_table);
}

// What a write that hands back its rows ends with: the row as read, the
// added row identity included (a row version then names the new version).
QString RowWriter::returningAll() const
{
    return QStringLiteral(" RETURNING ") + allColumns();
}

// A key holds no Null; the values a row version is checked with may.
RowWriter::Condition RowWriter::located(const Row& row) const
{
    const Dialect& dialect = m_connection.dialect();
    // Key and engine row identity are compared with plain equality. The other identities may
    // include empty columns, and since Null = Null is not true in SQL, they need the comparison in
    // which two Nulls match; otherwise a row with an empty column would not be found again.
    const bool byKey =
        m_identity.kind == RowIdentity::Kind::PrimaryKey || m_identity.kind == RowIdentity::Kind::EngineRowId;
    QStringList conditions;
    Condition condition;
    // Each identity column adds one condition and one bind, in the same order. Identity columns 0
    // and 2 give two conditions joined by AND, with the values of row[0] and row[2] bound in that
    // order, so the row passed in must have its full width.
    for (int column : m_identityColumns) {
        const QString expression = columnExpression(column);
        const ColumnKind kind = m_columns[std::size_t(column)].kind;
        // Just the added version column takes the dialect's version comparison; the table's own
        // columns checked beside it are compared as ordinary values.
        if (column >= m_ownColumns && m_identity.kind == RowIdentity::Kind::RowVersion)
            conditions << dialect.rowVersionEquals(expression);
        else
            conditions << (byKey ? dialect.equals(expression, kind) : dialect.equalsOrBothNull(expression, kind));
        condition.binds << ValueConversion::toParameter(row[std::size_t(column)]);
    }
    condition.sql = conditions.join(QLatin1String(" AND "));
    return condition;
}

// Serves the read back of a new row, whose row number comes from the engine and not from a row
// already read.
RowWriter::Condition RowWriter::byEngineRowId(qint64 rowId) const
{
    return Condition{m_engineRowId + QStringLiteral(" = ?"), {qlonglong(rowId)}};
}

// Reads by position, so the query must stand on a record and its columns must be those of
// allColumns(), in that order.
Result<RowWriter::Row> RowWriter::readRow(const QSqlQuery& query) const
{
    Row row;
    row.reserve(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        row.push_back(ValueConversion::fromStored(query.value(int(i)), m_columns[i].kind));
    return row;
}

// At most two rows: enough to tell one from many.
Result<std::vector<RowWriter::Row>> RowWriter::readRows(QSqlQuery& query) const
{
    std::vector<Row> rows;
    // The size is tested first, so with two rows in hand the query is not advanced again.
    while (rows.size() < 2 && query.next()) {
        Result<Row> row = readRow(query);
        if (!row.ok())
            return row.error();
        rows.push_back(std::move(row.value()));
    }
    // next() returns false at the end of the rows and on a failure alike; only lastError() tells a
    // short result from a broken one.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    return rows;
}

// Read as the snapshot was read (OdbcBlockReader), so that a row read again
// equals its reading there, a stored value that does not read as its kind
// included.
Result<std::vector<RowWriter::Row>> RowWriter::readWhere(const Condition& condition, const QString& lock) const
{
    // The reader calls this to run the query. The lock text goes behind the condition, and the
    // binds are added in the order in which located() wrote their conditions.
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
        if (!query.prepare(selectAll() + QStringLiteral(" WHERE ") + condition.sql + lock))
            return Outcome(sqlFailure(query.lastError()));
        for (const QVariant& bind : condition.binds)
            query.addBindValue(bind);
        return query.exec() ? Outcome() : Outcome(sqlFailure(query.lastError()));
    };
    // The reader asks for a kind by column name. The kind recorded for the column wins over the
    // one the driver reports, so both readings of a row are converted alike and can be compared;
    // an unknown name keeps the driver's kind.
    const OdbcBlockReader::KindOf kindOf = [this](const QString& name, ColumnKind driverKind) {
        for (const Column& column : m_columns) {
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return column.kind;
        }
        return driverKind;
    };
    OdbcBlockReader reader(m_connection);
    reader.setBlockRows(16);
    const Result<OdbcBlockReader::Stores> stores = reader.read(execute, kindOf);
    if (!stores.ok())
        return stores.error();
    std::vector<Row> rows;
    // The reader hands back one store per column, so the row count is the size of the first store,
    // and zero when there are no stores at all.
    const std::size_t found = stores.value().empty() ? 0 : stores.value().front().size();
    // Turns the column stores into rows, two at most. If five rows match, two are returned, which
    // is enough for callers that test for exactly one.
    for (std::size_t r = 0; r < std::min<std::size_t>(found, 2); ++r) {
        Row row;
        for (const ColumnStore& column : stores.value())
            row.push_back(column.value(r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Converted to their columns' kinds and checked to be kept exactly.
Result<RowWriter::Values> RowWriter::converted(const Edits& edits) const
{
    Values values;
    // The map is walked by ascending column position, and the first value that fails ends the
    // conversion, so no partly converted set reaches a statement.
    for (const auto& [column, written] : edits) {
        const Column& target = m_columns[std::size_t(column)];
        Result<FieldValue> value = ValueConversion::fromWritten(written, target.kind);
        // keepsExactly() is asked only about a value that converted; otherwise the conversion's
        // own failure is passed on. Both then get the column's name added below.
        Outcome kept = value.ok() ? m_connection.dialect().keepsExactly(value.value()) : value.outcome();
        if (!kept.ok()) {
            DataError error = kept.error();
            error.description += QStringLiteral(" (column %1)").arg(target.name);
            return error;
        }
        values.emplace_back(column, std::move(value.value()));
    }
    return values;
}

// A new row as the engine stored it, on an engine whose INSERT cannot hand
// it back: found by the engine's row identity, else by its key as written;
// a table with neither keeps the values as written.
Result<RowWriter::Row> RowWriter::readBackNew(const Row& written) const
{
    // Starts as an empty list, so a table with neither a row identity of the engine nor a key
    // falls through both branches to the written values.
    Result<std::vector<Row>> found = std::vector<Row>{};
    if (!m_engineRowId.isEmpty()) {
        // The engine is asked for its last inserted row, so this has to run before any other
        // insert on the connection. insertOnce() keeps that order: the receipt note and the write
        // that goes with the row come later.
        const Result<qint64> rowId = m_connection.dialect().lastInsertedRowId(m_connection.database());
        if (!rowId.ok())
            return rowId.error();
        found = readWhere(byEngineRowId(rowId.value()));
    } else if (m_identity.kind == RowIdentity::Kind::PrimaryKey) {
        found = readWhere(located(written));
    }
    if (!found.ok())
        return found.error();
    // With no row or more than one, the written values are returned instead of a guess; columns
    // that were not written are then Null in them, even if the engine filled in a default.
    if (found.value().size() == 1)
        return found.value().front();
    return written;
}

// Conversion comes before the transaction, so a value that does not fit its column costs no
// database work.
Result<RowWriter::Row> RowWriter::insert(const Edits& edits, const WithNewRow& withNew) const
{
    m_notice.clear();
    const Result<Values> values = converted(edits);
    if (!values.ok())
        return values.error();
    std::optional<Unanswered> unanswered;
    const Result<Row> stored = insertOnce(values.value(), withNew, unanswered);
    // Tested before the result, because after a lost commit stored holds a failure although the
    // row may well be in the table.
    if (unanswered)
        return afterLostInsert(*unanswered, withNew);
    return stored.ok() ? stored : Result<Row>(NothingStored::told(stored.error()));
}

// Takes the row from receipt number to commit. Each failure on the way returns before commit() is
// reached, so a row is not committed without its receipt note or the write that belongs to it.
Result<RowWriter::Row> RowWriter::insertOnce(const Values& values, const WithNewRow& withNew,
                                             std::optional<Unanswered>& unanswered) const
{
    const Dialect& dialect = m_connection.dialect();

    TransactionGuard transaction(m_connection);
    if (!transaction.begun())
        return transaction.error();
    Values stored = values;
    // The number is asked for inside the transaction that stores it. When there is one it replaces
    // whatever the edits held for that column; when there is none the edits stand.
    if (m_receipts) {
        const Result<std::optional<qint64>> receiptNo = m_receipts->numberToStore();
        if (!receiptNo.ok())
            return receiptNo.error();
        if (receiptNo.value()) {
            // The old value must go first, or the INSERT would name the column twice. With the
            // receipt column at 0 and the number 57, the values for columns 0 and 1 become those
            // for 1 and then 0, the latter 57. The changed order does no harm, since names,
            // parameters and binds all walk this same list.
            std::erase_if(stored, [this](const auto& value) { return value.first == m_receiptColumn; });
            stored.emplace_back(m_receiptColumn, FieldValue::integer(*receiptNo.value()));
        }
    }
    // Starts as a Null of the right kind in every position, the added identity included, so that
    // the row has its full width whichever columns were written.
    Row written;
    for (const Column& column : m_columns)
        written.push_back(FieldValue::null(column.kind));
    QStringList names;
    QStringList parameters;
    for (const auto& [column, value] : stored) {
        names << dialect.quoted(m_columns[std::size_t(column)].name);
        parameters << dialect.parameter(m_columns[std::size_t(column)].kind);
        written[std::size_t(column)] = value;
    }
    // An INSERT with empty column and value lists is not valid everywhere, so a row without values
    // takes the DEFAULT VALUES form.
    QString statement =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(m_table, names.join(QLatin1String(", ")), parameters.join(QLatin1String(", ")));
    if (dialect.capabilities().returnsStoredRows)
        statement += returningAll();

    QSqlQuery query(m_connection.database());
    // Both settings have to be made before the statement runs. High precision keeps the driver
    // from squeezing numbers through a less exact type when the stored row is handed back.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(statement);
    for (const auto& [column, value] : stored)
        query.addBindValue(ValueConversion::toParameter(value));
    if (!query.exec())
        return sqlFailure(query.lastError());
    Result<Row> row = written;
    if (dialect.capabilities().returnsStoredRows) {
        const Result<std::vector<Row>> returned = readRows(query);
        if (!returned.ok())
            return returned.error();
        if (returned.value().size() != 1)
            return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The new row was not stored.")};
        row = returned.value().front();
    } else {
        // The INSERT is finished before readBackNew() runs further statements on the same
        // connection.
        query.finish();
        row = readBackNew(written);
    }
    if (!row.ok())
        return row.error();
    if (m_receipts) {
        // The number is taken from the row as read back, not from the one asked for, so what is
        // noted is what the table holds. It can be Null when the read back fell back to written
        // values without a number.
        const FieldValue& receiptNo = row.value()[std::size_t(m_receiptColumn)];
        if (!receiptNo.isNull()) {
            if (const Outcome noted = m_receipts->noteStored(receiptNo.integerValue()); !noted.ok())
                return noted.error();
        }
    }
    // Runs after the read back because it may need the new key, and before the commit so that its
    // failure keeps the row from being committed too.
    if (withNew) {
        if (const Outcome along = withNew.write(row.value()); !along.ok())
            return along.error();
    }
    if (const Outcome committed = transaction.commit(); !committed.ok()) {
        // The row is kept along with the failure, since afterLostInsert() needs its identity
        // values to look for it.
        if (transaction.answerLost())
            unanswered = Unanswered{committed.error(), row.value()};
        return committed.error();
    }
    return row;
}

// Inside one transaction: the row is read again, locked where the engine
// needs it, and must be the one row that the identity finds, its changed
// columns still as they were read (compared as read, so that a value the
// driver hands back rounded never looks changed); then the UPDATE must
// change exactly that row.
Result<RowWriter::Row> RowWriter::update(const Row& asRead, const Edits& edits) const
{
    m_notice.clear();
    const Result<Values> values = converted(edits);
    if (!values.ok())
        return values.error();
    // Nothing to write counts as success and comes before the identity check, so an empty edit
    // also succeeds on a table whose rows cannot be told apart.
    if (values.value().empty())
        return asRead;
    if (!findsRows())
        return nothingFindsRows();
    std::optional<Unanswered> unanswered;
    const Result<Row> stored = updateOnce(asRead, values.value(), unanswered);
    if (!unanswered)
        return stored.ok() ? stored : Result<Row>(NothingStored::told(stored.error()));
    // afterLostUpdate() judges by these positions alone; other columns may differ without saying
    // anything about this write.
    std::vector<int> edited;
    for (const auto& [column, value] : values.value())
        edited.push_back(column);
    return afterLostUpdate(*unanswered, asRead, edited);
}

Result<RowWriter::Row> RowWriter::updateOnce(const Row& asRead, const Values& values,
                                             std::optional<Unanswered>& unanswered) const
{
    const Dialect& dialect = m_connection.dialect();
    // Built from the values as read, not the new ones: if a key is changed from 7 to 9, the row
    // must still be looked for under 7.
    const Condition where = located(asRead);

    TransactionGuard transaction(m_connection);
    if (!transaction.begun())
        return transaction.error();
    std::vector<int> edited;
    for (const auto& [column, value] : values)
        edited.push_back(column);
    // Only the edited columns are compared. Under a primary key, another counter's change to a
    // different column therefore does not stop this one; under a row version it does, because the
    // version is part of the condition.
    if (const Outcome unchanged = stillAsRead(where, asRead, edited, Write::Update); !unchanged.ok())
        return unchanged.error();

    QStringList assignments;
    // The row as it should look afterwards: the values as read, with the edits laid over them. It
    // serves the read back and is the fallback result.
    Row changed = asRead;
    for (const auto& [column, value] : values) {
        assignments << dialect.quoted(m_columns[std::size_t(column)].name) + QStringLiteral(" = ")
                           + dialect.parameter(m_columns[std::size_t(column)].kind);
        changed[std::size_t(column)] = value;
    }
    QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, assignments.join(QLatin1String(", ")), where.sql);
    if (dialect.capabilities().returnsStoredRows)
        statement += returningAll();
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(statement);
    // Binds go by position, so the SET values come first and those of WHERE after them. Two edits
    // on a row with a one-column key make three binds, the key last.
    for (const auto& [column, value] : values)
        query.addBindValue(ValueConversion::toParameter(value));
    for (const QVariant& bind : where.binds)
        query.addBindValue(bind);
    if (!query.exec())
        return sqlFailure(query.lastError());

    Result<std::vector<Row>> stored = std::vector<Row>{};
    if (dialect.capabilities().returnsStoredRows) {
        stored = readRows(query);
    } else {
        // The count must be taken before finish(), since a query that is no longer active does not
        // report it.
        const int changedRows = query.numRowsAffected();
        query.finish();
        if (changedRows != 1)
            return changedRows == 0 ? changedMeanwhile(Write::Update) : notDistinct(Write::Update);
        // Looks under the new values, so a key changed from 7 to 9 is found as 9.
        stored = readWhere(located(changed));
    }
    if (!stored.ok())
        return stored.error();
    // On this path the returned rows are the count of what the UPDATE touched. The other path has
    // already checked its count, and there a read back without exactly one row is no failure.
    if (dialect.capabilities().returnsStoredRows && stored.value().size() != 1)
        return stored.value().empty() ? changedMeanwhile(Write::Update) : notDistinct(Write::Update);
    // The read back can miss a row that was stored: changed still carries the old row version, and
    // a row known only by its values may now equal another. The row put together from the edits is
    // then returned.
    Row kept = stored.value().size() == 1 ? stored.value().front() : changed;
    if (const Outcome committed = transaction.commit(); !committed.ok()) {
        if (transaction.answerLost())
            unanswered = Unanswered{committed.error(), kept};
        return committed.error();
    }
    return kept;
}

// Inside one transaction, like a store: the row is read again, locked where
// the engine needs it, and must still be the one row the identity finds with
// every column as it was read, so that a row another counter changed
// meanwhile is never deleted unseen; then the DELETE must remove exactly it.
Outcome RowWriter::remove(const Row& asRead) const
{
    // Cleared even when the delete is refused, so a notice from an earlier write is not shown for
    // this one.
    m_notice.clear();
    if (!findsRows())
        return nothingFindsRows();
    std::optional<Unanswered> unanswered;
    const Outcome removed = removeOnce(asRead, unanswered);
    return unanswered ? afterLostDelete(*unanswered) : NothingStored::told(removed);
}

Outcome RowWriter::removeOnce(const Row& asRead, std::optional<Unanswered>& unanswered) const
{
    const Condition where = located(asRead);
    TransactionGuard transaction(m_connection);
    if (!transaction.begun())
        return transaction.error();
    // Positions 0 up to the last, the added identity included: a delete discards all of the row,
    // so a change in any column has to stop it.
    std::vector<int> everyColumn(m_columns.size());
    std::iota(everyColumn.begin(), everyColumn.end(), 0);
    if (const Outcome unchanged = stillAsRead(where, asRead, everyColumn, Write::Delete); !unchanged.ok())
        return unchanged;
    QSqlQuery query(m_connection.database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.sql));
    for (const QVariant& bind : where.binds)
        query.addBindValue(bind);
    if (!query.exec())
        return sqlFailure(query.lastError());
    // As in updateOnce(), the count is read while the query is still active, and anything but one
    // row returns before the commit.
    const int deletedRows = query.numRowsAffected();
    query.finish();
    if (deletedRows != 1)
        return deletedRows == 0 ? changedMeanwhile(Write::Delete) : notDistinct(Write::Delete);
    const Outcome committed = transaction.commit();
    // A deleted row has no later state to remember, so the row as read is kept; afterLostDelete()
    // looks for it and compares against it.
    if (!committed.ok() && transaction.answerLost())
        unanswered = Unanswered{committed.error(), asRead};
    return committed;
}

// Inside a write transaction: the row the condition finds, read again and
// locked where the engine needs it, is one row whose compared columns are as
// they were read (compared as read, so that a value the driver hands
// back rounded never looks changed).
Outcome RowWriter::stillAsRead(const Condition& where, const Row& asRead, const std::vector<int>& compared,
                               Write write) const
{
    // The lock text goes with this read alone; the other calls of readWhere() leave it out. Where
    // the engine locks, the row cannot change between this comparison and the statement that
    // follows.
    const Result<std::vector<Row>> current = readWhere(where, m_connection.dialect().lockForUpdate());
    if (!current.ok())
        return current.error();
    // The empty case must be settled before front() is used below.
    if (current.value().empty())
        return changedMeanwhile(write);
    if (current.value().size() > 1)
        return notDistinct(write);
    for (int column : compared) {
        if (!(current.value().front()[std::size_t(column)] == asRead[std::size_t(column)]))
            return changedMeanwhile(write);
    }
    return {};
}

namespace {
// Which write went unanswered; it selects the wording of the two functions below.
enum class Asked { Store, Change, Deletion };

QString storedAfterAll(Asked asked)
{
    switch (asked) {
    case Asked::Store:
        return LostAnswer::stored(QStringLiteral("the store"), QStringLiteral("the new row is stored"));
    case Asked::Change:
        return LostAnswer::stored(QStringLiteral("the store"), QStringLiteral("the change is stored"));
    case Asked::Deletion:
        break;
    }
    return LostAnswer::stored(QStringLiteral("the deletion"), QStringLiteral("the row is deleted"));
}

// The counterpart of storedAfterAll() for a write found not to have happened. It is a failure,
// where the other text becomes a notice beside a success.
DataError notStoredAfterAll(const LostAnswer& lost, Asked asked)
{
    return lost.notStored(asked == Asked::Store    ? QStringLiteral("the new row was not stored; store it again.")
                          : asked == Asked::Change ? QStringLiteral("the change was not stored; store it again.")
                                                   : QStringLiteral("nothing was deleted."));
}
}  // namespace

// Built afresh from the kept failure wherever it is needed, so that each message about one lost
// commit rests on the same cause and advice.
LostAnswer RowWriter::lostAnswer(const Unanswered& unanswered) const
{
    return LostAnswer(m_connection, unanswered.failure,
                      QStringLiteral("Close this screen and open it again once the database can be reached, and "
                                     "look at the row before storing it again."));
}

// A commit went unanswered: the connection is opened again and the row looked
// for by its identity (its key, or its row version checked with its values).
// Rows found only by their values cannot be told from others alike.
Result<std::vector<RowWriter::Row>> RowWriter::askAgain(const Unanswered& unanswered, const Row& row) const
{
    const LostAnswer lost = lostAnswer(unanswered);
    // The identity is tested first, so no reconnection is tried when its result could not settle
    // the question.
    if (m_identity.kind == RowIdentity::Kind::AllColumns || !lost.reconnect())
        return lost.notKnown();
    Result<std::vector<Row>> found = readWhere(located(row));
    // A failed look-up says nothing about the commit, so the answer is that the outcome is not
    // known, not that the write failed.
    if (!found.ok())
        return lost.notKnown();
    return found;
}

// What was written with the row shares its transaction: found or not
// found with it.
Result<RowWriter::Row> RowWriter::afterLostInsert(const Unanswered& unanswered, const WithNewRow& withNew) const
{
    const Result<std::vector<Row>> found = askAgain(unanswered, unanswered.row);
    if (!found.ok())
        return found.error();
    // The row was looked for by its own identity, so if it is missing, its transaction did not
    // take effect.
    if (found.value().size() != 1) {
        if (!withNew)
            return notStoredAfterAll(lostAnswer(unanswered), Asked::Store);
        return lostAnswer(unanswered).notStored(
            QStringLiteral("the new row was not stored, and %1; store it again.").arg(withNew.foundNotStored));
    }
    m_notice = withNew ? LostAnswer::stored(QStringLiteral("the store"),
                                            QStringLiteral("the new row is stored, and %1").arg(withNew.foundStored))
                       : storedAfterAll(Asked::Store);
    // Returns the row as found now, which may be newer than the one kept before the commit.
    return found.value().front();
}

// Stored when the row holds the written values, not when it holds the ones
// read; anything else is another counter's doing.
Result<RowWriter::Row> RowWriter::afterLostUpdate(const Unanswered& unanswered, const Row& asRead,
                                                  const std::vector<int>& edited) const
{
    // True for exactly one row whose edited columns equal the given values. It is used twice, once
    // against the new values and once against the old.
    const auto holds = [&edited](const std::vector<Row>& rows, const Row& values) {
        if (rows.size() != 1)
            return false;
        for (int column : edited) {
            if (!(rows.front()[std::size_t(column)] == values[std::size_t(column)]))
                return false;
        }
        return true;
    };
    // The new values are tried first. With a price changed from 50 to 60, finding 60 means stored,
    // 50 means not stored, and 70 means another counter wrote it since. An edit that wrote the
    // value already there counts as stored.
    const Result<std::vector<Row>> changed = askAgain(unanswered, unanswered.row);
    if (!changed.ok())
        return changed.error();
    if (holds(changed.value(), unanswered.row)) {
        m_notice = storedAfterAll(Asked::Change);
        return changed.value().front();
    }
    // A second look under the old identity is needed because the first used the new one. If a key
    // was to change from 7 to 9 and the commit failed, nothing is found under 9, but the row is
    // still there under 7.
    const Result<std::vector<Row>> unchanged = readWhere(located(asRead));
    if (!unchanged.ok())
        return lostAnswer(unanswered).notKnown();
    if (holds(unchanged.value(), asRead))
        return notStoredAfterAll(lostAnswer(unanswered), Asked::Change);
    return changedMeanwhile(Write::Update);
}

Outcome RowWriter::afterLostDelete(const Unanswered& unanswered) const
{
    const Result<std::vector<Row>> found = askAgain(unanswered, unanswered.row);
    if (!found.ok())
        return found.error();
    // For a delete, finding no row is the success. The row still there and equal in every column
    // means the delete did not happen; a row that differs, or several, is reported as changed
    // meanwhile.
    if (found.value().empty()) {
        m_notice = storedAfterAll(Asked::Deletion);
        return {};
    }
    if (found.value().size() == 1 && found.value().front() == unanswered.row)
        return notStoredAfterAll(lostAnswer(unanswered), Asked::Deletion);
    return changedMeanwhile(Write::Delete);
}
