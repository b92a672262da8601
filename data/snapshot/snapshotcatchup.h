#pragma once

#include "columnstore.h"
#include "dataerror.h"
#include "odbcblockreader.h"
#include "tableshape.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class Connection;

// What a record set's copy of a whole table lacks of what other connections
// stored since it was read, found cheaply:
// - whether anyone committed anything at all since the last look, from the
//   engine's change mark (one small statement; nothing more when nobody did);
// - when the rows are found by a whole-number key or the engine's row
//   identity, the rows above the highest one read, from the key's index;
//   the newest rows read (the last NewestRows keys) are read again with them,
//   so that a row another counter changed or deleted among them shows as it
//   is, and a key handed out before a higher one but committed after it is
//   not missed;
// - otherwise (a row version, a key of text or of several columns, the
//   values of every column) the whole table again.
class SnapshotCatchUp {
public:
    // Keys given out to transactions that commit after later ones: as many
    // as counters store at the same moment, at most.
    static constexpr qint64 NewestRows = 64;
    // The rows above the highest key read are read in batches of this many.
    static constexpr qint64 RowsPerBatch = 1000;

    struct Changes {
        bool wholeTable = false;                                   // rows: the whole table, in place of the copy
        OdbcBlockReader::Stores rows;                              // rows read: new, changed, or the whole table
        std::vector<std::size_t> added;                            // rows to append, by their place in rows
        std::vector<std::pair<std::size_t, std::size_t>> changed;  // the copy's row, its place in rows
        std::vector<std::size_t> gone;                             // the copy's rows no longer stored
    };

    // The copy of table (as its statement writes it), read by
    // "SELECT *<extraColumns> FROM <table>" with these kinds, its rows found
    // by identity.
    SnapshotCatchUp(Connection& connection, QString table, QString extraColumns, OdbcBlockReader::KindOf kindOf,
                    const RowIdentity& identity);

    // Just before the copy is read: the change mark the next look compares.
    void markBeforeRead();
    // The copy as read, before the set stores rows of its own: where its
    // whole-number key or row identity stands, if it has one, and the
    // highest one read.
    void takeRead(const std::vector<ColumnStore>& copy);
    // What changed since the last look; nothing when nobody committed.
    Result<std::optional<Changes>> look(const std::vector<ColumnStore>& copy, const std::vector<bool>& deleted);

private:
    Result<QString> changeMark() const;
    Result<Changes> newestAndNewRows(const std::vector<ColumnStore>& copy, const std::vector<bool>& deleted);
    Result<Changes> wholeTable() const;

    Connection& m_connection;
    QString m_table;
    QString m_extraColumns;
    OdbcBlockReader::KindOf m_kindOf;
    RowIdentity m_identity;
    std::optional<std::size_t> m_orderedColumn;  // of the rows read
    std::optional<QString> m_mark;          // none: unknown, so the next look reads
    std::optional<qint64> m_highestRead;    // of the rows read from the table, not those stored here
};
