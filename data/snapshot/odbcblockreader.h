#pragma once

#include "columnstore.h"
#include "dataerror.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class Connection;
class QSqlDatabase;
class QSqlQuery;

// Reads the rows of a select statement straight through the ODBC statement
// handle behind Qt Sql, a block of rows per fetch into typed column arrays,
// into column stores in the order the engine returns them. The one block
// reader of the data layer: record sets load their snapshots with it, the
// performance figures sum their amounts with it.
// - Each column is bound with the C type its kind needs (whole numbers as
//   64-bit integers, dates as dates, amounts as text read exactly to their
//   four decimals, texts as text), whatever type the driver would guess.
//   Where a column may hold a value of any type (the dialect's
//   columnsHoldAnyValue), whole numbers and dates are bound as text too and
//   read by their kind here, so that the driver converts nothing.
// - A whole table is read on connections of its own that stream rows (the
//   dialect's streaming options), in several row ranges at once when the
//   engine gives the table's range cheaply; the ranges together are the
//   rows of the whole table in the engine's order.
// Each value ends as the same value the row-by-row reading through QSqlQuery
// and ValueConversion::fromDriver gives, Nulls included.
class OdbcBlockReader {
public:
    using Stores = std::vector<ColumnStore>;
    // The kind of a result column, from its name and the kind the driver's
    // type for it suggests.
    using KindOf = std::function<ColumnKind(const QString& name, ColumnKind driverKind)>;
    // Sets up and executes the statement on a fresh forward-only query.
    using Execute = std::function<Outcome(QSqlQuery& query)>;
    // Runs after each block with the rows read since the stores were last
    // emptied; it may keep them or empty the stores. After a failure in a
    // block it runs once more with the rows before the failing one.
    using BlockDone = std::function<Outcome(Stores& stores)>;

    struct Options {
        KindOf kindOf;
        bool utf8 = true;         // texts handed over as UTF-8, otherwise as UTF-16
        int blockRows = 1024;     // rows per fetch, at most
        // A value that does not read as its column's kind is kept as the
        // engine's text (FieldValue::unreadable) instead of ending the read.
        bool keepUnreadable = false;
        bool numbersAndDatesAsText = false;  // see the class comment
        const std::atomic<bool>* stop = nullptr;  // set from another thread: stop at the next block
        std::function<void()> betweenBlocks;      // runs on the reading thread after each block
    };

    // How a whole table is read: made on the connection's own thread, read
    // on any thread (readTable), the connection left alone meanwhile.
    struct TablePlan {
        QString connectionName;  // the connection the streaming ones are cloned from
        QString streamingOptions;
        std::vector<QString> statements;  // the ranges, first to last
        QString wholeStatement;           // the whole table in one statement
        QString changeCounterStatement;   // the dialect's; empty: ranges are not checked
        Options options;
        std::function<void(std::size_t range)> beforeRange;  // runs on a range's thread before it starts
    };

    explicit OdbcBlockReader(Connection& connection);

    // At most this many ranges read at once (1 reads in one stream).
    void setMaxStreams(int streams) { m_maxStreams = streams < 1 ? 1 : streams; }
    // Row positions (rowids, pages) per range at least; 0 takes the dialect's.
    void setRowPositionsPerStream(qint64 positions) { m_positionsPerStream = positions; }
    // Rows per block fetch, at most.
    void setBlockRows(int rows) { m_blockRows = rows < 1 ? 1 : rows; }

    // Every row of a statement, in one stream on the connection; a value
    // that does not read as its column's kind is kept as the engine's text
    // (FieldValue::unreadable), and so in the plans of whole tables.
    Result<Stores> read(const QString& statement, const KindOf& kindOf = {});
    // The same for a statement that execute prepares, binds and executes.
    Result<Stores> read(const Execute& execute, const KindOf& kindOf = {});

    // "SELECT *<extraColumns> FROM <table>" split into ranges; the table's
    // name as the caller's statement writes it.
    Result<TablePlan> planTable(const QString& table, const QString& extraColumns, const KindOf& kindOf = {});
    // Reads the ranges at once, each on a streaming connection and a thread
    // of its own. firstRows runs at most once, on the calling thread, with
    // the first rows of the first range as soon as more follow them; a table
    // read in one block never gives them. The rows are the table as of one
    // moment: when another connection committed while the ranges were read,
    // they are read again in one statement.
    static Result<Stores> readTable(const TablePlan& plan,
                                    const std::function<void(const Stores&)>& firstRows = {});

    // The rows of one statement that execute sets up on the database, block
    // by block. A text longer than its buffer makes the read start again
    // with a wider one: restarted runs first, to forget the rows given so far.
    static Outcome stream(QSqlDatabase& database, const Execute& execute, const Options& options,
                          const BlockDone& blockDone, const std::function<void()>& restarted = {});

    // How many streams the last plan holds.
    int streamsUsed() const { return m_streamsUsed; }

private:
    Connection& m_connection;
    int m_maxStreams;
    int m_blockRows = 1024;
    qint64 m_positionsPerStream = 0;
    int m_streamsUsed = 0;
};
