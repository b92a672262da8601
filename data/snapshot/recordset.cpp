#include "recordset.h"

#include "connection.h"
#include "filtermatcher.h"
#include "filterparser.h"
#include "inmemorycopy.h"
#include "schema.h"
#include "valueconversion.h"

#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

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

// Which stored rows of the column the filter keeps; Null satisfies nothing.
std::function<bool(std::size_t)> rowsMatching(FilterMatcher matcher, const ColumnStore& store)
{
    switch (store.kind()) {
    case ColumnKind::Text:
        return [&store, matcher](std::size_t row) mutable {
            return !store.isNull(row) && matcher.matchesText(store.utf8(row));
        };
    case ColumnKind::Real:
        return [&store, matcher](std::size_t row) { return !store.isNull(row) && matcher.matchesReal(store.real(row)); };
    case ColumnKind::Integer:
    case ColumnKind::Amount:
    case ColumnKind::Date:
        break;
    }
    return [&store, matcher](std::size_t row) { return !store.isNull(row) && matcher.matchesNumber(store.number(row)); };
}
}  // namespace

RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;

Outcome RecordSet::open(const QString& statement, Connection& connection)
{
    close();
    if (!connection.isOpen())
        return notOpen();
    auto copy = std::make_unique<InMemoryCopy>();
    copy->connection = &connection;
    const WholeTable whole = writableTableOf(statement);
    copy->table = whole.spec;
    copy->tableName = whole.name;
    copy->pauseAfterBlock = m_pauseAfterBlock;
    copy->rangeStagger = m_rangeStagger;
    if (copy->table)
        copy->learnShape();
    if (const Outcome loaded = copy->load(statement, !whole.name.isEmpty()); !loaded.ok())
        return loaded;
    copy->makeWriter();
    copy->waitNotice = m_waitNotice;
    m_copy = std::move(copy);
    return {};
}

void RecordSet::close()
{
    m_copy.reset();
}

bool RecordSet::isOpen() const
{
    return m_copy != nullptr;
}

// A begun row is a row: neither flag holds on it. Without one, a set with no
// visible row has both, wherever the cursor was left.
bool RecordSet::bof() const
{
    if (!m_copy)
        return true;
    if (m_copy->pendingNew)
        return false;
    return m_copy->visible.empty() || m_copy->position < 0;
}

bool RecordSet::eof() const
{
    if (!m_copy)
        return true;
    if (m_copy->pendingNew)
        return false;
    return m_copy->visible.empty() || m_copy->position >= m_copy->visibleCount();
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
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    const bool fromNewRow = s.pendingNew;
    if (last && s.loading) {
        // The last row is read on its own while the rest is still read.
        s.leaveRow();
        const Result<bool> borrowed = s.borrowLastRow();
        if (!borrowed.ok())
            return borrowed.error();
        if (borrowed.value()) {
            s.position = s.visibleCount() - 1;
            return {};
        }
    }
    if (last) {
        if (const Outcome ready = s.complete(); !ready.ok())
            return ready;
    }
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
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (s.loading) {
        const bool needsRest = s.currentDeleted
                               || (s.pendingNew ? !s.borrowedLast : s.moveNeedsWholeRead(s.position + direction));
        if (needsRest) {
            if (const Outcome ready = s.complete(); !ready.ok())
                return ready;
        }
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
qint64 RecordSet::recordCount()
{
    if (!m_copy)
        return 0;
    InMemoryCopy& s = *m_copy;
    (void)s.complete();  // a failed read counts the rows it gave
    return s.visibleCount() + (s.pendingNew ? 1 : 0) - (s.currentDeleted ? 1 : 0);
}

// A begun row's bookmark is the stored row it becomes: appended rows take the
// next stored index.
Result<RecordSet::Bookmark> RecordSet::bookmark() const
{
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    // A row after the first block has its place once every row is in.
    if (s.loading && (s.pendingNew || (s.onStoredRow() && s.visible[s.position] >= s.firstBlockRows))) {
        if (const Outcome ready = s.complete(); !ready.ok())
            return ready.error();
    }
    if (s.pendingNew)
        return Bookmark(s.storedRows());
    if (!s.onStoredRow())
        return noCurrentRecord();
    return Bookmark(s.visible[s.position]);
}

Outcome RecordSet::setBookmark(Bookmark bookmark)
{
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (s.loading && (bookmark < 0 || bookmark >= Bookmark(s.firstBlockRows))) {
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

qint64 RecordSet::absolutePosition() const
{
    if (!m_copy)
        return 0;
    const InMemoryCopy& s = *m_copy;
    if (s.pendingNew)
        return s.visibleCount() + 1;
    return std::clamp<qint64>(s.position, -1, s.visibleCount()) + 1;
}

QStringList RecordSet::columnNames() const
{
    QStringList names;
    if (m_copy) {
        for (int i = 0; i < m_copy->shownColumns; ++i)
            names << m_copy->columns[i].name();
    }
    return names;
}

Result<FieldValue> RecordSet::field(const QString& column) const
{
    if (!m_copy)
        return notOpen();
    const InMemoryCopy& s = *m_copy;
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
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    const int index = s.columnIndex(column);
    if (index < 0)
        return unknownColumn(column);
    if (!s.pendingNew && !s.onStoredRow())
        return noCurrentRecord();
    if (!s.writable())
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    s.pendingEdits[index] = value;
    return {};
}

Outcome RecordSet::addNew()
{
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (s.loadFailure)
        return *s.loadFailure;
    if (!s.writable())
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    s.leaveRow();
    s.pendingNew = true;
    s.position = s.visibleCount();
    return {};
}

Outcome RecordSet::update()
{
    m_writeNotice.clear();
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (s.loadFailure)
        return *s.loadFailure;
    if (!s.pendingNew && !s.onStoredRow())
        return noCurrentRecord();
    if (!s.pendingNew && s.currentGone)
        return RowWriter::changedMeanwhile(RowWriter::Write::Update);
    const bool writes = s.pendingNew || !s.pendingEdits.empty();
    const RowWriter::WithNewRow withNew = std::exchange(s.withNewRow, {});
    const Outcome stored = s.pendingNew ? s.insertNew(withNew) : s.updateExisting();
    if (stored.ok() && writes)
        m_writeNotice = s.writer->notice();
    return stored;
}

Outcome RecordSet::writeWithNewRow(std::function<Outcome(const StoredField& field)> write, QString foundStored,
                                   QString foundNotStored)
{
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (!s.pendingNew)
        return noCurrentRecord();
    const auto fieldsOf = [&s](const RowWriter::Row& row) -> StoredField {
        return [&s, &row](const QString& column) -> Result<FieldValue> {
            const int index = s.columnIndex(column);
            if (index < 0 || std::size_t(index) >= row.size())
                return unknownColumn(column);
            return row[std::size_t(index)];
        };
    };
    s.withNewRow = RowWriter::WithNewRow{
        [write = std::move(write), fieldsOf](const RowWriter::Row& stored) { return write(fieldsOf(stored)); },
        std::move(foundStored), std::move(foundNotStored)};
    return {};
}

Outcome RecordSet::deleteCurrent()
{
    m_writeNotice.clear();
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (s.loadFailure)
        return *s.loadFailure;
    if (!s.onStoredRow())
        return noCurrentRecord();
    if (!s.writable())
        return DataError{ErrorNumber::NotUpdatable, s.readOnlyReason};
    if (s.currentGone)
        return RowWriter::changedMeanwhile(RowWriter::Write::Delete);
    s.pendingEdits.clear();
    const std::size_t row = s.visible[s.position];
    if (const Outcome deleted = s.deleteRow(row); !deleted.ok())
        return deleted;
    s.deleted[row] = true;
    s.currentDeleted = true;
    m_writeNotice = s.writer->notice();
    return {};
}

Outcome RecordSet::setFilter(const QString& filterText)
{
    if (!m_copy)
        return notOpen();
    InMemoryCopy& s = *m_copy;
    if (const Outcome ready = s.complete(); !ready.ok())
        return ready;
    const Result<FilterCondition> condition = ParseFilter(filterText);
    if (!condition.ok())
        return condition.error();
    const int column = s.columnIndex(condition.value().column);
    if (column < 0)
        return DataError{ErrorNumber::BadFilter,
                         QStringLiteral("The filter names a column the record set does not have: %1.")
                             .arg(condition.value().column)};
    const Result<FilterMatcher> matcher =
        FilterMatcher::forColumn(condition.value(), s.columns[column].kind(), s.columns[column].name());
    if (!matcher.ok())
        return matcher.error();
    // The rows another counter stored meanwhile are searched too; a table
    // read again whole holds the column where its name now is. Rows that
    // could not be brought up to date are not searched: they could answer
    // that an order another counter stored does not exist.
    if (const Outcome caughtUp = catchUp(); !caughtUp.ok())
        return caughtUp;
    const int searched = s.columnIndex(condition.value().column);
    if (searched < 0)
        return DataError{ErrorNumber::BadFilter,
                         QStringLiteral("The filter names a column the record set does not have: %1.")
                             .arg(condition.value().column)};
    s.selectRows(rowsMatching(matcher.value(), s.columns[searched]));
    return {};
}

Outcome RecordSet::clearFilter()
{
    if (!m_copy)
        return notOpen();
    const Outcome loaded = m_copy->complete();
    const Outcome caughtUp = loaded.ok() ? catchUp() : loaded;
    m_copy->selectRows([](std::size_t) { return true; });
    return caughtUp;
}

// A connection that failed before is tried first, and opened again when the
// server dropped it; one that fails here is tried again before the next
// statement that needs it.
Outcome RecordSet::catchUp()
{
    Connection& connection = *m_copy->connection;
    Outcome caughtUp = connection.makeUsable();
    if (caughtUp.ok())
        caughtUp = m_copy->catchUp();
    if (!caughtUp.ok())
        connection.suspectLost();
    return caughtUp;
}

bool RecordSet::loading() const
{
    return m_copy && m_copy->loading;
}

Outcome RecordSet::waitForLoad()
{
    if (!m_copy)
        return notOpen();
    return m_copy->complete();
}

void RecordSet::whenLoaded(QObject* context, std::function<void()> notice)
{
    if (!m_copy)
        return;
    if (m_copy->loading)
        m_copy->loading->whenDone(context, std::move(notice));
    else
        QMetaObject::invokeMethod(context, std::move(notice), Qt::QueuedConnection);
}

void RecordSet::setWaitNotice(std::function<void(bool waiting)> notice)
{
    m_waitNotice = std::move(notice);
    if (m_copy)
        m_copy->waitNotice = m_waitNotice;
}

void RecordSet::setReadPacing(std::chrono::milliseconds pauseAfterBlock, std::chrono::milliseconds rangeStagger)
{
    m_pauseAfterBlock = pauseAfterBlock;
    m_rangeStagger = rangeStagger;
}
