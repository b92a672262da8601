/*
 * Runs a statement once, keeps its rows in memory column by column, and moves a cursor over them
 * while changes go back to the database one row at a time. open() builds a Snapshot and load()
 * fills it. The cursor is an index into visible, which lists stored rows, so filtering and
 * deleting leave the stored values where they are. setField() and addNew() only collect pending
 * writes; update() sends them in one transaction, reads the row back, and only then changes
 * memory. Moving to another row discards pending writes. The connection must outlive the open set,
 * because the snapshot keeps its address.
 */
#include "recordset.h"

#include "columnstore.h"
#include "connection.h"
#include "dialect.h"
#include "filterparser.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <map>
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

// "select * from <table>" of one of the shop's tables: such a set can write.
const TableSpec* writableTableOf(const QString& statement)
{
    // Compiled once, on the first call. The pattern is anchored at both ends, so a where clause, a
    // column list or a join makes the set read-only, while a trailing semicolon does not.
    static const QRegularExpression wholeTable(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(statement);
    // A table the schema does not list also gives null, and so a set that cannot write.
    return match.hasMatch() ? Schema::table(match.captured(1)) : nullptr;
}

// Decides whether a filter literal may be compared with a column of this kind. setFilter() asks
// this before matcher(), which relies on it when it picks textView(), number() or real() by the
// literal.
bool literalFitsKind(const FilterCondition& condition, ColumnKind kind)
{
    using Literal = FilterCondition::LiteralKind;
    // Like is decided before the switch because it needs text on both sides; a like on a date or
    // number column is refused even when the literal is text.
    if (condition.op == FilterCondition::Operator::Like)
        return kind == ColumnKind::Text && condition.kind == Literal::Text;
    switch (condition.kind) {
    case Literal::Null:
        // Null is accepted for every kind, but matcher() then selects no row for it.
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
}  // namespace

// The loaded rows, the cursor and the unstored writes of one opened statement. Two kinds of row
// number occur: a stored row indexes columns and deleted and stays the same while the set is open;
// position indexes visible and shifts when rows are filtered or dropped.
class RecordSet::Snapshot {
public:
    // Not owned.
    Connection* connection = nullptr;
    // Null marks a set that cannot write. While it is set, keyColumn is a valid index, which the
    // writing methods use unchecked.
    const TableSpec* table = nullptr;
    int keyColumn = -1;
    // Each column holds as many values as deleted has flags; appendRow() keeps them in step.
    std::vector<ColumnStore> columns;
    QHash<QString, int> columnByName;  // lower-case names

    std::vector<bool> deleted;            // by stored row
    std::vector<quint32> visible;         // stored rows through the filter, ascending
    qint64 position = 0;                  // -1 before the first, visible.size() after the last
    bool currentDeleted = false;          // the row under the cursor was just deleted
    bool pendingNew = false;              // a begun, unstored new row is current
    // Ordered by column, so every pass over it gives the same sequence. The SQL built from it and
    // the values bound to it match by position because of that.
    std::map<int, QVariant> pendingEdits; // column, written value

    std::size_t storedRows() const { return deleted.size(); }
    qint64 visibleCount() const { return qint64(visible.size()); }
    // True only where a row can be read, changed or deleted in the database. A begun row and a row
    // just deleted both fail here, although position may still be in range.
    bool onStoredRow() const
    {
        return !pendingNew && !currentDeleted && position >= 0 && position < visibleCount();
    }

    // Gives -1 for an unknown name; case does not matter.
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
    }

    // The rows that stay visible: every stored, undeleted row that matches,
    // in stored order, the cursor on the first.
    template <typename Matches>
    void selectRows(Matches matches)
    {
        // Must run before visible is cleared: dropping a deleted row erases at the old position,
        // which would be out of range in an emptied list.
        leaveRow();
        visible.clear();
        for (std::size_t row = 0; row < storedRows(); ++row) {
            if (!deleted[row] && matches(row))
                visible.push_back(quint32(row));
        }
        // With no match this is 0 in an empty list, which bof() and eof() both report as true.
        position = 0;
    }

    // A deleted row leaves the visible rows at the first move after Delete.
    void dropDeletedCurrent()
    {
        if (!currentDeleted)
            return;
        // Relies on position not having changed since the delete. Afterwards the same position
        // means the following row, or the end if the last one was deleted.
        visible.erase(visible.begin() + position);
        currentDeleted = false;
    }

    Outcome load(QSqlQuery& query);
    Result<std::vector<FieldValue>> readRow(const QSqlQuery& query) const;
    void appendRow(const std::vector<FieldValue>& row);
    Result<std::vector<FieldValue>> rereadStoredRow(QSqlDatabase& database, qint64 key) const;
    Result<std::vector<FieldValue>> readBackAndCommit(TransactionGuard& transaction, qint64 key) const;
    Result<std::vector<std::pair<int, FieldValue>>> convertedEdits() const;
    Outcome insertNew();
    Outcome updateExisting();
    std::function<bool(std::size_t)> matcher(const FilterCondition& condition, int column) const;
};

// Converts the whole row before anything is stored, so a value that does not convert never leaves
// columns of unequal length. Values are taken by position, so the statement must return the
// columns in the order load() saw them.
Result<std::vector<FieldValue>> RecordSet::Snapshot::readRow(const QSqlQuery& query) const
{
    std::vector<FieldValue> row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Result<FieldValue> value = ValueConversion::fromDriver(query.value(int(i)), columns[i].kind());
        if (!value.ok())
            return value.error();
        row.push_back(std::move(value.value()));
    }
    return row;
}

// Appends to every column and to deleted together; the new row's index is the old storedRows().
void RecordSet::Snapshot::appendRow(const std::vector<FieldValue>& row)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].append(row[i]);
    deleted.push_back(false);
}

// Every row of the statement goes through here: the one place to make
// loading faster.
Outcome RecordSet::Snapshot::load(QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        // The schema's kind wins over the driver's type where the table is known, since an engine
        // may report a type that differs from what the program keeps in the column.
        const ColumnSpec* spec = table ? table->column(name) : nullptr;
        const ColumnKind kind = spec ? spec->kind : ValueConversion::kindOfDriverType(record.field(i).metaType());
        columns.emplace_back(name, kind);
        // If a statement returns two columns of the same name, the name finds the later one.
        columnByName.insert(name.toLower(), i);
    }
    if (table) {
        keyColumn = columnIndex(QLatin1String(table->keyColumn));
        // Without its key column a row cannot be addressed in an UPDATE or DELETE, so the set
        // becomes read-only.
        if (keyColumn < 0)
            table = nullptr;
    }
    while (query.next()) {
        Result<std::vector<FieldValue>> row = readRow(query);
        if (!row.ok())
            return row.error();
        appendRow(row.value());
    }
    // next() gives false at the end and on a failure alike; without this check a broken read would
    // pass for a shorter, complete set.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    selectRows([](std::size_t) { return true; });
    return {};
}

// Fetches one row by key with the same column order and number precision as the first load, so its
// values can replace or extend the stored ones directly.
Result<std::vector<FieldValue>> RecordSet::Snapshot::rereadStoredRow(QSqlDatabase& database, qint64 key) const
{
    const Dialect& dialect = connection->dialect();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Has the driver hand over numbers without squeezing them through a double, which would lose
    // digits of long decimals. It is set before the statement runs.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                      .arg(dialect.quoted(QLatin1String(table->name)), dialect.quoted(columns[keyColumn].name()),
                           dialect.parameter(ColumnKind::Integer)));
    query.addBindValue(qlonglong(key));
    if (!query.exec())
        return sqlFailure(query.lastError());
    if (!query.next())
        return DataError{ErrorNumber::RowChangedByOtherUser,
                         QStringLiteral("The stored row cannot be read back; another user may have deleted it.")};
    return readRow(query);
}

// The stored row as the database now holds it (a new row's key, the engine's
// own forms), read inside the store's transaction, which then commits.
Result<std::vector<FieldValue>> RecordSet::Snapshot::readBackAndCommit(TransactionGuard& transaction,
                                                                        qint64 key) const
{
    // Read before the commit, so a row that cannot be read back is not committed either, and
    // memory never lacks a row that was reported as stored.
    Result<std::vector<FieldValue>> stored = rereadStoredRow(connection->database(), key);
    if (!stored.ok())
        return stored;
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    return stored;
}

// Converts all pending writes before a transaction begins. The first value that does not convert
// ends the update with the column's name added to the error, and the writes stay pending so they
// can be corrected.
Result<std::vector<std::pair<int, FieldValue>>> RecordSet::Snapshot::convertedEdits() const
{
    std::vector<std::pair<int, FieldValue>> converted;
    for (const auto& [column, written] : pendingEdits) {
        Result<FieldValue> value = ValueConversion::fromWritten(written, columns[column].kind());
        if (!value.ok()) {
            DataError error = value.error();
            error.description += QStringLiteral(" (column %1)").arg(columns[column].name());
            return error;
        }
        converted.emplace_back(column, std::move(value.value()));
    }
    return converted;
}

// Stores the begun row: converts its writes, inserts, finds the new key, reads the row back and
// commits. A failure before the commit leaves the begun row and its writes current, so update()
// can be called again.
Outcome RecordSet::Snapshot::insertNew()
{
    const Result<std::vector<std::pair<int, FieldValue>>> edits = convertedEdits();
    if (!edits.ok())
        return edits.error();
    const Dialect& dialect = connection->dialect();
    QSqlDatabase& database = connection->database();
    const QString keyName = columns[keyColumn].name();

    QStringList names;
    QStringList parameters;
    for (const auto& [column, value] : edits.value()) {
        names << dialect.quoted(columns[column].name());
        parameters << dialect.parameter(columns[column].kind());
    }
    const QString tableName = dialect.quoted(QLatin1String(table->name));
    const QString statement =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableName)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(tableName, names.join(QLatin1String(", ")), parameters.join(QLatin1String(", ")));

    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery query(database);
    // The dialect may add a clause that makes the INSERT return the key. Values are bound in the
    // order their parameters were written above.
    query.prepare(statement + dialect.insertReturning(keyName));
    for (const auto& [column, value] : edits.value())
        query.addBindValue(ValueConversion::toParameter(value));
    if (!query.exec())
        return sqlFailure(query.lastError());
    qint64 key = 0;
    // isSelect() tells whether the INSERT gave back a result. If it did not, the dialect is asked
    // for the last key on the same connection, before another statement runs there.
    if (query.isSelect() && query.next()) {
        key = query.value(0).toLongLong();
    } else {
        const Result<qint64> lastKey = dialect.lastInsertedKey(database);
        if (!lastKey.ok())
            return lastKey.error();
        key = lastKey.value();
    }
    // Ends the INSERT's result before the same connection reads the row back and commits.
    query.finish();
    const Result<std::vector<FieldValue>> stored = readBackAndCommit(transaction, key);
    if (!stored.ok())
        return stored.error();

    appendRow(stored.value());
    // The new row is shown whether or not it matches the filter. Its index is the highest so far,
    // so visible stays ascending, as the search in setBookmark() needs.
    visible.push_back(quint32(storedRows() - 1));
    position = visibleCount() - 1;
    discardPending();
    return {};
}

// Changes the current row only if the edited columns still hold what was read. Columns without a
// pending write are not compared, so another user's change to them does not stop the update.
Outcome RecordSet::Snapshot::updateExisting()
{
    const Result<std::vector<std::pair<int, FieldValue>>> edits = convertedEdits();
    if (!edits.ok())
        return edits.error();
    // update() on a row without writes succeeds without touching the database.
    if (edits.value().empty())
        return {};
    const Dialect& dialect = connection->dialect();
    QSqlDatabase& database = connection->database();
    const std::size_t row = visible[position];
    const qint64 key = columns[keyColumn].number(row);

    QStringList assignments;
    QStringList unchanged;
    for (const auto& [column, value] : edits.value()) {
        const QString name = dialect.quoted(columns[column].name());
        assignments << name + QStringLiteral(" = ") + dialect.parameter(columns[column].kind());
        // The dialect's comparison also has to hold when both sides are Null, which a plain equals
        // sign does not. It must use exactly one parameter, as one old value per column is bound
        // below.
        unchanged << dialect.equalsOrBothNull(name, columns[column].kind());
    }
    const QString statement =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4 AND %5")
            .arg(dialect.quoted(QLatin1String(table->name)), assignments.join(QLatin1String(", ")),
                 dialect.quoted(columns[keyColumn].name()), dialect.parameter(ColumnKind::Integer),
                 unchanged.join(QLatin1String(" AND ")));

    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery query(database);
    query.prepare(statement);
    // The order of binding follows the statement: new values, key, old values. With two edited
    // columns that is two new values, the key and two old values, five in all.
    for (const auto& [column, value] : edits.value())
        query.addBindValue(ValueConversion::toParameter(value));
    query.addBindValue(qlonglong(key));
    for (const auto& [column, value] : edits.value())
        query.addBindValue(ValueConversion::toParameter(columns[column].value(row)));
    if (!query.exec())
        return sqlFailure(query.lastError());
    // No affected row means that the key is gone or an edited column differs from what was read.
    if (query.numRowsAffected() != 1)
        return DataError{ErrorNumber::RowChangedByOtherUser,
                         QStringLiteral("Another user has changed or deleted this row since it was read. "
                                        "The change was not stored; move to the row again to see it.")};
    query.finish();
    const Result<std::vector<FieldValue>> stored = readBackAndCommit(transaction, key);
    if (!stored.ok())
        return stored.error();

    // Replaces all columns, not just the edited ones, because the row read back may hold other
    // users' changes and the engine's own form of the values. The row stays visible even if it no
    // longer matches the filter.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].replace(row, stored.value()[i]);
    pendingEdits.clear();
    return {};
}

// Builds the test that selectRows() runs on each stored row. The returned function refers to the
// column's store, so it must not outlive the snapshot. Null values match no condition.
std::function<bool(std::size_t)> RecordSet::Snapshot::matcher(const FilterCondition& condition, int column) const
{
    using Literal = FilterCondition::LiteralKind;
    const ColumnStore& store = columns[column];
    // A comparison with Null selects nothing, as in SQL.
    if (condition.kind == Literal::Null)
        return [](std::size_t) { return false; };
    if (condition.op == FilterCondition::Operator::Like) {
        const QString pattern = condition.text;
        return [&store, pattern](std::size_t row) {
            if (store.isNull(row))
                return false;
            const QStringView text = store.textView(row);
            // Wraps the stored characters without copying them, which matters when every row is
            // tested; the string is valid only during this call.
            return LikeMatches(QString::fromRawData(text.data(), text.size()), pattern);
        };
    }
    switch (condition.kind) {
    case Literal::Text: {
        const QString wanted = condition.text;
        return [&store, wanted](std::size_t row) { return !store.isNull(row) && store.textView(row) == wanted; };
    }
    case Literal::Date: {
        // Dates are compared as day numbers: 1 January 2000 is 2451545.
        const qint64 day = condition.date.toJulianDay();
        return [&store, day](std::size_t row) { return !store.isNull(row) && store.number(row) == day; };
    }
    case Literal::Number: {
        const double wanted = condition.text.toDouble();
        const ColumnKind kind = store.kind();
        return [&store, wanted, kind](std::size_t row) {
            if (store.isNull(row))
                return false;
            // The amount is turned into a double as the literal was, so a stored 12.5 equals a
            // typed 12.50.
            if (kind == ColumnKind::Amount)
                return Amount::fromUnits(store.number(row)).toDouble() == wanted;
            if (kind == ColumnKind::Real)
                return store.real(row) == wanted;
            // Whole numbers are compared as doubles too, so a filter for 2.5 finds no row instead
            // of finding 2.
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
    // Comes first, so a failed open leaves the set closed and not on the rows of the previous
    // statement.
    close();
    if (!connection.isOpen())
        return notOpen();
    // Filled aside and handed over only when every row has loaded, so a half-loaded set is never
    // seen.
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->connection = &connection;
    snapshot->table = writableTableOf(statement);

    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(statement))
        return sqlFailure(query.lastError());
    if (const Outcome loaded = snapshot->load(query); !loaded.ok())
        return loaded;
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
    // A row just deleted stays in visible until the next move, so right after deleting the only
    // row neither flag holds yet.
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
    // Taken before leaveRow(), which clears the flag.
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

// Moves one row. One step past either end succeeds and sets eof() or bof(); the next step in that
// direction is refused.
Outcome RecordSet::step(int direction)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    const bool fromNewRow = s.pendingNew;
    // Only the writes are dropped here. A deleted row is left to the branch below, which also has
    // to correct the cursor.
    s.discardPending();
    if (fromNewRow) {
        // The begun row stood after the last one: forward the cursor is past
        // the end, back on the last row (or before the first of none).
        s.position = direction > 0 ? s.visibleCount() : s.visibleCount() - 1;
        return {};
    }
    if (s.currentDeleted) {
        s.dropDeletedCurrent();  // the following row slides into the cursor's place
        // With visible rows 4, 7, 9 and 7 deleted at position 1, the list becomes 4, 9: forward
        // stays at 1 on row 9, back goes to 0 on row 4.
        if (direction < 0)
            --s.position;
        return {};
    }
    if (direction > 0 ? eof() : bof())
        return noCurrentRecord();
    // On the last of three rows, position goes from 2 to 3, which is past the end; from before the
    // first, it goes from -1 to 0.
    s.position += direction;
    return {};
}

// A begun row counts while it is current, as the last row of the set.
qint64 RecordSet::recordCount() const
{
    if (!m_snapshot)
        return 0;
    const Snapshot& s = *m_snapshot;
    // The deleted row is still in visible, so it is taken off here. Of five rows, four count after
    // a delete, and six while a new one is begun. Both cannot apply at once, since addNew() drops
    // the deleted row.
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

// Finds the row a bookmark names among the visible ones. A row that was deleted or is hidden by
// the filter is refused.
Outcome RecordSet::setBookmark(Bookmark bookmark)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    // Back to the begun row it was taken on: the row and its writes stay.
    if (s.pendingNew && bookmark == Bookmark(s.storedRows()))
        return {};
    // Done before the search, because dropping a deleted row shifts the positions behind it.
    s.leaveRow();
    // Binary search, which needs visible ascending. With 4, 7, 9 the bookmark 7 gives position 1;
    // the bookmark 5 also stops at 7 and fails the comparison below.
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
        for (const ColumnStore& column : m_snapshot->columns)
            names << column.name();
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
        // A value that does not convert is shown as the text written, so the caller sees what was
        // entered; update() reports the error.
        return converted.ok() ? converted : Result<FieldValue>(FieldValue::text(edit->second.toString()));
    }
    // Columns not yet written read as Null; defaults from the database appear only after update()
    // has read the row back.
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
        return DataError{ErrorNumber::NotUpdatable, QStringLiteral("This record set cannot be changed.")};
    // Kept as given and converted only by update(). A second write to the same column replaces the
    // first.
    s.pendingEdits[index] = value;
    return {};
}

Outcome RecordSet::addNew()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (!s.table)
        return DataError{ErrorNumber::NotUpdatable, QStringLiteral("This record set cannot be changed.")};
    // Also discards an earlier begun row that was not stored.
    s.leaveRow();
    s.pendingNew = true;
    // Behind the last stored row, where step() expects a begun row to stand.
    s.position = s.visibleCount();
    return {};
}

Outcome RecordSet::update()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    if (s.pendingNew)
        return s.insertNew();
    if (!s.onStoredRow())
        return noCurrentRecord();
    return s.updateExisting();
}

Outcome RecordSet::deleteCurrent()
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
    // A begun row is refused here too: nothing of it is in the database, and a move discards it.
    if (!s.onStoredRow())
        return noCurrentRecord();
    if (!s.table)
        return DataError{ErrorNumber::NotUpdatable, QStringLiteral("This record set cannot be changed.")};
    // Pending writes are gone even if the delete then fails.
    s.pendingEdits.clear();
    const std::size_t row = s.visible[s.position];
    const Dialect& dialect = s.connection->dialect();
    QSqlDatabase& database = s.connection->database();

    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                      .arg(dialect.quoted(QLatin1String(s.table->name)), dialect.quoted(s.columns[s.keyColumn].name()),
                           dialect.parameter(ColumnKind::Integer)));
    query.addBindValue(qlonglong(s.columns[s.keyColumn].number(row)));
    if (!query.exec())
        return sqlFailure(query.lastError());
    // The row is matched by key alone, so another user's change does not prevent the delete; no
    // affected row means it no longer exists.
    if (query.numRowsAffected() != 1)
        return DataError{ErrorNumber::RowChangedByOtherUser,
                         QStringLiteral("Another user has deleted this row already.")};
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed;
    // The flag keeps the row out of later filters, while currentDeleted blocks access to it until
    // the next move takes it out of visible.
    s.deleted[row] = true;
    s.currentDeleted = true;
    return {};
}

// All checks come before the rows are touched, so a filter that is refused leaves the visible
// rows, the cursor and pending writes as they were.
Outcome RecordSet::setFilter(const QString& filterText)
{
    if (!m_snapshot)
        return notOpen();
    Snapshot& s = *m_snapshot;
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

    // Selects from all stored rows, so a new filter replaces the previous one and does not narrow
    // it.
    s.selectRows(s.matcher(condition.value(), column));
    return {};
}

// Like setting a filter, this discards pending writes and puts the cursor on the first row.
void RecordSet::clearFilter()
{
    if (m_snapshot)
        m_snapshot->selectRows([](std::size_t) { return true; });
}
