#pragma once

#include "dataerror.h"

#include <QByteArrayView>

#include <memory>
#include <optional>

class QSqlQuery;

// A read-only, forward-only cursor that takes over an executed select on a
// QODBC connection and fetches its rows in blocks straight from the ODBC
// statement, every column bound as text. QSqlQuery fetches one row per call
// and each cell on its own, which for a sum over a million rows costs many
// times the engine's own work; here one call brings a whole block.
//
// The query must be forward-only, executed and not yet stepped; it must
// outlive the cursor, and must not be stepped while the cursor lives.
class OdbcBlockCursor {
public:
    static constexpr int BlockRows = 2048;
    // The longest cell text kept, terminator included; a longer value is
    // reported as too long rather than cut.
    static constexpr int CellBytes = 64;

    enum class Cell { Value, Null, TooLong };

    explicit OdbcBlockCursor(QSqlQuery& query);
    ~OdbcBlockCursor();
    OdbcBlockCursor(const OdbcBlockCursor&) = delete;
    OdbcBlockCursor& operator=(const OdbcBlockCursor&) = delete;

    // Binds the statement's columns; call once before the first fetch.
    Outcome open();

    // Fetches the next block; its number of rows, 0 after the last row.
    Result<int> fetch();

    Cell cell(int row, int column) const;
    // The cell's text; valid until the next fetch.
    QByteArrayView text(int row, int column) const;

private:
    class Binding;
    std::unique_ptr<Binding> m_binding;
};
