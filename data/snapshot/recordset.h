#pragma once

#include "dataerror.h"
#include "fieldvalue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

class Connection;
class InMemoryCopy;
class QObject;

// A snapshot of a select statement's rows, copied into memory, with a
// cursor that may also stand before the first row (BOF) or after the last
// (EOF). It stays as read, but a filter and its removal over a whole table
// of the shop's first take in what other counters stored since, as far as
// the engine tells it cheaply (SnapshotCatchUp): their new rows always.
// Writes go to the database at once, one transaction each, through the
// table's row writer (RowWriter):
// - field writes collect on the current row until update();
// - update() stores a begun new row (read back as the database stored it,
//   its key included) or the changed columns of an existing one;
// - an existing row is found again as the table allows (TableShapes): by
//   its key, by the engine's row identity, or by the values of every column
//   the program knows; a store or delete that would touch no row or more
//   than one touches none and fails, and so does a store over a column that
//   another user changed since it was read, or a delete of a row another
//   user changed in any column;
// - a begun new row or a pending edit is discarded by any move, a filter or
//   close(): nothing half-written is ever stored implicitly.
// Record sets over statements other than "select * from <table>" of one of
// the shop's tables are read-only.
class RecordSet {
public:
    using Bookmark = qint64;

    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Reads every row of the statement; the cursor stands on the first row,
    // or BOF and EOF both hold when there is none. Over a whole table it
    // returns once the first block of rows is in, and the rest are read on
    // threads of their own. MoveLast reads the table's last row on its own
    // meanwhile, where the engine gives it cheaply; AddNew, Update and
    // Delete are served at once and are applied again to the rows once they
    // are in. Every operation that needs the rest (RecordCount, a move
    // between the first rows and the last, a Bookmark beyond the first rows,
    // Filter) waits for them and then acts on all rows.
    Outcome open(const QString& statement, Connection& connection);
    // Stops a read still running.
    void close();
    bool isOpen() const;

    // Whether rows are still being read behind the ones in.
    bool loading() const;
    // Waits until every row is in; the read's failure if it failed.
    Outcome waitForLoad();
    // notice runs on context's thread once every row is in or the read
    // failed; the set must be closed before context goes.
    void whenLoaded(QObject* context, std::function<void()> notice);
    // Runs with true before an operation waits for rows still being read and
    // with false once they are in.
    void setWaitNotice(std::function<void(bool waiting)> notice);
    // Slows the table reads of the opens that follow down, for tests that
    // act while rows are read: a pause after every block, and each row
    // range after the first starting rangeStagger after the one before it.
    void setReadPacing(std::chrono::milliseconds pauseAfterBlock, std::chrono::milliseconds rangeStagger = {});

    bool bof() const;
    bool eof() const;

    // MoveNext from BOF reaches the first row, from the last row EOF;
    // MovePrevious mirrors it. MoveFirst and MoveLast fail on an empty set.
    // A move from a begun row discards it: forward the cursor stands after the
    // last row, back on the last row; with no row left BOF and EOF both hold.
    Outcome moveFirst();
    Outcome moveLast();
    Outcome moveNext();
    Outcome movePrevious();

    // The number of rows visible through the filter, a begun row included
    // while it is current. Waits for rows still being read, as MoveLast does;
    // after a failed read, the rows it gave.
    qint64 recordCount();

    // The current row's place among the visible rows, from 1: 0 at BOF, one
    // past the last at EOF and on a begun row. While rows are still read it
    // holds for the first rows only.
    qint64 absolutePosition() const;

    // Works on a begun row too: its bookmark names the row it becomes once
    // stored, and setting it while the row is still begun keeps the row.
    Result<Bookmark> bookmark() const;
    Outcome setBookmark(Bookmark bookmark);

    QStringList columnNames() const;

    // The current row's value; fails at BOF, at EOF, on a deleted row and
    // for a column the set does not have.
    Result<FieldValue> field(const QString& column) const;
    // Changes the current row until update(). Takes the operator's text
    // (QString), a number (integer or double) or an Amount; the value is
    // converted to the column's kind at update().
    Outcome setField(const QString& column, const QVariant& value);

    // Begins a new empty row after the last one; it becomes current.
    Outcome addNew();
    // Stores the current row, new or changed. A value that does not convert
    // to its column's kind is refused and nothing is stored.
    Outcome update();
    // A new row's value by column name, as the database stored it.
    using StoredField = std::function<Result<FieldValue>(const QString& column)>;
    // What the next update() of the begun row writes with it, in the same
    // transaction on the set's connection, once the row is stored and its
    // key known: both are stored or neither. The texts finish the notice of
    // a lost commit answer (RowWriter::WithNewRow). It is used by that
    // update() alone, whatever comes of it, and a move discards it with the
    // row; over an existing row it is not written.
    Outcome writeWithNewRow(std::function<Outcome(const StoredField& field)> write, QString foundStored,
                            QString foundNotStored);
    // Removes the current row from the database and the set. The cursor keeps
    // its place (BOF and EOF false) until the next move.
    Outcome deleteCurrent();
    // What the last Update or Delete that succeeded has to say beside it:
    // the database's answer to its commit was lost, and asked again it had
    // stored it (RowWriter). Empty otherwise.
    const QString& writeNotice() const { return m_writeNotice; }

    // Only rows matching the filter text stay visible, the cursor on the first
    // of them (BOF and EOF both hold when none matches), once the snapshot
    // has taken in what other counters stored. An unreadable text is refused
    // with ErrorNumber::BadFilter and the previous filter stays; when the
    // snapshot cannot take in the others' rows (the server cannot be
    // reached) nothing is searched, the failure returned and the previous
    // filter stays.
    Outcome setFilter(const QString& filterText);
    // All rows visible again, the cursor on the first; other counters' new
    // ones included, unless taking them in failed, which is returned.
    Outcome clearFilter();

private:
    Outcome catchUp();
    Outcome moveToEnd(bool last);
    Outcome step(int direction);

    std::unique_ptr<InMemoryCopy> m_copy;
    std::function<void(bool)> m_waitNotice;
    QString m_writeNotice;
    std::chrono::milliseconds m_pauseAfterBlock{0};
    std::chrono::milliseconds m_rangeStagger{0};
};
