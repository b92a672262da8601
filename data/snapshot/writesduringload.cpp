/*
 * Keeps one entry per row written while a table is being read, then finds those rows in the
 * finished read. Each entry gathers every identity its row has had and its latest values, or none
 * once deleted. Calls to stored() and deleted() must come in the order of the writes, since a
 * later one overwrites what an earlier one left. findIn() changes nothing; it pairs each entry
 * with a row index for its caller to apply.
 */
#include "writesduringload.h"

#include <algorithm>

WritesDuringLoad::WritesDuringLoad(std::vector<int> identityColumns) : m_identityColumns(std::move(identityColumns))
{
}

WritesDuringLoad::Identity WritesDuringLoad::identityOf(const RowWriter::Row& row) const
{
    Identity identity;
    for (int column : m_identityColumns)
        identity.push_back(row[std::size_t(column)]);
    return identity;
}

// A row written again is one write: its last values count.
WritesDuringLoad::Write& WritesDuringLoad::writeOf(const Identity& identity)
{
    for (Write& write : m_writes) {
        if (std::find(write.identities.begin(), write.identities.end(), identity) != write.identities.end())
            return write;
    }
    // Without stored values the new entry reads as a deletion until stored() fills it in.
    m_writes.push_back(Write{{identity}, {}});
    return m_writes.back();
}

void WritesDuringLoad::stored(const RowWriter::Row& before, const RowWriter::Row& after)
{
    const Identity now = identityOf(after);
    // Looking up by the old identity keeps a rekeyed row in one entry: 5 changed to 7, then 7 to
    // 9, leaves identities 5, 7 and 9.
    Write& write = writeOf(before.empty() ? now : identityOf(before));
    if (std::find(write.identities.begin(), write.identities.end(), now) == write.identities.end())
        write.identities.push_back(now);
    write.stored = after;
}

void WritesDuringLoad::deleted(const RowWriter::Row& row)
{
    // The entry stays, so that findIn() still reports the row if the read holds it.
    writeOf(identityOf(row)).stored.reset();
}

bool WritesDuringLoad::matches(const std::vector<ColumnStore>& columns, std::size_t row, const Identity& identity) const
{
    for (std::size_t i = 0; i < m_identityColumns.size(); ++i) {
        const ColumnStore& store = columns[std::size_t(m_identityColumns[i])];
        const FieldValue& wanted = identity[i];
        // The cheap number test rejects most rows; the full value comparison still decides when
        // the numbers agree.
        if (wanted.kind() == ColumnKind::Integer && !wanted.isNull() && !wanted.isUnreadable()
            && store.kind() == ColumnKind::Integer) {
            // The usual identity, a whole number: compared without making a value of every row.
            if (store.isNull(row) || store.number(row) != wanted.integerValue() || store.value(row) != wanted)
                return false;
        } else if (store.value(row) != wanted) {
            return false;
        }
    }
    return true;
}

// One pass over the read, from its end, where the rows stored meanwhile are.
std::vector<WritesDuringLoad::Found> WritesDuringLoad::findIn(const std::vector<ColumnStore>& columns) const
{
    std::vector<Found> found;
    for (const Write& write : m_writes)
        found.push_back(Found{std::nullopt, write.stored});
    const std::size_t rows = columns.empty() ? 0 : columns.front().size();
    std::size_t missing = m_writes.size();
    // Testing before decrementing lets the unsigned index reach row 0 without wrapping.
    for (std::size_t row = rows; row-- > 0 && missing > 0;) {
        for (std::size_t i = 0; i < m_writes.size(); ++i) {
            if (found[i].row)
                continue;
            const auto& identities = m_writes[i].identities;
            if (std::any_of(identities.begin(), identities.end(),
                            [&](const Identity& identity) { return matches(columns, row, identity); })) {
                found[i].row = row;
                --missing;
            }
        }
    }
    return found;
}
