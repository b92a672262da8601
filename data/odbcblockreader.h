#pragma once

#include "columnstore.h"
#include "dataerror.h"

#include <QString>

#include <functional>
#include <vector>

class Connection;

// Reads every row of a select statement straight through the ODBC statement
// handle behind Qt Sql, a block of rows per fetch into typed column arrays,
// and keeps them in column stores in the order the engine returns them.
// - Each column is bound with the C type its kind needs (whole numbers as
//   64-bit integers, dates as dates, amounts as text read exactly to their
//   four decimals, texts as text), whatever type the driver would guess.
// - "select * from <table>" is read on connections of its own that stream
//   rows (the dialect's streaming options), in several row ranges at once
//   when the engine gives the table's range cheaply; the ranges together are
//   the rows of the whole table in the engine's order. Any other statement is
//   read on the given connection in one stream.
// Each value ends as the same value the row-by-row reading through QSqlQuery
// and ValueConversion::fromDriver gives, Nulls included.
class OdbcBlockReader {
public:
    // The kind of a result column, from its name and the kind the driver's
    // type for it suggests.
    using KindOf = std::function<ColumnKind(const QString& name, ColumnKind driverKind)>;

    explicit OdbcBlockReader(Connection& connection);

    // At most this many ranges read at once (1 reads in one stream).
    void setMaxStreams(int streams) { m_maxStreams = streams < 1 ? 1 : streams; }
    // Row positions (rowids, pages) per range at least; 0 takes the dialect's.
    void setRowPositionsPerStream(qint64 positions) { m_positionsPerStream = positions; }
    // Rows per block fetch, at most.
    void setBlockRows(int rows) { m_blockRows = rows < 1 ? 1 : rows; }

    Result<std::vector<ColumnStore>> read(const QString& statement, const KindOf& kindOf = {});

    // How many streams the last read used.
    int streamsUsed() const { return m_streamsUsed; }

private:
    Connection& m_connection;
    int m_maxStreams;
    int m_blockRows = 1024;
    qint64 m_positionsPerStream = 0;
    int m_streamsUsed = 0;
};
