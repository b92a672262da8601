#pragma once

#include "columnstore.h"
#include "rowwriter.h"

#include <optional>
#include <vector>

// The rows a record set stored, changed or deleted while the rest of its
// table was still being read, each as it last wrote it. The whole read,
// once in, may have been read before or after any of these writes, so each
// is applied to it again: a row found (by its identity before or after the
// write) takes the values stored or is deleted, and a stored row the read
// lacks is appended.
class WritesDuringLoad {
public:
    struct Found {
        std::optional<std::size_t> row;  // in the whole read; none: it lacks the row
        std::optional<RowWriter::Row> stored;  // none: deleted
    };

    explicit WritesDuringLoad(std::vector<int> identityColumns);

    // A row stored, new (before: empty) or changed from before.
    void stored(const RowWriter::Row& before, const RowWriter::Row& after);
    void deleted(const RowWriter::Row& row);
    bool empty() const { return m_writes.empty(); }

    // Where each written row stands in the whole read, in the order written.
    std::vector<Found> findIn(const std::vector<ColumnStore>& columns) const;

private:
    using Identity = std::vector<FieldValue>;
    struct Write {
        std::vector<Identity> identities;  // the row's before and after the writes
        std::optional<RowWriter::Row> stored;
    };

    Identity identityOf(const RowWriter::Row& row) const;
    Write& writeOf(const Identity& identity);
    bool matches(const std::vector<ColumnStore>& columns, std::size_t row, const Identity& identity) const;

    std::vector<int> m_identityColumns;
    std::vector<Write> m_writes;
};
