#pragma once

#include "odbcblockreader.h"
#include "partsreader.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Connection;

// Reads a whole table through the statement stream (OdbcBlockReader) on
// connections of its own that stream rows (the dialect's streaming
// options), in several row ranges at once when the engine gives the table's
// range cheaply; the ranges together are the rows of the whole table in the
// engine's order. The plan is made on the connection's own thread; the
// table is read on any thread, the connection left alone meanwhile.
class TableReader {
public:
    using Stores = OdbcBlockReader::Stores;

    // How one table is read.
    struct Plan {
        PartsReader::Source source;       // the connection the streaming ones are cloned from
        std::vector<QString> statements;  // the ranges, first to last
        QString wholeStatement;           // the whole table in one statement
        // The table's last row alone, over ever longer ends of the last
        // range, the last statement over all of it; none for one range.
        std::vector<QString> lastRowStatements;
        OdbcBlockReader::Options options;
        // Each range after the first starts this much after the one before
        // it: lets tests commit between the starts of two ranges.
        std::chrono::milliseconds rangeStagger{0};
    };

    explicit TableReader(Connection& connection);

    // At most this many ranges (1 reads in one stream). Unless told, the
    // computer's cores and never more than the dialect's most (on a server,
    // than the shop's reading connections either), as read()
    // reads every range at once; a caller that reads a few ranges at a time
    // may ask for more.
    void setMaxStreams(int streams) { m_maxStreams = streams < 1 ? 1 : streams; }
    // Row positions (rowids, pages) per range at least; 0 takes the dialect's.
    void setRowPositionsPerStream(qint64 positions) { m_positionsPerStream = positions; }
    // Rows per block fetch, at most.
    void setBlockRows(int rows) { m_blockRows = rows < 1 ? 1 : rows; }

    // Every column of a table as a select list with its numbers read
    // exactly (TableShapes::exactSelectList; "*" when the table cannot be
    // described), and the kinds of its columns as the table declares them,
    // whatever the driver makes of the expressions.
    struct ExactColumns {
        QString list;
        OdbcBlockReader::KindOf kindOf;
    };
    static ExactColumns exactColumns(Connection& connection, const QString& table, const OdbcBlockReader::KindOf& kindOf);

    // "SELECT <every column><extraColumns> FROM <table>" split into ranges;
    // the table's name as the caller's statement writes it.
    Result<Plan> plan(const QString& table, const QString& extraColumns, const OdbcBlockReader::KindOf& kindOf = {});
    // How many ranges the last plan holds.
    int streamsUsed() const { return m_streamsUsed; }

    // The one read of a table: the plan's ranges at once, each on a
    // streaming connection and a thread of its own (on fewer, one at
    // least, when the server refuses some). firstRows runs at most once,
    // with the first rows of the first range as soon as more follow them,
    // on the calling thread (on another when the server refused the calling
    // thread's connection); a table read in one block never gives them.
    // The rows are the table as of one moment: the ranges share one
    // snapshot where the engine can, and otherwise, when another connection
    // committed while they were read (or nothing tells), they are read
    // again in one statement; readAgain, when given, says whether they were.
    static Result<Stores> read(const Plan& plan, const std::function<void(const Stores&)>& firstRows = {},
                               bool* readAgain = nullptr);

private:
    int mostRanges() const;

    Connection& m_connection;
    std::optional<int> m_maxStreams;
    int m_blockRows = 1024;
    qint64 m_positionsPerStream = 0;
    int m_streamsUsed = 0;
};
