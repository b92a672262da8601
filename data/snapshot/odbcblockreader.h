#pragma once

#include "columnstore.h"
#include "dataerror.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class Connection;
class QSqlDatabase;
class QSqlQuery;

// Reads the rows of one select statement straight through the ODBC
// statement handle behind Qt Sql, a block of rows per fetch into typed
// column arrays, into column stores in the order the engine returns them.
// The data layer's one statement stream: the table reader reads a table's
// ranges with it, the performance figures sum their amounts with it.
// - Each column is bound with the C type its kind needs (whole numbers as
//   64-bit integers, dates as dates, amounts as text read exactly to their
//   four decimals, texts as text), whatever type the driver would guess.
//   Where a column may hold a value of any type (the dialect's
//   columnsHoldAnyValue), whole numbers and dates are bound as text too and
//   read by their kind here, so that the driver converts nothing.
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
        // A pause on the reading thread after each block: lets tests act
        // while rows are read.
        std::chrono::milliseconds pauseAfterBlock{0};
    };

    // What a read of every row hands on before it ends: its first block, as
    // soon as a second one follows (a result of one block is read whole
    // before anything is shown), or with atEnd its rows once it is done.
    struct FirstRows {
        std::function<void(const Stores&)> notice;
        bool atEnd = false;
    };

    explicit OdbcBlockReader(Connection& connection);

    // Rows per block fetch, at most.
    void setBlockRows(int rows) { m_blockRows = rows < 1 ? 1 : rows; }

    // Every row of a statement, in one stream on the connection; a value
    // that does not read as its column's kind is kept as the engine's text
    // (FieldValue::unreadable), as in the table reader's plans.
    Result<Stores> read(const QString& statement, const KindOf& kindOf = {});
    // The same for a statement that execute prepares, binds and executes.
    Result<Stores> read(const Execute& execute, const KindOf& kindOf = {});

    // The rows of one statement that execute sets up on the database, block
    // by block. A text longer than its buffer makes the read start again
    // with a wider one: restarted runs first, to forget the rows given so far.
    static Outcome stream(QSqlDatabase& database, const Execute& execute, const Options& options,
                          const BlockDone& blockDone, const std::function<void()>& restarted = {});

    // Every row of one statement, every block kept.
    static Result<Stores> readAll(QSqlDatabase& database, const Execute& execute, const Options& options,
                                  const FirstRows& firstRows);
    static Result<Stores> readAll(QSqlDatabase& database, const Execute& execute, const Options& options)
    {
        return readAll(database, execute, options, FirstRows());
    }

private:
    Connection& m_connection;
    int m_blockRows = 1024;
};
