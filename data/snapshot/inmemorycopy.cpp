#include "inmemorycopy.h"

#include "connection.h"
#include "schema.h"
#include "tablereader.h"

#include <algorithm>
#include <numeric>

namespace {
using Row = RowWriter::Row;
}  // namespace

// The table's key or row identity, from the database; when the identity
// adds the engine's row identity, the load reads it as a hidden last column.
void InMemoryCopy::learnShape()
{
    const Result<TableShape> read = TableShapes::read(*connection, tableName);
    if (!read.ok() || !read.value().exists) {
        readOnlyReason = QStringLiteral("This record set cannot be changed: the shape of the table %1 cannot be read.")
                             .arg(tableName);
        table = nullptr;
        return;
    }
    shape = read.value();
}

void InMemoryCopy::makeWriter()
{
    if (!table)
        return;
    std::vector<RowWriter::Column> read;
    for (const ColumnStore& column : columns)
        read.push_back(RowWriter::Column{column.name(), column.kind()});
    writer.emplace(*connection, tableName, shape, std::move(read), *table);
    if (!writer->findsRows()) {
        readOnlyReason = QStringLiteral("This record set cannot be changed: the rows of %1 cannot be told apart.")
                             .arg(tableName);
        writer.reset();
    }
}

void InMemoryCopy::appendRow(const Row& row)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].append(row[i]);
    deleted.push_back(false);
}

Row InMemoryCopy::storedRow(std::size_t row) const
{
    Row values;
    values.reserve(columns.size());
    for (const ColumnStore& column : columns)
        values.push_back(column.value(row));
    return values;
}

void InMemoryCopy::replaceRow(std::size_t row, const Row& values)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].replace(row, values[i]);
}

// The kinds of the set's columns: the shop's own where the table is one of
// its tables, the identity's own for the engine's row identity or version,
// the driver's otherwise.
OdbcBlockReader::KindOf InMemoryCopy::kindOf() const
{
    const TableSpec* spec = table;
    const QString rowId = readsAddedRowId() ? shape.identity.columns.first() : QString();
    const ColumnKind rowIdKind = shape.identity.addedKind();
    return [spec, rowId, rowIdKind](const QString& name, ColumnKind driverKind) {
        if (!rowId.isEmpty() && name.compare(rowId, Qt::CaseInsensitive) == 0)
            return rowIdKind;
        const ColumnSpec* column = spec ? spec->column(name) : nullptr;
        return column ? column->kind : driverKind;
    };
}

// Every row of the statement comes through here. A whole table is read on
// connections and threads of its own, and the set holds its first block as
// soon as it is read; any other statement is read at once on the set's
// connection.
Outcome InMemoryCopy::load(const QString& statement, bool wholeTable)
{
    if (!wholeTable) {
        OdbcBlockReader reader(*connection);
        Result<OdbcBlockReader::Stores> stores = reader.read(statement, kindOf());
        if (!stores.ok())
            return stores.error();
        adopt(std::move(stores.value()), 0);
        return {};
    }
    const int addedColumns = readsAddedRowId() ? 1 : 0;
    const QString extraColumns = addedColumns ? QStringLiteral(", ") + shape.identity.columns.first() : QString();
    if (table) {
        followUp.emplace(*connection, tableName, extraColumns, kindOf(), shape.identity);
        followUp->markBeforeRead();
    }
    TableReader reader(*connection);
    Result<TableReader::Plan> plan = reader.plan(tableName, extraColumns, kindOf());
    if (!plan.ok())
        return plan.error();
    plan.value().options.pauseAfterBlock = pauseAfterBlock;
    plan.value().rangeStagger = rangeStagger;
    lastRowStatements = plan.value().lastRowStatements;
    lastRowKindOf = plan.value().options.kindOf;
    loading = std::make_unique<BackgroundLoad>(std::move(plan.value()));
    bool whole = false;
    Result<OdbcBlockReader::Stores> first = loading->firstRows(whole);
    if (whole)
        loading.reset();
    if (!first.ok())
        return first.error();
    adopt(std::move(first.value()), addedColumns);
    firstBlockRows = storedRows();
    if (whole)
        takeRead();
    return {};
}

void InMemoryCopy::takeRead()
{
    if (followUp)
        followUp->takeRead(columns);
}

// The rows read so far (or all of them), every one visible; the cursor
// keeps its place.
void InMemoryCopy::adopt(OdbcBlockReader::Stores stores, int addedColumns)
{
    columns = std::move(stores);
    shownColumns = int(columns.size()) - addedColumns;
    columnByName.clear();
    for (int i = 0; i < shownColumns; ++i)
        columnByName.insert(columns[i].name().toLower(), i);
    const std::size_t rows = columns.empty() ? 0 : columns.front().size();
    // Room for the rows an Add appends, so that the first ones do not copy
    // the lists of a table of millions (the column stores keep them apart).
    constexpr std::size_t AddsWithoutCopying = 1 << 16;
    deleted.reserve(rows + AddsWithoutCopying);
    visible.reserve(rows + AddsWithoutCopying);
    deleted.assign(rows, false);
    visible.resize(rows);
    std::iota(visible.begin(), visible.end(), quint32(0));
}

// Waits for the rows still being read and takes them all in. The first
// block stays as it was (nothing changes the set while rows are read), so
// the rows shown so far keep their places and bookmarks.
Outcome InMemoryCopy::complete()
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
    std::optional<DeletedShown> deletedShown;
    if (onStoredRow()) {
        shown = identityOf(visible[position]);
    } else if (currentDeleted && position >= 0 && position < visibleCount()) {
        const std::size_t row = visible[position];
        deletedShown = DeletedShown{identityOf(row), storedRow(row), row, row < firstBlockRows, std::nullopt};
        if (position > 0)
            deletedShown->preceding = identityOf(visible[position - 1]);
    }
    adopt(std::move(all.value()), int(columns.size()) - shownColumns);
    takeRead();
    applyWritesDuringLoad();
    borrowedLast.reset();
    firstBlockRows = storedRows();
    if (pendingNew)
        position = visibleCount();
    else if (deletedShown)
        keepDeletedShownRow(*deletedShown);
    else if (shown)
        followShownRow(*shown);
    return {};
}

// The row deleted under the cursor stays at its place in the whole read
// until the next move, as it would have in the first block. A read that
// lacks it (read after the delete) gets it back, deleted, after the row that
// preceded it, so that the next move goes where it would have gone.
void InMemoryCopy::keepDeletedShownRow(const DeletedShown& shown)
{
    const auto find = [this](const std::vector<FieldValue>& identity, std::size_t near) -> std::optional<std::size_t> {
        for (const std::size_t row : {near, near - 1}) {
            if (row < storedRows() && identityOf(row) == identity)
                return row;
        }
        for (std::size_t row = storedRows(); row-- > 0;) {
            if (identityOf(row) == identity)
                return row;
        }
        return std::nullopt;
    };
    auto place = visible.end();
    if (const std::optional<std::size_t> at = find(shown.identity, shown.formerRow)) {
        place = std::lower_bound(visible.begin(), visible.end(), quint32(*at));
        if (place == visible.end() || *place != quint32(*at))
            place = visible.insert(place, quint32(*at));
        position = place - visible.begin();
        return;
    }
    if (shown.inFirstBlock) {
        place = visible.begin();
        if (shown.preceding) {
            if (const std::optional<std::size_t> before = find(*shown.preceding, shown.formerRow - 1))
                place = std::upper_bound(visible.begin(), visible.end(), quint32(*before));
        }
    }
    const std::size_t at = place - visible.begin();
    appendRow(shown.values);
    deleted.back() = true;
    visible.insert(visible.begin() + qint64(at), quint32(storedRows() - 1));
    position = qint64(at);
}

// The writes the set made while the rest was read, applied to the whole
// read: the rows stay in the read's order, the ones it lacks after them.
void InMemoryCopy::applyWritesDuringLoad()
{
    if (!writesDuringLoad)
        return;
    const std::vector<WritesDuringLoad::Found> found = writesDuringLoad->findIn(columns);
    writesDuringLoad.reset();
    for (const WritesDuringLoad::Found& write : found) {
        if (write.row && write.stored)
            replaceRow(*write.row, *write.stored);
        else if (write.row)
            deleted[*write.row] = true;
        else if (write.stored)
            appendRow(*write.stored);
    }
    visible.clear();
    for (std::size_t row = 0; row < storedRows(); ++row) {
        if (!deleted[row])
            visible.push_back(quint32(row));
    }
}

qint64 InMemoryCopy::firstBlockVisible() const
{
    return std::lower_bound(visible.begin(), visible.end(), quint32(firstBlockRows)) - visible.begin();
}

// While rows are read, the set holds two runs of the table: the first block,
// and from the borrowed last row on the table's end. A move within either
// run is served; one across the gap between them, or onto rows after the
// first block when no last row was borrowed, needs the rows in between.
bool InMemoryCopy::moveNeedsWholeRead(qint64 to) const
{
    if (!loading)
        return false;
    const qint64 firstRun = firstBlockVisible();
    const bool fromFirstRun = position < firstRun;
    const bool toFirstRun = to < firstRun;
    if (fromFirstRun)
        return !toFirstRun;
    return !borrowedLast || toFirstRun;
}

Result<bool> InMemoryCopy::borrowLastRow()
{
    if (!loading || lastRowStatements.empty() || firstBlockVisible() != visibleCount())
        return borrowedLast.has_value();
    std::optional<OdbcBlockReader::Stores> found;
    for (const QString& statement : lastRowStatements) {
        OdbcBlockReader reader(*connection);
        Result<OdbcBlockReader::Stores> last = reader.read(statement, lastRowKindOf);
        if (!last.ok())
            return last.error();
        if (last.value().size() != columns.size())
            return false;
        if (last.value().front().size() == 1) {
            found = std::move(last.value());
            break;
        }
    }
    if (!found)
        return false;
    const OdbcBlockReader::Stores& rows = *found;
    Row row;
    for (const ColumnStore& column : rows)
        row.push_back(column.value(0));
    appendRow(row);
    borrowedLast = storedRows() - 1;
    visible.push_back(quint32(*borrowedLast));
    position = visibleCount() - 1;
    return true;
}

Outcome InMemoryCopy::catchUp()
{
    if (!followUp)
        return {};
    if (const Outcome ready = complete(); !ready.ok())
        return ready;
    Result<std::optional<SnapshotCatchUp::Changes>> looked = followUp->look(columns, deleted);
    if (!looked.ok())
        return looked.error();
    if (!looked.value())
        return {};
    leaveRow();
    SnapshotCatchUp::Changes& changes = *looked.value();
    const auto rowOf = [&changes](std::size_t at) {
        Row row;
        for (const ColumnStore& column : changes.rows)
            row.push_back(column.value(at));
        return row;
    };
    if (changes.wholeTable) {
        adopt(std::move(changes.rows), int(columns.size()) - shownColumns);
        takeRead();
        return {};
    }
    for (const auto& [row, at] : changes.changed)
        replaceRow(row, rowOf(at));
    for (const std::size_t row : changes.gone)
        deleted[row] = true;
    for (const std::size_t at : changes.added)
        appendRow(rowOf(at));
    return {};
}

std::vector<FieldValue> InMemoryCopy::identityOf(std::size_t row) const
{
    std::vector<FieldValue> values;
    if (writer) {
        for (int column : writer->identityColumns())
            values.push_back(columns[column].value(row));
    }
    return values;
}

// A table read again in one statement, because another counter committed
// while its parts were read, may hold the rows shown so far at other places.
// The cursor follows the row it stood on; a row that is gone can be neither
// stored nor deleted, so that nothing meant for it reaches another row.
void InMemoryCopy::followShownRow(const std::vector<FieldValue>& shown)
{
    if (!writer)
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

Outcome InMemoryCopy::insertNew(const RowWriter::WithNewRow& withNew)
{
    const Result<Row> stored = writer->insert(pendingEdits, withNew);
    if (!stored.ok())
        return stored.error();
    if (loading)
        journalDuringLoad().stored({}, stored.value());
    appendRow(stored.value());
    visible.push_back(quint32(storedRows() - 1));
    position = visibleCount() - 1;
    discardPending();
    return {};
}

Outcome InMemoryCopy::updateExisting()
{
    if (pendingEdits.empty())
        return {};
    const std::size_t row = visible[position];
    const Row before = storedRow(row);
    const Result<Row> stored = writer->update(before, pendingEdits);
    if (!stored.ok())
        return stored.error();
    if (loading)
        journalDuringLoad().stored(before, stored.value());
    replaceRow(row, stored.value());
    pendingEdits.clear();
    return {};
}

Outcome InMemoryCopy::deleteRow(std::size_t row)
{
    const Row values = storedRow(row);
    if (const Outcome removed = writer->remove(values); !removed.ok())
        return removed;
    if (loading)
        journalDuringLoad().deleted(values);
    return {};
}

WritesDuringLoad& InMemoryCopy::journalDuringLoad()
{
    if (!writesDuringLoad)
        writesDuringLoad.emplace(writer->identityColumns());
    return *writesDuringLoad;
}
