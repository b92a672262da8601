/*
 * Binds caller-owned text buffers directly to the ODBC statement behind an executed QSqlQuery, so
 * one driver call fills many rows. The constructor only looks up the handle, open() negotiates the
 * block size and binds the columns, and each fetch() overwrites the same buffers. cell() and
 * text() then read that block without calling the driver. The driver keeps raw pointers into the
 * Binding object, which therefore stays at one heap address and detaches them when destroyed.
 */
#include "odbcblockcursor.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace {
// Reads only the first diagnostic record, which must happen before another ODBC call on the
// statement replaces it. The phrase completes a sentence when the driver gives no text, so "fetch
// rows" becomes "The database failed to fetch rows."
DataError diagnostics(SQLHANDLE statement, const char* what)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN got = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message,
                                        SQLSMALLINT(sizeof message), &length);
    if (!SQL_SUCCEEDED(got))
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The database failed to %1.").arg(QLatin1String(what))};
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(message)).trimmed();
    return DataError{native != 0 ? qint64(native) : ErrorNumber::DatabaseFailure,
                     text.isEmpty() ? QStringLiteral("The database failed to %1.").arg(QLatin1String(what)) : text};
}

// The statement handle of a query that QODBC executed.
SQLHANDLE statementOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    if (!result)
        return SQL_NULL_HANDLE;
    const QVariant handle = result->handle();
    // QODBC hands the statement out as a QVariant of SQLHANDLE, a void*.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return SQL_NULL_HANDLE;
    // The variant stores the handle itself, so its data pointer is dereferenced once; the exact
    // type check above makes this cast valid.
    return *static_cast<const SQLHANDLE*>(handle.constData());
}
}  // namespace

class OdbcBlockCursor::Binding {
public:
    struct Column {
        std::vector<char> data;
        // Per row, the value's length in bytes without its terminator, or a negative marker such
        // as SQL_NULL_DATA.
        std::vector<SQLLEN> indicators;
    };

    SQLHANDLE statement = SQL_NULL_HANDLE;
    std::vector<Column> columns;
    std::vector<SQLUSMALLINT> rowStatus;
    SQLULEN fetched = 0;
    bool bound = false;
    bool finished = false;

    // The destructor body runs before the vectors are destroyed, so the driver lets go of them
    // while they still exist.
    ~Binding() { unbind(); }

    // Leaves the statement as QODBC expects it: one row at a time, nothing
    // bound, nothing pointing into buffers about to go.
    void unbind()
    {
        if (!bound)
            return;
        SQLFreeStmt(statement, SQL_UNBIND);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        bound = false;
    }
};

OdbcBlockCursor::OdbcBlockCursor(QSqlQuery& query) : m_binding(std::make_unique<Binding>())
{
    m_binding->statement = statementOf(query);
}

OdbcBlockCursor::~OdbcBlockCursor() = default;

Outcome OdbcBlockCursor::open()
{
    Binding& b = *m_binding;
    if (b.statement == SQL_NULL_HANDLE)
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The query is not an executed ODBC statement.")};
    SQLSMALLINT columnCount = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(b.statement, &columnCount)))
        return diagnostics(b.statement, "describe its result");

    SQLULEN rows = BlockRows;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(b.statement, SQL_ATTR_ROW_BIND_TYPE,
                                      reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(b.statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0)))
        return diagnostics(b.statement, "fetch rows in blocks");
    // Set before any buffer is bound, so a later failure in open() is still undone by the
    // destructor.
    b.bound = true;
    // A driver may take fewer rows a block than asked (and say so).
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(b.statement, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr)) || rows < 1
        || rows > SQLULEN(BlockRows))
        rows = 1;

    // Sized from the count read back, as are the cell buffers, and never resized once the driver
    // has their addresses.
    b.rowStatus.assign(rows, SQL_ROW_NOROW);
    SQLSetStmtAttr(b.statement, SQL_ATTR_ROW_STATUS_PTR, b.rowStatus.data(), 0);
    SQLSetStmtAttr(b.statement, SQL_ATTR_ROWS_FETCHED_PTR, &b.fetched, 0);
    b.columns.resize(std::size_t(columnCount));
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        Binding::Column& column = b.columns[std::size_t(i)];
        column.data.assign(rows * CellBytes, '\0');
        column.indicators.assign(rows, 0);
        if (!SQL_SUCCEEDED(SQLBindCol(b.statement, SQLUSMALLINT(i + 1), SQL_C_CHAR, column.data.data(), CellBytes,
                                      column.indicators.data())))
            return diagnostics(b.statement, "bind a column");
    }
    return {};
}

Result<int> OdbcBlockCursor::fetch()
{
    Binding& b = *m_binding;
    if (!b.bound)
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The cursor is not open.")};
    if (b.finished)
        return 0;
    // Cleared so that a count from the previous block cannot be taken for this one.
    b.fetched = 0;
    const SQLRETURN got = SQLFetchScroll(b.statement, SQL_FETCH_NEXT, 0);
    if (got == SQL_NO_DATA) {
        b.finished = true;
        return 0;
    }
    if (!SQL_SUCCEEDED(got))
        return diagnostics(b.statement, "fetch rows");
    // A block can succeed as a whole while single rows fail, so each fetched row's status is
    // checked before the block is handed out.
    for (SQLULEN row = 0; row < b.fetched; ++row) {
        if (b.rowStatus[row] == SQL_ROW_ERROR)
            return diagnostics(b.statement, "fetch a row");
    }
    return int(b.fetched);
}

OdbcBlockCursor::Cell OdbcBlockCursor::cell(int row, int column) const
{
    const SQLLEN indicator = m_binding->columns[std::size_t(column)].indicators[std::size_t(row)];
    if (indicator == SQL_NULL_DATA)
        return Cell::Null;
    // The terminator needs one of the 64 bytes: a length of 63 fits, 64 does not.
    if (indicator == SQL_NO_TOTAL || indicator >= CellBytes)
        return Cell::TooLong;
    return Cell::Value;
}

QByteArrayView OdbcBlockCursor::text(int row, int column) const
{
    const Binding::Column& bound = m_binding->columns[std::size_t(column)];
    const SQLLEN indicator = bound.indicators[std::size_t(row)];
    // Null and too-long cells give an empty view, so callers must ask cell() to tell them from an
    // empty text.
    const qsizetype length = indicator >= 0 && indicator < CellBytes ? qsizetype(indicator) : 0;
    // Cells lie at fixed distances; row 3 starts at byte 192.
    return QByteArrayView(bound.data.data() + std::size_t(row) * CellBytes, length);
}
