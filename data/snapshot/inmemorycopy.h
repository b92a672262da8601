#pragma once

#include "backgroundload.h"
#include "columnstore.h"
#include "dataerror.h"
#include "odbcblockreader.h"
#include "rowwriter.h"
#include "snapshotcatchup.h"
#include "tableshape.h"
#include "writesduringload.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;
struct TableSpec;

// A record set's copy of its rows in memory, with its cursor, its filter
// and the writes not yet stored: what RecordSet works on. The rows of a
// writable set reach the database through its row writer; a whole table is
// read behind its first block by a background load.
class InMemoryCopy {
public:
    Connection* connection = nullptr;
    const TableSpec* table = nullptr;  // the shop's table read whole; null for other statements
    QString readOnlyReason = QStringLiteral("This record set cannot be changed.");
    QString tableName;
    TableShape shape;
    std::optional<RowWriter> writer;   // none: the set cannot write
    std::vector<ColumnStore> columns;  // the statement's, then the row identity the shape adds
    int shownColumns = 0;
    QHash<QString, int> columnByName;  // lower-case names of the shown columns

    std::vector<bool> deleted;            // by stored row
    std::vector<quint32> visible;         // stored rows through the filter, ascending
    qint64 position = 0;                  // -1 before the first, visible.size() after the last
    bool currentDeleted = false;          // the row under the cursor was just deleted
    bool currentGone = false;             // the row shown was not in the table when its reading ended
    bool pendingNew = false;              // a begun, unstored new row is current
    RowWriter::Edits pendingEdits;        // column, written value
    RowWriter::WithNewRow withNewRow;     // written with the begun row at the next update

    // While rows beyond the first block are still read, the set holds the
    // first block, and after it, in the order the whole read will give them,
    // the table's last row once read on its own (borrowedLast) and the rows
    // the set stored meanwhile. A filter, a count and a move across the rows
    // not yet in wait for the rest (complete()); writes do not, and are
    // applied again to the whole read once it is in (writesDuringLoad).
    std::unique_ptr<BackgroundLoad> loading;
    std::size_t firstBlockRows = 0;
    std::optional<std::size_t> borrowedLast;
    std::vector<QString> lastRowStatements;  // TableReader::Plan's, read with its kinds
    OdbcBlockReader::KindOf lastRowKindOf;
    std::optional<WritesDuringLoad> writesDuringLoad;
    std::optional<DataError> loadFailure;
    std::function<void(bool)> waitNotice;
    // A writable copy of a whole table learns what other counters stored.
    std::optional<SnapshotCatchUp> followUp;
    std::chrono::milliseconds pauseAfterBlock{0};
    std::chrono::milliseconds rangeStagger{0};

    bool writable() const { return writer.has_value(); }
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
        withNewRow = {};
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

    bool readsAddedRowId() const { return table && shape.identity.addsColumn(); }
    void learnShape();
    void makeWriter();

    OdbcBlockReader::KindOf kindOf() const;
    Outcome load(const QString& statement, bool wholeTable);
    void adopt(OdbcBlockReader::Stores stores, int addedColumns);
    Outcome complete();
    void takeRead();
    // Takes in what other connections stored since the copy was read, as far
    // as the engine tells it cheaply (SnapshotCatchUp); any row left first.
    // The rows shown are to be chosen again (selectRows).
    Outcome catchUp();
    std::vector<FieldValue> identityOf(std::size_t row) const;
    void followShownRow(const std::vector<FieldValue>& shown);
    // Whether a move from the cursor's place to another needs rows not yet read.
    bool moveNeedsWholeRead(qint64 to) const;
    // The table's last row, read on its own while the rest is still read,
    // becomes current; false when it cannot be had so (the rest is needed).
    Result<bool> borrowLastRow();
    void appendRow(const RowWriter::Row& row);
    RowWriter::Row storedRow(std::size_t row) const;
    void replaceRow(std::size_t row, const RowWriter::Row& values);

    Outcome insertNew(const RowWriter::WithNewRow& withNew);
    Outcome updateExisting();
    Outcome deleteRow(std::size_t row);

private:
    qint64 firstBlockVisible() const;
    void applyWritesDuringLoad();
    WritesDuringLoad& journalDuringLoad();
    struct DeletedShown {
        std::vector<FieldValue> identity;
        RowWriter::Row values;
        std::size_t formerRow = 0;
        bool inFirstBlock = false;
        std::optional<std::vector<FieldValue>> preceding;
    };
    void keepDeletedShownRow(const DeletedShown& shown);
};
