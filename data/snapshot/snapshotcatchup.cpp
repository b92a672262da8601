#include "snapshotcatchup.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "tablereader.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

SnapshotCatchUp::SnapshotCatchUp(Connection& connection, QString table, QString extraColumns,
                                 OdbcBlockReader::KindOf kindOf, const RowIdentity& identity)
    : m_connection(connection),
      m_table(std::move(table)),
      m_extraColumns(std::move(extraColumns)),
      m_kindOf(std::move(kindOf)),
      m_identity(identity)
{
}

Result<QString> SnapshotCatchUp::changeMark() const
{
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(m_connection.dialect().changeMarkStatement()) || !query.next())
        return sqlFailure(query.lastError());
    const QString mark = query.value(0).toString();
    query.finish();
    return mark;
}

void SnapshotCatchUp::markBeforeRead()
{
    const Result<QString> mark = changeMark();
    // A failure is not reported here: without a mark the comparison in look() cannot succeed, so
    // the next look reads rows.
    m_mark = mark.ok() ? std::optional(mark.value()) : std::nullopt;
}

// The key's column by name, the last of equal names winning as the record
// set looks its columns up; the engine's row identity is the added last one.
void SnapshotCatchUp::takeRead(const std::vector<ColumnStore>& copy)
{
    m_orderedColumn.reset();
    m_highestRead.reset();
    if (m_identity.kind == RowIdentity::Kind::EngineRowId && !copy.empty()) {
        m_orderedColumn = copy.size() - 1;
    } else if (m_identity.kind == RowIdentity::Kind::PrimaryKey && m_identity.columns.size() == 1) {
        for (std::size_t i = copy.size(); i-- > 0;) {
            if (copy[i].name().compare(m_identity.columns.first(), Qt::CaseInsensitive) == 0) {
                // A key of another kind ends the search with no ordered column, and look() then
                // reads the whole table each time the mark moves.
                if (copy[i].kind() == ColumnKind::Integer)
                    m_orderedColumn = i;
                break;
            }
        }
    }
    if (!m_orderedColumn)
        return;
    const ColumnStore& keys = copy[*m_orderedColumn];
    for (std::size_t row = 0; row < keys.size(); ++row) {
        // The first key that is not null seeds the maximum. A copy without one leaves it unset,
        // and the floor of the next look drops to the lowest number.
        if (!keys.isNull(row))
            m_highestRead = std::max(m_highestRead.value_or(keys.number(row)), keys.number(row));
    }
}

// The mark is read before the rows: a commit in between changes it again,
// and the next look reads once more what it may have missed.
Result<std::optional<SnapshotCatchUp::Changes>> SnapshotCatchUp::look(const std::vector<ColumnStore>& copy,
                                                                      const std::vector<bool>& deleted)
{
    const Result<QString> mark = changeMark();
    if (!mark.ok())
        return mark.error();
    if (m_mark && *m_mark == mark.value())
        return std::optional<Changes>();
    Result<Changes> changes = m_orderedColumn ? newestAndNewRows(copy, deleted) : wholeTable();
    if (!changes.ok())
        return changes.error();
    // Stored only once the rows are in hand: after a failed read the old mark stays, so the next
    // look finds a difference again and repeats the read.
    m_mark = mark.value();
    return std::optional(std::move(changes.value()));
}

namespace {
// The batches' rows one after another; one batch as it is.
OdbcBlockReader::Stores joinedBatches(std::vector<OdbcBlockReader::Stores>& batches)
{
    if (batches.size() == 1)
        return std::move(batches.front());
    OdbcBlockReader::Stores joined;
    for (std::size_t c = 0; c < batches.front().size(); ++c) {
        std::vector<ColumnStore*> parts;
        for (OdbcBlockReader::Stores& batch : batches)
            parts.push_back(&batch[c]);
        joined.push_back(ColumnStore::joined(std::move(parts)));
    }
    return joined;
}
}  // namespace

Result<SnapshotCatchUp::Changes> SnapshotCatchUp::newestAndNewRows(const std::vector<ColumnStore>& copy,
                                                                    const std::vector<bool>& deleted)
{
    constexpr qint64 Lowest = std::numeric_limits<qint64>::min();
    const qint64 floor = !m_highestRead ? Lowest : *m_highestRead < Lowest + NewestRows ? Lowest
                                                                                         : *m_highestRead - NewestRows;
    const Dialect& dialect = m_connection.dialect();
    const QString& name = m_identity.columns.first();
    const QString column = m_identity.kind == RowIdentity::Kind::EngineRowId ? name : dialect.quoted(name);
    // In key order and a batch at a time: a server whose statistics do not
    // yet know the table's newest keys (a table just filled or moved) would
    // otherwise plan to scan the whole table for the few rows above them,
    // where with a limit it walks the key's index.
    const TableReader::ExactColumns columns = TableReader::exactColumns(m_connection, m_table, m_kindOf);
    const QString statement = QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 > %5 ORDER BY %4 LIMIT %6")
                                  .arg(columns.list, m_extraColumns, m_table, column, dialect.parameter(ColumnKind::Integer))
                                  .arg(RowsPerBatch);
    std::vector<OdbcBlockReader::Stores> batches;
    for (qint64 above = floor;;) {
        const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
            if (!query.prepare(statement))
                return Outcome(sqlFailure(query.lastError()));
            query.addBindValue(qlonglong(above));
            return query.exec() ? Outcome() : Outcome(sqlFailure(query.lastError()));
        };
        OdbcBlockReader reader(m_connection);
        Result<OdbcBlockReader::Stores> read = reader.read(execute, columns.kindOf);
        if (!read.ok())
            return read.error();
        const std::size_t rows = read.value().empty() ? 0 : read.value().front().size();
        if (rows < std::size_t(RowsPerBatch) || !m_orderedColumn || *m_orderedColumn >= read.value().size()) {
            batches.push_back(std::move(read.value()));
            break;
        }
        above = read.value()[*m_orderedColumn].number(rows - 1);
        batches.push_back(std::move(read.value()));
    }
    Changes changes;
    changes.rows = joinedBatches(batches);
    // A table whose columns changed meanwhile is read again whole.
    const auto sameColumns = [&] {
        if (changes.rows.size() != copy.size())
            return false;
        for (std::size_t c = 0; c < copy.size(); ++c) {
            if (changes.rows[c].name() != copy[c].name() || changes.rows[c].kind() != copy[c].kind())
                return false;
        }
        return true;
    };
    if (!sameColumns())
        return wholeTable();

    const std::size_t key = *m_orderedColumn;
    QHash<qint64, std::size_t> held;  // the copy's rows above the floor, by key
    for (std::size_t row = 0; row < copy[key].size(); ++row) {
        if (!deleted[row] && !copy[key].isNull(row) && copy[key].number(row) > floor)
            held.insert(copy[key].number(row), row);
    }
    const ColumnStore& readKeys = changes.rows[key];
    for (std::size_t at = 0; at < readKeys.size(); ++at) {
        if (readKeys.isNull(at))
            continue;
        const qint64 number = readKeys.number(at);
        m_highestRead = std::max(m_highestRead.value_or(number), number);
        const auto found = held.constFind(number);
        if (found == held.constEnd()) {
            changes.added.push_back(at);
            continue;
        }
        const std::size_t row = found.value();
        held.erase(found);
        for (std::size_t c = 0; c < copy.size(); ++c) {
            if (!(copy[c].value(row) == changes.rows[c].value(at))) {
                changes.changed.emplace_back(row, at);
                break;
            }
        }
    }
    for (const std::size_t row : held)
        changes.gone.push_back(row);
    std::sort(changes.gone.begin(), changes.gone.end());
    return changes;
}

// Read as the copy was, on connections of the reader's own.
Result<SnapshotCatchUp::Changes> SnapshotCatchUp::wholeTable() const
{
    TableReader reader(m_connection);
    Result<TableReader::Plan> plan = reader.plan(m_table, m_extraColumns, m_kindOf);
    if (!plan.ok())
        return plan.error();
    Result<TableReader::Stores> all = TableReader::read(plan.value());
    if (!all.ok())
        return all.error();
    Changes changes;
    // The lists of added, changed and gone rows stay empty here. The ordered column and highest
    // key are not renewed either; they describe the new rows only after another takeRead().
    changes.wholeTable = true;
    changes.rows = std::move(all.value());
    return changes;
}
