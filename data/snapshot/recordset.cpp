#include "recordset.h"

#include "columnstore.h"
#include "connection.h"
#include "dialect.h"
#include "filterparser.h"
#include "odbcblockreader.h"
#include "snapshotload.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <vector>

namespace {
DataError noCurrentRecord()
{
    return DataError{ErrorNumber::NoCurrentRecord,
                     QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                    "Requested operation requires a current record.")};
}

DataError notOpen()
{
    return DataError{ErrorNumber::NotOpen, QStringLiteral("The record set is not open.")};
}

DataError unknownColumn(const QString& column)
{
    return DataError{ErrorNumber::UnknownColumn, QStringLiteral("The record set has no column %1.").arg(column)};
}

DataError badFilter(const QString& why)
{
    return DataError{ErrorNumber::BadFilter, why};
}

enum class Change { Update, Delete };

// The snapshot is static: moving to the row again shows what was read, so
// only a fresh read of the table shows the row as it is now.
DataError changedMeanwhile(Change change)
{
    return DataError{ErrorNumber::RowChangedByOtherUser,
                     change == Change::Update
                         ? QStringLiteral("Another counter has changed or deleted this row since it was read. "
                                          "The change was not stored; close this screen and open it again to see "
                                          "the row as it is now.")
                         : QStringLiteral("Another counter has changed or deleted this row since it was read. "
                                          "It was not deleted; close this screen and open it again to see the rows "
                                          "as they are now.")};
}

DataError notDistinct(Change change)
{
    return DataError{ErrorNumber::RowNotDistinct,
                     QStringLiteral("This table has no key, and another of its rows holds the same values as this "
                                    "one, so the two cannot be told apart. %1")
                         .arg(change == Change::Update ? QStringLiteral("The change was not stored.")
                                                       : QStringLiteral("Nothing was deleted."))};
}

// "select * from <table>" of one of the shop's tables: such a set can write.
struct WholeTable {
    QString name;  // as the statement writes it, so that the engine reads it alike
    const TableSpec* spec = nullptr;
};

WholeTable writableTableOf(const QString& statement)
{
    static const QRegularExpression wholeTable(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(statement);
    if (!match.hasMatch())
        return {};
    return WholeTable{match.captured(1), Schema::table(match.captured(1))};
}

bool literalFitsKind(const FilterCondition& condition, ColumnKind kind)
{
    using Literal = FilterCondition::LiteralKind;
    if (condition.op == FilterCondition::Operator::Like)
        return kind == ColumnKind::Text && condition.kind == Literal::Text;
    switch (condition.kind) {
    case Literal::Null:
        return true;
    case Literal::Text:
        return kind == ColumnKind::Text;
    case Literal::Number:
        return kind == ColumnKind::Integer || kind == ColumnKind::Amount || kind == ColumnKind::Real;
    case Literal::Date:
        return kind == ColumnKind::Date;
    }
    return false;
}

// A WHERE condition that finds rows, with the values it binds.
struct RowCondition {
    QString sql;
    QVariantList binds;
};

using Row = std::vector<FieldValue>;
}  // namespace

// How a writable set finds its rows in the table again: by the columns of
// the table's key, by the engine's row identity (read as a hidden last
// column), or by the values of every column the program knows. A store or a
// delete that would touch any other number of rows than one touches none.
class RecordSet::Snapshot {
public:
    Connection* connection = nullptr;
    const TableSpec* table = nullptr;  // null: the set cannot write
    QString readOnlyReason = QStringLiteral("This record set cannot be changed.");
    QString tableName;
    RowIdentity identity;
    QString engineRowId;               // the engine's row-identity name, empty when it has none
    std::vector<int> identityColumns;  // the columns that find a row again
    std::vector<ColumnStore> columns;  // the statement's, then the hidden row identity if read
    int shownColumns = 0;
    QHash<QString, int> columnByName;  // lower-case names of the shown columns

    std::vector<bool> deleted;            // by stored row
    std::vector<quint32> visible;         // stored rows through the filter, ascending
    qint64 position = 0;                  // -1 before the first, visible.size() after the last
    bool currentDeleted = false;          // the row under the cursor was just deleted
    bool currentGone = false;             // the row shown was not in the table when its reading ended
    bool pendingNew = false;              // a begun, unstored new row is current
    std::map<int, QVariant> pendingEdits; // column, written value

    // While rows beyond the first block are still read, the set holds the
    // first block only, all of it visible, and nothing that changes the set
    // happens before the rest is in (complete()).
    std::unique_ptr<SnapshotLoad> loading;
    std::optional<DataError> loadFailure;
    std::function<void(bool)> waitNotice;

    std::size_t storedRows() const { return deleted.size(); }
    qint64 visibleCount() const { return qint64(visible.size()); }
    bool onStoredRow() const
    {
        return !pendingNew && !currentDeleted && position >= 0 && position < visibleCount();
    }

    int columnIndex(const QString& name) const { return columnByName.value(name.toLower(), -1); }

    void discardPending()
    {
        pendingNew = false;
        pendingEdits.clear();
    }

    // What a move away from the current row does to it.
    void leaveRow()
    {
        discardPending();
        dropDeletedCurrent();
        currentGone = false;
    }

    // The rows that stay visible: every stored, undeleted row that matches,
    // in stored order, the cursor on the first.
    template <typename Matches>
    void selectRows(Matches matches)
    {
        leaveRow();
        visible.clear();
        for (std::size_t row = 0; row < storedRows(); ++row) {
            if (!deleted[row] && matches(row))
                visible.push_back(quint32(row));
        }
        position = 0;
    }

    // A deleted row leaves the visible rows at the first move after Delete.
    void dropDeletedCurrent()
    {
        if (!currentDeleted)
            return;
        visible.erase(visible.begin() + position);
        currentDeleted = false;
    }

    bool readsHiddenRowId() const { return identity.kind == RowIdentity::Kind::EngineRowId; }
    void learnShape();
    void chooseIdentityColumns();

    OdbcBlockReader::KindOf kindOf() const;
    Outcome load(const QString& statement, bool wholeTable);
    void adopt(OdbcBlockReader::Stores stores, int hiddenColumns);
    Outcome complete();
    std::vector<FieldValue> identityOf(std::size_t row) const;
    void followShownRow(const std::vector<FieldValue>& shown);
    // Whether a move by one row from the cursor may need rows not yet read.
    bool nearLoadedEnd() const { return loading && position + 1 >= visibleCount(); }
    Result<Row> readRow(const QSqlQuery& query) const;
    void appendRow(const Row& row);
    Row storedRow(std::size_t row) const;
    void replaceRow(std::size_t row, const Row& values);

    QString columnExpression(int column) const;
    QString selectAll() const;
    RowCondition located(const Row& row) const;
    RowCondition byEngineRowId(qint64 rowId) const;
    Result<std::vector<Row>> readRows(QSqlQuery& query) const;
    Result<std::vector<Row>> readWhere(const RowCondition& condition, const QString& lock = {}) const;
    Result<std::vector<std::pair<int, FieldValue>>> convertedEdits() const;
    Result<Row> readBackNew(const Row& written) const;
    Outcome insertNew();
    Outcome updateExisting();
    Outcome deleteRow(std::size_t row);
    Outcome stillAsRead(const RowCondition& where, const Row& original, const std::vector<int>& compared,
                        Change change) const;
    std::function<bool(std::size_t)> matcher(const FilterCondition& condition, int column) const;
};

// The table's key or row identity, from the database; when it is the
// engine's row identity, the load reads it as a hidden last column.
void RecordSet::Snapshot::learnShape()
{
    const Result<TableShape> shape = TableShapes::read(*connection, tableName);
    if (!shape.ok() || !shape.value().exists) {
        readOnlyReason = QStringLiteral("This record set cannot be changed: the shape of the table %1 cannot be read.")
                             .arg(tableName);
        table = nullptr;
        return;
    }
    identity = shape.value().identity;
    engineRowId = shape.value().engineRowId;
}

void RecordSet::Snapshot::chooseIdentityColumns()
{
    if (!table)
        return;
    switch (identity.kind) {
    case RowIdentity::Kind::PrimaryKey:
        for (const QString& name : identity.columns)
            identityColumns.push_back(columnIndex(name));
        break;
    case RowIdentity::Kind::EngineRowId:
        identityColumns.push_back(shownColumns);
        break;
    case RowIdentity::Kind::AllColumns:
        // Columns the program does not know may be of any type; they take no
        // part in telling rows apart.
        for (int i = 0; i < shownColumns; ++i) {
            if (table->column(columns[i].name()))
                identityColumns.push_back(i);
        }
        break;
    }
    const bool complete = !identityColumns.empty()
                          && std::find(identityColumns.begin(), identityColumns.end(), -1) == identityColumns.end();
    if (!complete) {
        readOnlyReason = QStringLiteral("This record set cannot be changed: the rows of %1 cannot be told apart.")
                             .arg(tableName);
        table = nullptr;
    }
}

Result<Row> RecordSet::Snapshot::readRow(const QSqlQuery& query) const
{
    Row row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        row.push_back(ValueConversion::fromStored(query.value(int(i)), columns[i].kind()));
    }
    return row;
}

void RecordSet::Snapshot::appendRow(const Row& row)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].append(row[i]);
    deleted.push_back(false);
}

Row RecordSet::Snapshot::storedRow(std::size_t row) const
{
    Row values;
    values.reserve(columns.size());
    for (const ColumnStore& column : columns)
        values.push_back(column.value(row));
    return values;
}

void RecordSet::Snapshot::replaceRow(std::size_t row, const Row& values)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].replace(row, values[i]);
}

// The kinds of the set's columns: the shop's own where the table is one of
// its tables, a whole number for the engine's row identity, the driver's
// otherwise.
OdbcBlockReader::KindOf RecordSet::Snapshot::kindOf() const
{
    const TableSpec* spec = table;
    const QString rowId = readsHiddenRowId() ? identity.columns.first() : QString();
    return [spec, rowId](const QString& name, ColumnKind driverKind) {
        if (!rowId.isEmpty() && name.compare(rowId, Qt::CaseInsensitive) == 0)
            return ColumnKind::Integer;
        const ColumnSpec* column = spec ? spec->column(name) : nullptr;
        return column ? column->kind : driverKind;
    };
}

// Every row of the statement comes through here. A whole table is read on
// connections and threads of its own, and the set holds its first block as
// soon as it is read; any other statement is read at once on the set's
// connection.
Outcome RecordSet::Snapshot::load(const QString& statement, bool wholeTable)
{
    OdbcBlockReader reader(*connection);
    const int hiddenColumns = readsHiddenRowId() ? 1 : 0;
    if (!wholeTable) {
        Result<OdbcBlockReader::Stores> stores = reader.read(statement, kindOf());
        if (!stores.ok())
            return stores.error();
        adopt(std::move(stores.value()), 0);
        return {};
    }
    const Result<OdbcBlockReader::TablePlan> plan =
        reader.planTable(tableName, hiddenColumns ? QStringLiteral(", ") + identity.columns.first() : QString(),
                         kindOf());
    if (!plan.ok())
        return plan.error();
    loading = std::make_unique<SnapshotLoad>(plan.value());
    bool whole = false;
    Result<OdbcBlockReader::Stores> first = loading->firstRows(whole);
    if (whole)
        loading.reset();
    if (!first.ok())
        return first.error();
    adopt(std::move(first.value()), hiddenColumns);
    return {};
}

// The rows read so far (or all of them), every one visible; the cursor
// keeps its place.
void RecordSet::Snapshot::adopt(OdbcBlockReader::Stores stores, int hiddenColumns)
{
    columns = std::move(stores);
    shownColumns = int(columns.size()) - hiddenColumns;
    columnByName.clear();
    for (int i = 0; i < shownColumns; ++i)
        columnByName.insert(columns[i].name().toLower(), i);
    const std::size_t rows = columns.empty() ? 0 : columns.front().size();
    deleted.assign(rows, false);
    visible.resize(rows);
    std::iota(visible.begin(), visible.end(), quint32(0));
}

// Waits for the rows still being read and takes them all in. The first
// block stays as it was (nothing changes the set while rows are read), so
// the rows shown so far keep their places and bookmarks.
Outcome RecordSet::Snapshot::complete()
{
    if (loadFailure)
        return *loadFailure;
    if (!loading)
        return {};
    const bool waits = !loading->done();
    if (waits && waitNotice)
        waitNotice(true);
    Result<OdbcBlockReader::Stores> all = loading->result();
    if (waits && waitNotice)
        waitNotice(false);
    loading.reset();
    if (!all.ok()) {
        loadFailure = all.error();
        return all.error();
    }
    std::optional<std::vector<FieldValue>> shown;
    if (onStoredRow())
        shown = identityOf(visible[position]);
    adopt(std::move(all.value()), int(columns.size()) - shownColumns);
    if (shown)
        followShownRow(*shown);
    return {};
}

std::vector<FieldValue> RecordSet::Snapshot::identityOf(std::size_t row) const
{
    std::vector<FieldValue> values;
    for (int column : identityColumns)
        values.push_back(columns[column].value(row));
    return values;
}

// A table read again in one statement, because another counter committed
// while its parts were read, may hold the rows shown so far at other places.
// The cursor follows the row it stood on; a row that is gone can be neither
// stored nor deleted, so that nothing meant for it reaches another row.
void RecordSet::Snapshot::followShownRow(const std::vector<FieldValue>& shown)
{
    if (identityColumns.empty())
        return;
    if (position >= 0 && position < visibleCount() && identityOf(visible[position]) == shown)
        return;
    for (qint64 place = 0; place < visibleCount(); ++place) {
        if (identityOf(visible[place]) == shown) {
            position = place;
            return;
        }
    }
    currentGone = true;
}

// The engine's row identity is a fixed name the table does not shadow, never
// quoted so that the engine reads it as its own.
QString RecordSet::Snapshot::columnExpression(int column) const
{
    if (column >= shownColumns)
        return identity.columns.first();
    return connection->dialect().quoted(columns[column].name());
}

QString RecordSet::Snapshot::selectAll() const
{
    return readsHiddenRowId() ? QStringLiteral("SELECT *, %1 FROM %2").arg(identity.columns.first(), tableName)
                              : QStringLiteral("SELECT * FROM %1").arg(tableName);
}

RowCondition RecordSet::Snapshot::located(const Row& row) const
{
    const Dialect& dialect = connection->dialect();
    const bool byKey = identity.kind != RowIdentity::Kind::AllColumns;
    QStringList conditions;
    RowCondition condition;
    for (int column : identityColumns) {
        const QString expression = columnExpression(column);
        conditions << (byKey ? dialect.equals(expression, columns[column].kind())
                             : dialect.equalsOrBothNull(expression, columns[column].kind()));
        condition.binds << ValueConversion::toParameter(row[column]);
    }
    condition.sql = conditions.join(QLatin1String(" AND "));
    return condition;
}

RowCondition RecordSet::Snapshot::byEngineRowId(qint64 rowId) const
{
    return RowCondition{engineRowId + QStringLiteral(" = ?"), {qlonglong(rowId)}};
}

// At most two rows: enough to tell one from many.
Result<std::vector<Row>> RecordSet::Snapshot::readRows(QSqlQuery& query) const
{
    std::vector<Row> rows;
    while (rows.size() < 2 && query.next()) {
        Result<Row> row = readRow(query);
        if (!row.ok())
            return row.error();
        rows.push_back(std::move(row.value()));
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    return rows;
}

// Read as the snapshot is, so that a row read again equals its reading in
// the snapshot, a stored value that does not read as its kind included.
Result<std::vector<Row>> RecordSet::Snapshot::readWhere(const RowCondition& condition,
                                                                            const QString& lock) const
{
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
        if (!query.prepare(selectAll() + QStringLiteral(" WHERE ") + condition.sql + lock))
            return Outcome(sqlFailure(query.lastError()));
        for (const QVariant& bind : condition.binds)
            query.addBindValue(bind);
        return query.exec() ? Outcome() : Outcome(sqlFailure(query.lastError()));
    };
    OdbcBlockReader reader(*connection);
    reader.setBlockRows(16);
    const Result<OdbcBlockReader::Stores> stores = reader.read(execute, kindOf());
    if (!stores.ok())
        return stores.error();
    std::vector<Row> rows;
    const std::size_t found = stores.value().empty() ? 0 : stores.value().front().size();
    for (std::size_t r = 0; r < std::min<std::size_t>(found, 2); ++r) {
        Row row;
        for (const ColumnStore& column : stores.value())
            row.push_back(column.value(r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Converted to their columns' kinds and checked to be kept exactly.
Result<std::vector<std::pair<int, FieldValue>>> RecordSet::Snapshot::convertedEdits() const
{
    std::vector<std::pair<int, FieldValue>> converted;
    for (const auto& [column, written] : pendingEdits) {
        Result<FieldValue> value = ValueConversion::fromWritten(written, columns[column].kind());
        Outcome kept = value.ok() ? connection->dialect().keepsExactly(value.value()) : value.outcome();
        if (!kept.ok()) {
            DataError error = kept.error();
            error.description += QStringLiteral(" (column %1)").arg(columns[column].name());
            return error;
        }
        converted.emplace_back(column, std::move(value.value()));
    }
    return converted;
}

// A new row as the engine stored it, on an engine whose INSERT cannot hand
// it back: found by the engine's row identity, else by its key as written;
// a table with neither keeps the values as written.
Result<Row> RecordSet::Snapshot::readBackNew(const Row& written) const
{
    Result<std::vector<Row>> found = std::vector<Row>{};
    if (!engineRowId.isEmpty()) {
        const Result<qint64> rowId = connection->dialect().lastInsertedRowId(connection->database());
        if (!rowId.ok())
            return rowId.error();
        found = readWhere(byEngineRowId(rowId.value()));
    } else if (identity.kind == RowIdentity::Kind::PrimaryKey) {
        found = readWhere(located(written));
    }
    if (!found.ok())
        return found.error();
    if (found.value().size() == 1)
        return found.value().front();
    return written;
}

Outcome RecordSet::Snapshot::insertNew()
{
    const Result<std::vector<std::pair<int, FieldValue>>> edits = convertedEdits();
    if (!edits.ok())
        return edits.error();
    const Dialect& dialect = connection->dialect();
    QSqlDatabase& database = connection->database();

    Row written;
    for (const ColumnStore& column : columns)
        written.push_back(FieldValue::null(column.kind()));
    QStringList names;
    QStringList parameters;
    for (const auto& [column, value] : edits.value()) {
        names << dialect.quoted(columns[column].name());
        parameters << dialect.parameter(columns[column].kind());
        written[column] = value;
    }
    QString statement =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableName)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(tableName, names.join(QLatin1String(", ")), parameters.join(QLatin1String(", ")));
    if (dialect.returnsStoredRows())
        statement += QStringLiteral(" RETURNING *");

    TransactionGuard transaction(*connection);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(statement);
    for (const auto& [column, value] : edits.value())
        query.addBindValue(ValueConversion::toParameter(value));
    if (!query.exec())
        return sqlFailure(query.lastError());
    Result<Row> stored = written;
    if (dialect.returnsStoredRows()) {
        const Result<std::vector<Row>> returned = readRows(query);
        if (!returned.ok())
            return returned.error();
        if (returned.value().size() != 1)
            return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The new row was not stored.")};
        stored = returned.value().front();
    } else {
        query.finish();
        stored = readBackNew(written);
    }
    if (!stored.ok())
        return stored.error();
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed;

    appendRow(stored.value());
    visible.push_back(quint32(storedRows() - 1));
    position = visibleCount() - 1;
    discardPending();
    return {};
}

// Inside one transaction: the row is read again, locked where the engine
// needs it, and must be the one row that the identity finds, its changed
// columns still as this set read them (compared as read, so that a value the
// driver hands back rounded never looks changed); then the UPDATE must
// change exactly that row.
Outcome RecordSet::Snapshot::updateExisting()
{
    const Result<std::vector<std::pair<int, FieldValue>>> edits = convertedEdits();
    if (!edits.ok())
        return edits.error();
    if (edits.value().empty())
        return {};
    const Dialect& dialect = connection->dialect();
    QSqlDatabase& database = connection->database();
    const std::size_t row = visible[position];
    const Row original = storedRow(row);
    const RowCondition where = located(original);

    TransactionGuard transaction(*connection);
    if (!transaction.begun())
        return transaction.error();
    std::vector<int> edited;
    for (const auto& [column, value] : edits.value())
        edited.push_back(column);
    if (const Outcome unchanged = stillAsRead(where, original, edited, Change::Update); !unchanged.ok())
        return unchanged;

    QStringList assignments;
    Row changed = original;
    for (const auto& [column, value] : edits.value()) {
        assignments << dialect.quoted(columns[column].name()) + QStringLiteral(" = ")
                           + dialect.parameter(columns[column].kind());
        changed[column] = value;
    }
    QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(tableName, assignments.join(QLatin1String(", ")), where.sql);
    if (dialect.returnsStoredRows())
        statement += QStringLiteral(" RETURNING *");
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(statement);
    for (const auto& [column, value] : edits.value())
        query.addBindValue(ValueConversion::toParameter(value));
    for (const QVariant& bind : where.binds)
        query.addBindValue(bind);
    if (!query.exec())
        return sqlFailure(query.lastError());

    Result<std::vector<Row>> stored = std::vector<Row>{};
    if (dialect.returnsStoredRows()) {
        stored = readRows(query);
    } else {
        const int changedRows = query.numRowsAffected();
        query.finish();
        if (changedRows != 1)
            return changedRows == 0 ? changedMeanwhile(Change::Update) : notDistinct(Change::Update);
        stored = readWhere(located(changed));
    }
    if (!stored.ok())
        return stored.error();
    if (dialect.returnsStoredRows() && stored.value().size() != 1)
        return stored.value().empty() ? changedMeanwhile(Change::Update) : notDistinct(Change::Update);
    const Row& kept = stored.value().size() == 1 ? stored.value().front() : changed;
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed;

    replaceRow(row, kept);
    pendingEdits.clear();
    return {};
}

// Inside one transaction, like a store: the row is read again, locked where
// the engine needs it, and must still be the one row the identity finds with
// every column as this set read it, so that a row another counter changed
// meanwhile is never deleted unseen; then the DELETE must remove exactly it.
Outcome RecordSet::Snapshot::deleteRow(std::size_t row)
{
    QSqlDatabase& database = connection->database();
    const Row original = storedRow(row);
    const RowCondition where = located(original);
    TransactionGuard transaction(*connection);
    if (!transaction.begun())
        return transaction.error();
    std::vector<int> everyColumn(columns.size());
    std::iota(everyColumn.begin(), everyColumn.end(), 0);
    if (const Outcome unchanged = stillAsRead(where, original, everyColumn, Change::Delete); !unchanged.ok())
        return unchanged;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableName, where.sql));
    for (const QVariant& bind : where.binds)
        query.addBindValue(bind);
    if (!query.exec())
        return sqlFailure(query.lastError());
    const int deletedRows = query.numRowsAffected();
    query.finish();
    if (deletedRows != 1)
        return deletedRows == 0 ? changedMeanwhile(Change::Delete) : notDistinct(Change::Delete);
    return transaction.commit();
}

// Inside a write transaction: the row the condition finds, read again and
// locked where the engine needs it, is one row whose compared columns are as
// this set read them (compared as read, so that a value the driver hands
// back rounded never looks changed).
Outcome RecordSet::Snapshot::stillAsRead(const RowCondition& where, const Row& original,
                                         const std::vector<int>& compared, Change change) const
{
    const Result<std::vector<Row>> current = readWhere(where, connection->dialect().lockForUpdate());
    if (!current.ok())
        return current.error();
    if (current.value().empty())
        return changedMeanwhile(change);
    if (current.value().size() > 1)
        return notDistinct(change);
    for (int column : compared) {
        if (!(current.value().front()[column] == original[column]))
            return changedMeanwhile(change);
    }
    return {};
}

std::function<bool(std::size_t)> RecordSet::Snapshot::matcher(const FilterCondition& condition, int column) const
{
    using Literal = FilterCondition::LiteralKind;
    const ColumnStore& store = columns[column];
    if (condition.kind == Literal::Null)
        return [](std::size_t) { return false; };
    if (condition.op == FilterCondition::Operator::Like) {
        const QString pattern = condition.text;
        return [&store, pattern, text = QString()](std::size_t row) mutable {
            if (store.isNull(row))
                return false;
            store.textInto(row, text);
            return LikeMatches(text, pattern);
        };
    }
    switch (condition.kind) {
    case Literal::Text: {
        // The store holds valid UTF-8, so the same text is the same bytes.
        const QByteArray wanted = condition.text.toUtf8();
        return [&store, wanted](std::size_t row) { return !store.isNull(row) && store.utf8(row) == wanted; };
    }
    case Literal::Date: {
        const qint64 day = condition.date.toJulianDay();
        return [&store, day](std::size_t row) { return !store.isNull(row) && store.number(row) == day; };
    }
    case Literal::Number: {
        const double wanted = condition.text.toDouble();
        const ColumnKind kind = store.kind();
        return [&store, wanted, kind](std::size_t row) {
            if (store.isNull(row))
                return false;
            if (kind == ColumnKind::Amount)
                return Amount::fromUnits(store.number(row)).toDouble() == wanted;
            if (kind == ColumnKind::Real)
                return store.real(row) == wanted;
            return double(store.number(row)) == wanted;
        };
    }
    case Literal::Null:
        break;
    }
    return [](std::size_t) { return false; };
}

RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;

Outcome RecordSet::open(const QString& statement, Connection& connection)
{
    close();
    if (!connection.isOpen())
        return notOpen();
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->connection = &connection;
    const WholeTable whole = writableTableOf(statement);
    snapshot->table = whole.spec;
    snapshot->tableName = whole.name;
    if (snapshot->table)
        snapshot->learnShape();
    if (const Outcome loaded = snapshot->load(statement, !whole.name.isEmpty()); !loaded.ok())
        return loaded;
    snapshot->chooseIdentityColumns();
    snapshot->waitNotice = m_waitNotice;
    m_snapshot = std::move(snapshot);
    return {};
}

void RecordSet::close()
{
    m_snapshot.reset();
}

bool RecordSet::isOpen() const
{
    return m_snapshot != nullptr;
}

// A begun row is a row: neither flag holds on it. Without one, a set with no
// visible row has both, wherever the cursor was left.
bool RecordSet::bof() const
{
    if (!m_snapshot)
        return true;
    if (m_snapshot->pendingNew)
        return false;
    return m_snapshot->visible.empty() || m_snapshot->position < 0;
}

bool RecordSet::eof() const
{
    if (!m_snapshot)
        return true;
    if (m_snapshot->pendingNew)
        return false;
    return m_snapshot->visible.empty() || m_snapshot->position >= m_snapshot->visibleCount();
}

Outcome RecordSet::moveFirst()
{
    return moveToEnd(false);
}

Outcome RecordSet::moveLast()
{
    return moveToEnd(true);
}

Outcome RecordSet::moveToEnd(bool last)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (last) {
        if (const Outcome ready = s.complete(); !ready.ok())
            return ready;
    }
    const bool fromNewRow = s.pendingNew;
    s.leaveRow();
    if (s.visible.empty()) {
        s.position = 0;
        // Leaving a begun row is a move of its own, even when no stored row
        // is left to go to; only an empty set refuses.
        return fromNewRow ? Outcome() : Outcome(noCurrentRecord());
    }
    s.position = last ? s.visibleCount() - 1 : 0;
    return {};
}

Outcome RecordSet::moveNext()
{
    return step(+1);
}

Outcome RecordSet::movePrevious()
{
    return step(-1);
}

Outcome RecordSet::step(int direction)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (direction > 0 && s.nearLoadedEnd()) {
        if (const Outcome ready = s.complete(); !ready.ok())
            return ready;
    }
    const bool fromNewRow = s.pendingNew;
    s.discardPending();
    if (fromNewRow) {
        // The begun row stood after the last one: forward the cursor is past
        // the end, back on the last row (or before the first of none).
        s.position = direction > 0 ? s.visibleCount() : s.visibleCount() - 1;
        return {};
    }
    if (s.currentDeleted) {
        s.dropDeletedCurrent();  // the following row slides into the cursor's place
        if (direction < 0)
            --s.position;
        return {};
    }
    if (direction > 0 ? eof() : bof())
        return noCurrentRecord();
    s.position += direction;
    return {};
}

// A begun row counts while it is current, as the last row of the set.
qint64 RecordSet::recordCount() const
{
    if (!m_snapshot)
        return 0;
    Snapshot& s = *m_snapshot;
    (void)s.complete();  // a failed read counts the rows it gave
    return s.visibleCount() + (s.pendingNew ? 1 : 0) - (s.currentDeleted ? 1 : 0);
}

// A begun row's bookmark is the stored row it becomes: appended rows take the
// next stored index.
Result<RecordSet::Bookmark> RecordSet::bookmark() const
{
    if (!m_snapshot)
        return notOpen();
    const Snapshot& s = *m_snapshot;
    if (s.pendingNew)
        return Bookmark(s.storedRows());
    if (!s.onStoredRow())
        return noCurrentRecord();
    return Bookmark(s.visible[s.position]);
}

Outcome RecordSet::setBookmark(Bookmark bookmark)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (s.loading && (bookmark < 0 || bookmark >= Bookmark(s.storedRows()))) {
        if (const Outcome ready = s.complete(); !ready.ok())
            return ready;
    }
    // Back to the begun row it was taken on: the row and its writes stay.
    if (s.pendingNew && bookmark == Bookmark(s.storedRows()))
        return {};
    s.leaveRow();
    const auto found = std::lower_bound(s.visible.begin(), s.visible.end(), quint64(bookmark),
                                        [](quint32 row, quint64 wanted) { return row < wanted; });
    if (bookmark < 0 || found == s.visible.end() || *found != quint64(bookmark))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The bookmark names no row of the set.")};
    s.position = found - s.visible.begin();
    return {};
}

QStringList RecordSet::columnNames() const
{
    QStringList names;
    if (m_snapshot) {
        for (int i = 0; i < m_snapshot->shownColumns; ++i)
            names << m_snapshot->columns[i].name();
    }
    return names;
}

Result<FieldValue> RecordSet::field(const QString& column) const
{
    if (!m_snapshot)
        return notOpen();
    const Snapshot& s = *m_snapshot;
    const int index = s.columnIndex(column);
    if (index < 0)
        return unknownColumn(column);
    if (!s.pendingNew && !s.onStoredRow())
        return noCurrentRecord();
    // A write not yet stored reads back as written, as far as it converts.
    if (const auto edit = s.pendingEdits.find(index); edit != s.pendingEdits.end()) {
        Result<FieldValue> converted = ValueConversion::fromWritten(edit->second, s.columns[index].kind());
        return converted.ok() ? converted : Result<FieldValue>(FieldValue::text(edit->second.toString()));
    }
    if (s.pendingNew)
        return FieldValue::null(s.columns[index].kind());
    return s.columns[index].value(s.visible[s.position]);
}

Outcome RecordSet::setField(const QString& column, const QVariant& value)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    const int index = s.columnIndex(column);
    if (index < 0)
        return unknownColumn(column);
    if (!s.pendingNew && !s.onStoredRow())
        return noCurrentRecord();
    if (!s.table)
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    s.pendingEdits[index] = value;
    return {};
}

Outcome RecordSet::addNew()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (const Outcome ready = s.complete(); !ready.ok())
        return ready;
    if (!s.table)
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    s.leaveRow();
    s.pendingNew = true;
    s.position = s.visibleCount();
    return {};
}

Outcome RecordSet::update()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (const Outcome ready = s.complete(); !ready.ok())
        return ready;
    if (s.pendingNew)
        return s.insertNew();
    if (!s.onStoredRow())
        return noCurrentRecord();
    if (s.currentGone)
        return changedMeanwhile(Change::Update);
    return s.updateExisting();
}

Outcome RecordSet::deleteCurrent()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (const Outcome ready = s.complete(); !ready.ok())
        return ready;
    if (!s.onStoredRow())
        return noCurrentRecord();
    if (!s.table)
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    if (s.currentGone)
        return changedMeanwhile(Change::Delete);
    s.pendingEdits.clear();
    const std::size_t row = s.visible[s.position];
    if (const Outcome deleted = s.deleteRow(row); !deleted.ok())
        return deleted;
    s.deleted[row] = true;
    s.currentDeleted = true;
    return {};
}

Outcome RecordSet::setFilter(const QString& filterText)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (const Outcome ready = s.complete(); !ready.ok())
        return ready;
    const Result<FilterCondition> condition = ParseFilter(filterText);
    if (!condition.ok())
        return condition.error();
    const int column = s.columnIndex(condition.value().column);
    if (column < 0)
        return badFilter(QStringLiteral("The filter names a column the record set does not have: %1.")
                             .arg(condition.value().column));
    if (!literalFitsKind(condition.value(), s.columns[column].kind()))
        return badFilter(QStringLiteral("The filter compares the column %1 with a value of another kind.")
                             .arg(s.columns[column].name()));

    s.selectRows(s.matcher(condition.value(), column));
    return {};
}

void RecordSet::clearFilter()
{
    if (m_snapshot) {
        (void)m_snapshot->complete();
        m_snapshot->selectRows([](std::size_t) { return true; });
    }
}

bool RecordSet::loading() const
{
    return m_snapshot && m_snapshot->loading;
}

Outcome RecordSet::waitForLoad()
{
    if (!m_snapshot)
        return notOpen();
    return m_snapshot->complete();
}

void RecordSet::whenLoaded(QObject* context, std::function<void()> notice)
{
    if (!m_snapshot)
        return;
    if (m_snapshot->loading)
        m_snapshot->loading->whenDone(context, std::move(notice));
    else
        QMetaObject::invokeMethod(context, std::move(notice), Qt::QueuedConnection);
}

void RecordSet::setWaitNotice(std::function<void(bool waiting)> notice)
{
    m_waitNotice = std::move(notice);
    if (m_snapshot)
        m_snapshot->waitNotice = m_waitNotice;
}
