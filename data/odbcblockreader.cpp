/*
 * Turns a select's result into typed column stores by binding arrays to the ODBC statement and
 * copying them out block by block. A plain whole-table select is split into row ranges, each run
 * by a Stream on a cloned connection in its own thread; other statements use one Stream on the
 * caller's connection. A Stream restarts its statement when a text outgrows its buffer,
 * remembering the wider size. The threads share only the options, the kind callback and their own
 * result slots, and are joined before the parts are checked and appended in range order.
 */
#include "odbcblockreader.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>
#include <QThread>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

namespace {
// How a column travels from the driver: the C type it is bound with.
enum class Binding { Integer64, Date, Utf8Text, Utf16Text };

// The kind says what the store holds and the binding says what the driver delivers. Where the two
// do not match, direct is false and each cell passes through a QVariant.
struct BoundColumn {
    ColumnKind kind = ColumnKind::Text;
    Binding binding = Binding::Utf8Text;
    bool direct = true;  // straight into the store; otherwise via fromDriver
    SQLLEN width = 0;    // bytes per row in the buffer
    std::vector<char> buffer;
    // Each row's length in bytes, SQL_NULL_DATA for a Null, or SQL_NO_TOTAL when the driver cannot
    // tell the length.
    std::vector<SQLLEN> indicators;
};

bool isWholeNumber(QMetaType type)
{
    return ValueConversion::kindOfDriverType(type) == ColumnKind::Integer;
}

// Both types are fetched as SQL_DATE_STRUCT, which has year, month and day but no time of day.
bool isDateType(QMetaType type)
{
    return type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime;
}

// Must run before the next ODBC call on the handle, which would discard the diagnostics. The
// driver's message follows the given phrase after a colon; without a diagnostic record the phrase
// stands alone.
DataError odbcFailure(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    // The A form is named outright because the plain name can stand for the wide-character
    // function, which would not match these SQLCHAR buffers.
    if (SQL_SUCCEEDED(SQLGetDiagRecA(handleType, handle, 1, state, &native, message, sizeof message, &length)))
        return DataError{native != 0 ? qint64(native) : ErrorNumber::DatabaseFailure,
                         QStringLiteral("%1: %2").arg(what, QString::fromUtf8(reinterpret_cast<char*>(message)))};
    return DataError{ErrorNumber::DatabaseFailure, what};
}

// A text column's first buffer; a longer value makes the read start again
// with a wider one.
constexpr SQLLEN MaxTextCharacters = 1 << 22;

// Gives bytes, terminator included, allowing three bytes per character in UTF-8 and two 16-bit
// units in UTF-16. A length of 255 gives 766 or 1022 bytes. The clamp keeps tiny declared lengths
// usable and stops huge ones from claiming their full size for every row.
SQLLEN textWidth(Binding binding, SQLLEN characters)
{
    characters = std::clamp<SQLLEN>(characters, 16, MaxTextCharacters);
    return binding == Binding::Utf8Text ? characters * 3 + 1 : (characters * 2 + 1) * 2;
}

// The reading of one statement on one connection.
class Stream {
public:
    Stream(QSqlDatabase& database, const QString& statement, const OdbcBlockReader::KindOf& kindOf, bool utf8,
           int blockRows)
        : m_database(database), m_statement(statement), m_kindOf(kindOf), m_utf8(utf8), m_blockRows(blockRows)
    {
    }

    Result<std::vector<ColumnStore>> read()
    {
        // A text longer than its buffer widens that buffer and reads again.
        for (int attempt = 0;; ++attempt) {
            // New stores for each attempt: a truncated one has already added rows, and columns
            // before the cut one hold more of them than those after it.
            std::vector<ColumnStore> stores;
            bool truncated = false;
            if (const Outcome outcome = readOnce(stores, truncated); !outcome.ok())
                return outcome.error();
            if (!truncated || attempt > 8)
                return stores;
        }
    }

private:
    // Executes the statement afresh and reads it to the end, or until a text does not fit. Qt runs
    // the query and describes its columns, but the rows are fetched through the handle alone, so
    // query.next() must not be called here.
    Outcome readOnce(std::vector<ColumnStore>& stores, bool& truncated)
    {
        QSqlQuery query(m_database);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.exec(m_statement))
            return sqlFailure(query.lastError());
        const QVariant handle = query.result()->handle();
        // QODBC hands its SQLHSTMT over as a void pointer (SQLHANDLE).
        if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
            return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The driver gives no ODBC statement handle.")};
        const SQLHSTMT statement = *static_cast<const SQLHSTMT*>(handle.constData());

        const QSqlRecord record = query.record();
        std::vector<BoundColumn> columns(std::size_t(record.count()));
        SQLLEN rowBytes = 0;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const ColumnKind driverKind = ValueConversion::kindOfDriverType(field.metaType());
            BoundColumn& column = columns[std::size_t(i)];
            column.kind = m_kindOf ? m_kindOf(field.name(), driverKind) : driverKind;
            // Stores are created before any row is read, so an empty result still has its named
            // and typed columns.
            stores.emplace_back(field.name(), column.kind);
            const Binding text = m_utf8 ? Binding::Utf8Text : Binding::Utf16Text;
            if (isWholeNumber(field.metaType())) {
                column.binding = Binding::Integer64;
                // The driver's type decides the binding, while the callback may ask for another
                // kind; an integer column wanted as text is fetched as a number and converted
                // later.
                column.direct = column.kind == ColumnKind::Integer;
                column.width = sizeof(SQLBIGINT);
            } else if (isDateType(field.metaType())) {
                column.binding = Binding::Date;
                column.direct = column.kind == ColumnKind::Date;
                column.width = sizeof(SQL_DATE_STRUCT);
            } else {
                column.binding = text;
                // Amounts go directly from decimal text to scaled integers, with no floating-point
                // step to round them.
                column.direct = column.kind == ColumnKind::Text || column.kind == ColumnKind::Amount;
                // A width learned in an earlier attempt replaces the estimate; without a declared
                // length, 255 characters are assumed.
                const auto known = m_widths.find(i);
                column.width = known != m_widths.end() ? known->second : textWidth(text, field.length() > 0 ? field.length() : 255);
            }
            rowBytes += column.width + SQLLEN(sizeof(SQLLEN));
        }
        // Aims at about 2 MB of buffers per block. One integer column takes 16 bytes a row with
        // its indicator, so the block row limit decides; ten text columns of 1022 bytes take 10300
        // bytes a row, which gives 203 rows.
        const SQLULEN rows = SQLULEN(std::clamp<SQLLEN>((2 << 20) / std::max<SQLLEN>(rowBytes, 1), 16, m_blockRows));
        std::vector<SQLUSMALLINT> status(rows);
        SQLULEN fetched = 0;

        const auto fail = [&](const QString& what) { return odbcFailure(SQL_HANDLE_STMT, statement, what); };
        // These attributes are whole numbers passed in the pointer argument, apart from the last
        // two, which are real addresses the driver writes to on every fetch.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
            return fail(QStringLiteral("The driver cannot fetch rows in blocks"));
        // The driver keeps the addresses bound here, so neither the column list nor its buffers
        // may be resized until the statement is unbound.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            BoundColumn& column = columns[i];
            column.buffer.resize(std::size_t(column.width) * rows);
            column.indicators.resize(rows);
            const SQLSMALLINT cType = column.binding == Binding::Integer64 ? SQL_C_SBIGINT
                                      : column.binding == Binding::Date    ? SQL_C_TYPE_DATE
                                      : column.binding == Binding::Utf8Text ? SQL_C_CHAR
                                                                            : SQL_C_WCHAR;
            // ODBC counts result columns from 1, the vectors from 0.
            if (!SQL_SUCCEEDED(SQLBindCol(statement, SQLUSMALLINT(i + 1), cType, column.buffer.data(), column.width,
                                          column.indicators.data())))
                return fail(QStringLiteral("Column %1 cannot be bound").arg(stores[i].name()));
        }

        Outcome outcome;
        std::vector<char16_t> scratch;
        for (;;) {
            const SQLRETURN result = SQLFetch(statement);
            if (result == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(result)) {
                // The message is taken here because the clean-up calls below would clear the
                // statement's diagnostics.
                outcome = fail(QStringLiteral("Reading the rows failed"));
                break;
            }
            // The block is copied one whole column at a time, so the stores have equal lengths
            // only once the last column is done.
            for (std::size_t c = 0; c < columns.size() && outcome.ok(); ++c)
                outcome = store(columns[c], int(c), stores[c], fetched, status, scratch, truncated);
            if (!outcome.ok() || truncated)
                break;
        }
        // The buffers, row status and row count are locals of this method, so the driver must drop
        // their addresses before they go. The row array returns to one row before Qt finishes the
        // query.
        SQLFreeStmt(statement, SQL_UNBIND);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(1), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        query.finish();
        return outcome;
    }

    // Appends one column of the fetched block to its store. A text that does not fit is no error:
    // it records a wider buffer, sets truncated and leaves the rest of the block.
    Outcome store(const BoundColumn& column, int index, ColumnStore& target, SQLULEN fetched,
                  const std::vector<SQLUSMALLINT>& status, std::vector<char16_t>& scratch, bool& truncated)
    {
        for (SQLULEN row = 0; row < fetched; ++row) {
            if (status[row] != SQL_ROW_SUCCESS && status[row] != SQL_ROW_SUCCESS_WITH_INFO)
                continue;
            const SQLLEN indicator = column.indicators[row];
            if (indicator == SQL_NULL_DATA) {
                target.appendNull();
                continue;
            }
            const char* cell = column.buffer.data() + std::size_t(column.width) * row;
            QStringView text;
            if (column.binding == Binding::Utf8Text || column.binding == Binding::Utf16Text) {
                const SQLLEN terminator = column.binding == Binding::Utf8Text ? 1 : 2;
                // The indicator gives the full length even when the driver cut the value. A UTF-8
                // buffer of 766 bytes holds up to 765, and a UTF-16 one of 1022 holds up to 1020.
                if (indicator == SQL_NO_TOTAL || indicator > column.width - terminator) {
                    // Wider next time: what the driver says it needs, or four times as much.
                    const SQLLEN needed = indicator == SQL_NO_TOTAL ? column.width * 4 : indicator + terminator;
                    // At least doubling keeps slowly growing texts from forcing a new read each
                    // time. From 766 bytes, a text of 1000 leads to 1532, one of 5000 to 5001, and
                    // an unknown length to 3064; the cap is 16777216 bytes.
                    m_widths[index] = std::min<SQLLEN>(std::max(needed, column.width * 2), MaxTextCharacters * 4);
                    truncated = true;
                    return {};
                }
                if (column.binding == Binding::Utf16Text) {
                    // The indicator counts bytes, the view counts 16-bit units.
                    text = QStringView(reinterpret_cast<const char16_t*>(cell), indicator / 2);
                } else {
                    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this is
                    // enough room. The next cell reuses the scratch space, so the view must be
                    // consumed within this iteration.
                    scratch.resize(std::size_t(indicator) + 1);
                    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                    QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(scratch.data()),
                                                        QByteArrayView(cell, indicator));
                    text = QStringView(scratch.data(), end - reinterpret_cast<QChar*>(scratch.data()));
                }
            }
            if (column.direct) {
                switch (column.kind) {
                case ColumnKind::Text:
                    target.appendText(text);
                    continue;
                case ColumnKind::Integer: {
                    SQLBIGINT number = 0;
                    // The buffer is a plain char array, so the number is copied out rather than
                    // read through a cast pointer.
                    std::memcpy(&number, cell, sizeof number);
                    target.appendNumber(number);
                    continue;
                }
                case ColumnKind::Date: {
                    SQL_DATE_STRUCT date{};
                    std::memcpy(&date, cell, sizeof date);
                    // Dates are stored as Julian day numbers, in the same integer form as whole
                    // numbers and amounts.
                    target.appendNumber(QDate(date.year, date.month, date.day).toJulianDay());
                    continue;
                }
                case ColumnKind::Amount: {
                    // The store takes the amount in units of a ten-thousandth, so "12.5" becomes
                    // 125000. Text that is no amount ends the whole read with its error.
                    const Result<Amount> amount = Amount::fromDecimalText(text.trimmed());
                    if (!amount.ok())
                        return amount.error();
                    target.appendNumber(amount.value().units());
                    continue;
                }
                // No binding marks a Real column as direct, so this case only completes the
                // switch.
                case ColumnKind::Real:
                    break;
                }
            }
            // The rare column whose kind is not the driver's: the row-by-row conversion.
            QVariant driverValue;
            if (column.binding == Binding::Integer64) {
                SQLBIGINT number = 0;
                std::memcpy(&number, cell, sizeof number);
                driverValue = qlonglong(number);
            } else if (column.binding == Binding::Date) {
                SQL_DATE_STRUCT date{};
                std::memcpy(&date, cell, sizeof date);
                driverValue = QDate(date.year, date.month, date.day);
            } else {
                driverValue = text.toString();
            }
            // The driver's value is rebuilt as a QVariant first, so this path follows the same
            // conversion rules as reading through QSqlQuery.
            const Result<FieldValue> value = ValueConversion::fromDriver(driverValue, column.kind);
            if (!value.ok())
                return value.error();
            target.append(value.value());
        }
        return {};
    }

    QSqlDatabase& m_database;
    QString m_statement;
    // Held by reference, so the callback must outlive the stream.
    const OdbcBlockReader::KindOf& m_kindOf;
    bool m_utf8;
    int m_blockRows;
    // Learned text widths by column index, kept from one attempt to the next.
    std::map<int, SQLLEN> m_widths;
};

// The table of "select * from <table>", the only statement read in ranges.
std::optional<QString> wholeTableOf(const QString& statement)
{
    // Accepts "SELECT * FROM emp;" and captures emp. A where clause, a column list, a quoted name
    // or a schema prefix does not match, and such a statement is read in one stream.
    static const QRegularExpression wholeTable(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(statement);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString uniqueStreamName()
{
    // Connection names are shared by the whole process and the range threads ask for theirs at the
    // same time, hence the atomic counter.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-stream-%1").arg(++counter);
}

// One range read on a streaming connection of its own, on its own thread.
struct RangeRead {
    QString statement;
    // Empty until the range's thread fills it; read only after that thread is joined.
    std::optional<Result<std::vector<ColumnStore>>> result;
};

void readOnStreamingConnection(const QString& mainConnection, const QString& options, bool utf8, int blockRows,
                               const OdbcBlockReader::KindOf& kindOf, RangeRead& range)
{
    // The clone is made, used and removed on this thread, because a Qt SQL connection belongs to
    // the thread that created it.
    const QString name = uniqueStreamName();
    {
        QSqlDatabase database = QSqlDatabase::cloneDatabase(mainConnection, name);
        // The database name carries the ODBC connection string here, so the streaming options are
        // added as further attributes after a semicolon.
        database.setDatabaseName(database.databaseName() + QLatin1Char(';') + options);
        if (!database.open()) {
            range.result.emplace(sqlFailure(database.lastError()));
        } else {
            Stream stream(database, range.statement, kindOf, utf8, blockRows);
            range.result.emplace(stream.read());
            database.close();
        }
    }
    // Comes after the inner block so that the database object and the stream's queries are gone;
    // Qt expects no user of a connection to remain when it is removed.
    QSqlDatabase::removeDatabase(name);
}

// Gives the first and last row positions, both inclusive. The caller does not report a failure
// from here, an empty table included, but reads the table unsplit instead.
Result<std::pair<qint64, qint64>> rowRange(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(connection.dialect().rowRangeStatement(table)) || !query.next())
        return sqlFailure(query.lastError());
    if (query.value(0).isNull() || query.value(1).isNull())
        return DataError{ErrorNumber::NoCurrentRecord, QStringLiteral("The table has no rows.")};
    return std::pair{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

}  // namespace

// Starts with one stream per hardware thread, between 1 and 8; setMaxStreams() may go beyond that.
OdbcBlockReader::OdbcBlockReader(Connection& connection)
    : m_connection(connection), m_maxStreams(std::clamp(QThread::idealThreadCount(), 1, 8))
{
}

// With several ranges, kindOf is called from several threads at once, so it must allow concurrent
// calls. The stream count is reset first, so a read refused on a closed connection reports 0.
Result<std::vector<ColumnStore>> OdbcBlockReader::read(const QString& statement, const KindOf& kindOf)
{
    m_streamsUsed = 0;
    if (!m_connection.isOpen())
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The connection is not open.")};
    const Dialect& dialect = m_connection.dialect();
    const std::optional<QString> table = wholeTableOf(statement);
    if (!table) {
        m_streamsUsed = 1;
        return Stream(m_connection.database(), statement, kindOf, dialect.textsAsUtf8(), m_blockRows).read();
    }

    // The ranges, first to last; without a range, the whole table.
    std::vector<RangeRead> ranges;
    const QString whole = QStringLiteral("SELECT * FROM %1").arg(dialect.quoted(*table));
    const Result<std::pair<qint64, qint64>> positions = rowRange(m_connection, *table);
    if (positions.ok()) {
        const auto [first, last] = positions.value();
        const qint64 span = last - first + 1;
        // Rounding down gives each range at least the wanted number of positions, and a small
        // table gets one stream. A span of 1000000 at 300000 per stream gives 3, if the limit
        // allows.
        const qint64 streams = std::clamp<qint64>(span / (m_positionsPerStream > 0 ? m_positionsPerStream : dialect.rowPositionsPerStream()), 1, m_maxStreams);
        // Each range ends one position before the next begins, so none overlap. Positions 1 to
        // 1000000 in three streams split into up to 333333, 333334 to 666666, and from 666667 on.
        for (qint64 i = 0; i < streams; ++i) {
            // The first and last ranges stay open, for rows beyond the range read.
            const std::optional<qint64> from = i == 0 ? std::nullopt : std::optional(first + span * i / streams);
            const std::optional<qint64> to =
                i == streams - 1 ? std::nullopt : std::optional(first + span * (i + 1) / streams - 1);
            ranges.push_back({whole + QStringLiteral(" WHERE ") + dialect.rowRangeCondition(from, to), {}});
        }
    } else {
        ranges.push_back({whole, {}});
    }

    // Everything the threads need from the connection is taken out beforehand, so they never touch
    // the Connection object itself.
    const QString mainConnection = m_connection.database().connectionName();
    const QString options = dialect.streamingOptions();
    const bool utf8 = dialect.textsAsUtf8();
    std::vector<std::thread> threads;
    // Even a single range runs this way, since only the cloned connection has the streaming
    // options. The list of ranges is complete by now; growing it later would invalidate the
    // references the threads hold.
    for (RangeRead& range : ranges)
        threads.emplace_back(readOnStreamingConnection, mainConnection, options, utf8, m_blockRows,
                             std::cref(kindOf), std::ref(range));
    for (std::thread& thread : threads)
        thread.join();
    m_streamsUsed = int(ranges.size());

    // All parts are checked before any are joined, so a failed range never yields a partial table.
    // If several failed, the earliest range's error is returned, whichever happened first.
    for (RangeRead& range : ranges) {
        if (!range.result->ok())
            return range.result->error();
    }
    std::vector<ColumnStore> stores = std::move(ranges.front().result->value());
    // Appending in range order, not in the order the threads finished, keeps the rows in position
    // order.
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        std::vector<ColumnStore>& part = ranges[i].result->value();
        for (std::size_t c = 0; c < stores.size(); ++c) {
            stores[c].appendStore(part[c]);
            // Replacing the copied part with an empty store frees its rows at once, so the table
            // is not held twice until the end.
            part[c] = ColumnStore(part[c].name(), part[c].kind());
        }
    }
    for (ColumnStore& store : stores)
        store.squeeze();
    return stores;
}
