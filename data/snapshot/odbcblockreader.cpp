/*
 * Runs a statement through Qt Sql, then takes the ODBC handle beneath the query and fetches blocks
 * of rows into buffers bound per column, from which typed column stores are filled. One reading
 * goes from executing and describing the result through binding, fetching and storing to
 * unbinding, and the handle is used only while its query is alive. Stores, bound columns and
 * result columns share one index throughout. A text that does not fit its buffer makes the whole
 * statement run again with a wider one, so executing it must be repeatable. A failing cell still
 * lets the complete rows before it be handed on.
 */
#include "odbcblockreader.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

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

// Once bound, the driver writes through the raw addresses of buffer and indicators, so neither may
// be resized, nor the struct destroyed, until the statement is unbound.
struct BoundColumn {
    ColumnKind kind = ColumnKind::Text;
    Binding binding = Binding::Utf8Text;
    bool direct = true;  // straight into the store; otherwise via fromDriver
    SQLLEN width = 0;    // bytes per row in the buffer
    std::vector<char> buffer;
    // One entry per row: the value's length in bytes, or SQL_NULL_DATA for a Null, or SQL_NO_TOTAL
    // where the driver cannot tell the length.
    std::vector<SQLLEN> indicators;
};

bool isWholeNumber(QMetaType type)
{
    return ValueConversion::kindOfDriverType(type) == ColumnKind::Integer;
}

// A date with a time of day counts too; it is then bound as an SQL date, which carries no time.
bool isDateType(QMetaType type)
{
    return type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime;
}

// Must run straight after the failing call, because the next ODBC call on the same handle replaces
// its diagnostics. It takes the first diagnostic record, and uses the general failure number where
// the driver's native one is zero.
DataError odbcFailure(SQLHANDLE statement, const QString& what)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    // A message longer than the buffer comes back cut with SQL_SUCCESS_WITH_INFO, which the macro
    // also accepts, so the shortened text is still used.
    if (SQL_SUCCEEDED(SQLGetDiagRecA(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length)))
        return DataError{native != 0 ? qint64(native) : ErrorNumber::DatabaseFailure,
                         QStringLiteral("%1: %2").arg(what, QString::fromUtf8(reinterpret_cast<char*>(message)))};
    return DataError{ErrorNumber::DatabaseFailure, what};
}

DataError stopped()
{
    return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The reading of the rows was stopped.")};
}

// A text column's first buffer; a longer value makes the read start again
// with a wider one.
constexpr SQLLEN MaxTextCharacters = 1 << 22;
// A whole number or a date bound as text: room for any 64-bit number and for
// a date with a time of day; a longer stored text widens it like any other.
constexpr SQLLEN NumberOrDateTextBytes = 32;
// Counts the repeats after the first reading, so a statement runs at most nine times.
constexpr int MaxRestarts = 8;

// Bytes per row for a text of the given length, terminator included. A length of 255 gives 255 * 3
// + 1 = 766 bytes as UTF-8, and (255 * 2 + 1) * 2 = 1022 as UTF-16, where a character may take a
// surrogate pair.
SQLLEN textWidth(Binding binding, SQLLEN characters)
{
    characters = std::clamp<SQLLEN>(characters, 16, MaxTextCharacters);
    return binding == Binding::Utf8Text ? characters * 3 + 1 : (characters * 2 + 1) * 2;
}

// A whole number as an engine writes one: an optional minus and at most 18
// digits; anything else is left to the full reading.
std::optional<qint64> plainWholeNumber(const char* text, SQLLEN size)
{
    const bool negative = size > 0 && text[0] == '-';
    const SQLLEN start = negative ? 1 : 0;
    // Catches an empty text and a lone minus. Eighteen digits stay below 2^63, so the sum needs no
    // overflow check; a 19-digit number may still fit but goes to the full reading.
    if (size == start || size - start > 18)
        return std::nullopt;
    qint64 number = 0;
    for (SQLLEN at = start; at < size; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        number = number * 10 + (text[at] - '0');
    }
    // For "-42" the loop starts at index 1, builds 4 and then 42, and the sign is put back here.
    return negative ? -number : number;
}

// YYYY-MM-DD, as SQLite's driver writes a date: its Julian day. Anything
// else is left to the full reading.
std::optional<qint64> isoDateDay(const char* text, SQLLEN size)
{
    // Gives -1 at the first character that is no digit. The callers need no test of their own for
    // it: the year check rejects it, and QDate takes no negative month or day.
    const auto digits = [text](int from, int count) {
        int number = 0;
        for (int at = from; at < from + count; ++at) {
            if (text[at] < '0' || text[at] > '9')
                return -1;
            number = number * 10 + (text[at] - '0');
        }
        return number;
    };
    // The length is tested first, so the fixed positions read afterwards all lie within the text.
    if (size != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digits(0, 4);
    if (year < 1)
        return std::nullopt;
    // "2000-01-01" gives 2000, 1 and 1, and so Julian day 2451545. "2024-02-30" has the right
    // shape but is no valid date, and is left to the full reading.
    const QDate date(year, digits(5, 2), digits(8, 2));
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay();
}

// Asks for the handle of an executed query. The query goes on owning it, so it must not be freed
// here or used after the query ends. A driver whose handle has another type gives SQL_NULL_HSTMT,
// which the caller turns into a failure.
SQLHSTMT statementHandle(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // QODBC hands its SQLHSTMT over as a void pointer (SQLHANDLE).
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return SQL_NULL_HSTMT;
    return *static_cast<const SQLHSTMT*>(handle.constData());
}

// The reading of one statement on one connection. With stores to fill,
// every block goes straight into them, which the block notice then sees
// whole; otherwise each block comes in stores of its own.
class Stream {
public:
    // The object keeps references to its arguments, so they must outlive it; the callers here
    // build it and read within one expression.
    Stream(QSqlDatabase& database, const OdbcBlockReader::Execute& execute, const OdbcBlockReader::Options& options,
           const OdbcBlockReader::BlockDone& blockDone, OdbcBlockReader::Stores* filled = nullptr)
        : m_database(database), m_execute(execute), m_options(options), m_blockDone(blockDone), m_filled(filled)
    {
    }

    // Repeats the reading from the first row while a text was cut. The widths learned stay in
    // m_widths between attempts, which is what lets a repeat get further. Since rows of the
    // abandoned attempt may already have been handed on, restarted runs before the statement is
    // executed again.
    Outcome read(const std::function<void()>& restarted)
    {
        for (int attempt = 0;; ++attempt) {
            bool truncated = false;
            if (const Outcome outcome = readOnce(truncated); !outcome.ok() || !truncated)
                return outcome;
            if (attempt == MaxRestarts)
                return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("A text of the rows is too long to read.")};
            if (restarted)
                restarted();
        }
    }

private:
    // A successful outcome with truncated set does not mean the rows are complete: the caller must
    // drop them and read again.
    Outcome readOnce(bool& truncated)
    {
        QSqlQuery query(m_database);
        // Has to be set before the statement is executed to take effect.
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (const Outcome executed = m_execute(query); !executed.ok())
            return executed;
        const SQLHSTMT statement = statementHandle(query);
        if (statement == SQL_NULL_HSTMT)
            return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The driver gives no ODBC statement handle.")};

        OdbcBlockReader::Stores own;
        // With m_filled the rows land directly in the caller's stores. They are emptied at the
        // start of each attempt that gets this far, so a restart leaves no rows of the one before.
        OdbcBlockReader::Stores& stores = m_filled ? *m_filled : own;
        stores.clear();
        std::vector<BoundColumn> columns;
        const SQLULEN rows = describe(query.record(), stores, columns);
        // The driver writes one status per row of the block here and the row count into fetched;
        // both must stay in place until the attributes are reset below.
        std::vector<SQLUSMALLINT> status(rows);
        SQLULEN fetched = 0;

        const auto fail = [&](const QString& what) { return odbcFailure(statement, what); };
        Outcome outcome;
        // With column-wise binding each column has an array of its own, and row r of a text column
        // starts at r times its width. The array size makes one SQLFetch deliver up to that many
        // rows.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
            outcome = fail(QStringLiteral("The driver cannot fetch rows in blocks"));
        for (std::size_t i = 0; i < columns.size() && outcome.ok(); ++i) {
            BoundColumn& column = columns[i];
            column.buffer.resize(std::size_t(column.width) * rows);
            column.indicators.resize(rows);
            const SQLSMALLINT cType = column.binding == Binding::Integer64  ? SQL_C_SBIGINT
                                      : column.binding == Binding::Date     ? SQL_C_TYPE_DATE
                                      : column.binding == Binding::Utf8Text ? SQL_C_CHAR
                                                                            : SQL_C_WCHAR;
            // ODBC counts columns from 1, the vectors from 0. The buffers have their final size
            // before this call, because a later resize could move them away from the address bound
            // here.
            if (!SQL_SUCCEEDED(SQLBindCol(statement, SQLUSMALLINT(i + 1), cType, column.buffer.data(), column.width,
                                          column.indicators.data())))
                outcome = fail(QStringLiteral("Column %1 cannot be bound").arg(stores[i].name()));
        }

        std::vector<char16_t> scratch;
        bool given = false;
        while (outcome.ok()) {
            // Looked at before each fetch, so a stop set while a block is being stored takes
            // effect after that block was handed on. Relaxed order suffices because no other data
            // is passed along with the flag.
            if (m_options.stop && m_options.stop->load(std::memory_order_relaxed)) {
                outcome = stopped();
                break;
            }
            const SQLRETURN result = SQLFetch(statement);
            if (result == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(result)) {
                outcome = fail(QStringLiteral("Reading the rows failed"));
                break;
            }
            // A failing cell ends the block at its row: every column keeps
            // the rows before it, and those are handed on before the failure.
            const std::size_t before = stores.front().size();
            // Shrinks as columns fail. If column 0 stores 1024 rows and column 1 fails at row 10,
            // column 2 reads just rows 0 to 9. Should it fail at row 4, that failure replaces the
            // former one, so the one reported belongs to the earliest failing row.
            SQLULEN usable = fetched;
            Outcome failure;
            for (std::size_t c = 0; c < columns.size() && !truncated; ++c) {
                const std::optional<std::pair<SQLULEN, DataError>> failed =
                    store(columns[c], int(c), stores[c], usable, status, scratch, truncated);
                if (failed) {
                    usable = failed->first;
                    failure = failed->second;
                }
            }
            // Leaves the columns of this block at different lengths. That does no harm, since the
            // block is not handed on and the next attempt starts from empty stores.
            if (truncated)
                break;
            if (!failure.ok()) {
                // The rows are counted by status because rows the driver did not deliver were
                // stored in no column. With 2048 rows held before and ten good ones ahead of the
                // failing row, every store is cut to 2058.
                std::size_t kept = before;
                for (SQLULEN row = 0; row < usable; ++row)
                    kept += status[row] == SQL_ROW_SUCCESS || status[row] == SQL_ROW_SUCCESS_WITH_INFO ? 1 : 0;
                for (ColumnStore& store : stores)
                    store.truncate(kept);
            }
            given = true;
            if (m_blockDone) {
                // The notice runs even when a cell failed, so the good rows reach the caller. Its
                // own failure counts just where the block had none, leaving the cell's failure as
                // the one reported.
                if (const Outcome done = m_blockDone(stores); !done.ok() && failure.ok())
                    failure = done;
            }
            if (!failure.ok()) {
                outcome = failure;
                break;
            }
            if (m_options.pauseAfterBlock.count() > 0)
                std::this_thread::sleep_for(m_options.pauseAfterBlock);
        }
        // The buffers, the statuses and the count are destroyed before the query is, so the driver
        // must let go of their addresses first. This also runs after failures and cut texts,
        // because the loop above leaves by break and not by return.
        SQLFreeStmt(statement, SQL_UNBIND);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(1), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        query.finish();
        // An empty result still tells its columns.
        if (outcome.ok() && !truncated && !given && m_blockDone)
            outcome = m_blockDone(stores);
        return outcome;
    }

    // The stores and bindings of the result's columns; the rows per block.
    SQLULEN describe(const QSqlRecord& record, OdbcBlockReader::Stores& stores, std::vector<BoundColumn>& columns)
    {
        columns.resize(std::size_t(record.count()));
        SQLLEN rowBytes = 0;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const ColumnKind driverKind = ValueConversion::kindOfDriverType(field.metaType());
            BoundColumn& column = columns[std::size_t(i)];
            // The caller's choice of kind wins over the driver's; where the two differ, the
            // binding may still follow the driver's type, and the value is converted afterwards.
            column.kind = m_options.kindOf ? m_options.kindOf(field.name(), driverKind) : driverKind;
            stores.emplace_back(field.name(), column.kind);
            const Binding text = m_options.utf8 ? Binding::Utf8Text : Binding::Utf16Text;
            // When numbers and dates are to come as text, columns of the other kinds lose their
            // typed binding; a column wanted as Text keeps the one of its driver type.
            const bool typed = !m_options.numbersAndDatesAsText || column.kind == ColumnKind::Text;
            // A whole-number column the driver reports as text (the engine's
            // own row identity, with the step interface) is still a number.
            if (typed
                && (isWholeNumber(field.metaType())
                    || (column.kind == ColumnKind::Integer && driverKind == ColumnKind::Text))) {
                column.binding = Binding::Integer64;
                // False when the driver reports a whole number but another kind is wanted, such as
                // Amount: the number is still fetched as 64 bits and then converted.
                column.direct = column.kind == ColumnKind::Integer;
                column.width = sizeof(SQLBIGINT);
            } else if (typed && isDateType(field.metaType())) {
                column.binding = Binding::Date;
                column.direct = column.kind == ColumnKind::Date;
                column.width = sizeof(SQL_DATE_STRUCT);
            } else {
                column.binding = text;
                column.direct = column.kind == ColumnKind::Text || column.kind == ColumnKind::Amount;
                const auto known = m_widths.find(i);
                // A width learned from a cut text comes first, or a restart would meet the same
                // cut again. Otherwise the declared length decides, with 255 characters where the
                // driver gives none.
                column.width = known != m_widths.end() ? known->second
                               : column.kind == ColumnKind::Integer || column.kind == ColumnKind::Date
                                   ? NumberOrDateTextBytes
                                   : textWidth(text, field.length() > 0 ? field.length() : 255);
            }
            // Each row costs its cell and its indicator, so both count: a 766-byte text takes 774
            // bytes where SQLLEN has eight.
            rowBytes += column.width + SQLLEN(sizeof(SQLLEN));
        }
        return SQLULEN(std::clamp<SQLLEN>((2 << 20) / std::max<SQLLEN>(rowBytes, 1), 16, m_options.blockRows));
    }

    // Appends the column's rows of the block, up to the first that fails:
    // that row and the failure.
    std::optional<std::pair<SQLULEN, DataError>> store(const BoundColumn& column, int index, ColumnStore& target,
                                                       SQLULEN fetched, const std::vector<SQLUSMALLINT>& status,
                                                       std::vector<char16_t>& scratch, bool& truncated)
    {
        for (SQLULEN row = 0; row < fetched; ++row) {
            // Every column skips the same rows, which keeps the stores equally long.
            if (status[row] != SQL_ROW_SUCCESS && status[row] != SQL_ROW_SUCCESS_WITH_INFO)
                continue;
            const SQLLEN indicator = column.indicators[row];
            if (indicator == SQL_NULL_DATA) {
                target.appendNull();
                continue;
            }
            const char* cell = column.buffer.data() + std::size_t(column.width) * row;
            const bool isText = column.binding == Binding::Utf8Text || column.binding == Binding::Utf16Text;
            if (isText) {
                const SQLLEN terminator = column.binding == Binding::Utf8Text ? 1 : 2;
                // The indicator is the full length without terminator, even when the driver cut
                // the text. At a width of 766 bytes, 765 bytes of UTF-8 still fit and 766 do not.
                if (indicator == SQL_NO_TOTAL || indicator > column.width - terminator) {
                    // Wider next time: what the driver says it needs, or four times as much.
                    const SQLLEN needed = indicator == SQL_NO_TOTAL ? column.width * 4 : indicator + terminator;
                    // At least doubles the width up to the cap, so that slightly longer texts
                    // further down do not each cost a restart. A text of 1000 bytes in a 766-byte
                    // cell needs 1001 and gets 1532.
                    m_widths[index] = std::min<SQLLEN>(std::max(needed, column.width * 2), MaxTextCharacters * 4);
                    truncated = true;
                    return std::nullopt;
                }
            }
            // SQLite keeps an empty text in a column of any type; it holds
            // no value of the column's kind, so it reads as a missing one.
            if (isText && indicator == 0 && column.kind != ColumnKind::Text) {
                target.appendNull();
                continue;
            }
            // Reads the amount from the bytes without decoding them. If that fails and unreadable
            // values are kept, the cell goes on to the decoded path below, which trims the text
            // and tries once more before keeping it as unreadable.
            if (column.direct && column.kind == ColumnKind::Amount && column.binding == Binding::Utf8Text) {
                const Result<Amount> amount = Amount::fromDecimalUtf8(QByteArrayView(cell, qsizetype(indicator)));
                if (amount.ok()) {
                    target.appendNumber(amount.value().units());
                    continue;
                }
                if (!m_options.keepUnreadable)
                    return std::pair{row, amount.error()};
            }
            // Whole numbers and dates bound as text, in the forms the engine
            // writes them; any other text is read by the full conversion.
            if (!column.direct && column.binding == Binding::Utf8Text) {
                const std::optional<qint64> number =
                    column.kind == ColumnKind::Integer ? plainWholeNumber(cell, indicator)
                    : column.kind == ColumnKind::Date  ? isoDateDay(cell, indicator)
                                                       : std::nullopt;
                if (number) {
                    target.appendNumber(*number);
                    continue;
                }
            }
            if (column.direct && column.kind == ColumnKind::Text && column.binding == Binding::Utf8Text) {
                target.appendUtf8(cell, qsizetype(indicator));
                continue;
            }
            // Stays empty for cells bound as a number or a date. Cells bound as text arrive here
            // as UTF-16, or as UTF-8 that none of the short paths above took.
            QStringView text;
            if (column.binding == Binding::Utf16Text) {
                // The indicator counts bytes, the view counts 16-bit units.
                text = QStringView(reinterpret_cast<const char16_t*>(cell), indicator / 2);
            } else if (column.binding == Binding::Utf8Text) {
                // UTF-8 never decodes to more UTF-16 units than it has bytes, so this is room
                // enough. The vector is shared by all cells to save an allocation for each.
                scratch.resize(std::size_t(indicator) + 1);
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                QChar* end =
                    decoder.appendToBuffer(reinterpret_cast<QChar*>(scratch.data()), QByteArrayView(cell, indicator));
                text = QStringView(scratch.data(), end - reinterpret_cast<QChar*>(scratch.data()));
            }
            if (column.direct) {
                switch (column.kind) {
                case ColumnKind::Text:
                    target.appendText(text);
                    continue;
                case ColumnKind::Integer: {
                    SQLBIGINT number = 0;
                    // Copied rather than read through a cast pointer, as the buffer is an array of
                    // char.
                    std::memcpy(&number, cell, sizeof number);
                    target.appendNumber(number);
                    continue;
                }
                case ColumnKind::Date: {
                    SQL_DATE_STRUCT date{};
                    std::memcpy(&date, cell, sizeof date);
                    target.appendNumber(QDate(date.year, date.month, date.day).toJulianDay());
                    continue;
                }
                case ColumnKind::Amount: {
                    const Result<Amount> amount = Amount::fromDecimalText(text.trimmed());
                    if (amount.ok()) {
                        target.appendNumber(amount.value().units());
                        continue;
                    }
                    if (!m_options.keepUnreadable)
                        return std::pair{row, amount.error()};
                    target.appendUnreadable(text.toString());
                    continue;
                }
                // Not reached for a described column: describe never marks one of kind Real as
                // direct.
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
            // With unreadable values kept, no cell ends the block here. Otherwise the first one
            // that does not convert returns its row, and the rows before it are already in the
            // store.
            if (m_options.keepUnreadable) {
                target.append(ValueConversion::fromStored(driverValue, column.kind));
                continue;
            }
            const Result<FieldValue> value = ValueConversion::fromDriver(driverValue, column.kind);
            if (!value.ok())
                return std::pair{row, value.error()};
            target.append(value.value());
        }
        return std::nullopt;
    }

    QSqlDatabase& m_database;
    const OdbcBlockReader::Execute& m_execute;
    const OdbcBlockReader::Options& m_options;
    const OdbcBlockReader::BlockDone& m_blockDone;
    OdbcBlockReader::Stores* m_filled;
    // Widths in bytes by column index from 0, filled when a text was cut. They outlast a single
    // attempt and hold just for this statement.
    std::map<int, SQLLEN> m_widths;
};
}  // namespace

OdbcBlockReader::OdbcBlockReader(Connection& connection) : m_connection(connection)
{
}

// The rows reach the caller through blockDone alone. It must cope with being called for rows that
// a restart then takes back.
Outcome OdbcBlockReader::stream(QSqlDatabase& database, const Execute& execute, const Options& options,
                                const BlockDone& blockDone, const std::function<void()>& restarted)
{
    return Stream(database, execute, options, blockDone).read(restarted);
}

Result<OdbcBlockReader::Stores> OdbcBlockReader::read(const QString& statement, const KindOf& kindOf)
{
    return read(
        [&](QSqlQuery& query) { return query.exec(statement) ? Outcome() : Outcome(sqlFailure(query.lastError())); },
        kindOf);
}

Result<OdbcBlockReader::Stores> OdbcBlockReader::read(const Execute& execute, const KindOf& kindOf)
{
    // Checked before the dialect and the database of the connection are asked for.
    if (!m_connection.isOpen())
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The connection is not open.")};
    Options options;
    options.kindOf = kindOf;
    options.utf8 = m_connection.dialect().readPlan().textsAsUtf8;
    options.blockRows = m_blockRows;
    options.keepUnreadable = true;
    // Such columns are bound as text, so a value that does not fit its column's kind arrives as it
    // is stored and can be kept.
    options.numbersAndDatesAsText = m_connection.dialect().readPlan().columnsHoldAnyValue;
    return readAll(m_connection.database(), execute, options);
}

Result<OdbcBlockReader::Stores> OdbcBlockReader::readAll(QSqlDatabase& database, const Execute& execute,
                                                         const Options& options, const FirstRows& firstRows)
{
    // Every block goes straight into the stores kept. The first block is
    // handed on once a second one follows it.
    Stores all;
    // Rows in the first block, and 0 until one with rows has come.
    std::size_t firstBlock = 0;
    bool firstGiven = false;
    const auto giveFirst = [&](std::size_t rows) {
        if (!firstRows.notice || firstGiven || all.empty() || rows == 0)
            return;
        // Not reset by a restart, so the notice runs at most once even if the rows are read again.
        firstGiven = true;
        if (rows == all.front().size()) {
            firstRows.notice(all);
            return;
        }
        // The stores already hold the second block by now, so the first is cut from a copy: with
        // blocks of 1024 they hold 2048 rows and the notice sees 1024. The copy is spared above
        // when the rows asked for are all there are.
        Stores first = all;
        for (ColumnStore& column : first)
            column.truncate(rows);
        firstRows.notice(first);
    };
    const BlockDone kept = [&](Stores& stores) {
        const std::size_t rows = stores.empty() ? 0 : stores.front().size();
        // The first block is just noted; a later call proves that another followed and gives the
        // first one out. An empty result calls this with no rows and leaves the count at 0.
        if (firstBlock == 0)
            firstBlock = rows;
        else
            giveFirst(firstBlock);
        return Outcome();
    };
    // A restart empties the stores, so the next block is a first one again.
    const Outcome outcome = Stream(database, execute, options, kept, &all).read([&] { firstBlock = 0; });
    // The rows read before a failure are dropped here, though the notice may already have shown
    // the first block.
    if (!outcome.ok())
        return outcome.error();
    // Covers a result of a single block, which no second one has released. Where the first block
    // was given earlier, this does nothing.
    if (firstRows.atEnd)
        giveFirst(all.empty() ? 0 : all.front().size());
    return all;
}
