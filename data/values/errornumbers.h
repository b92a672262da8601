#pragma once

#include <QtGlobal>

#include <cstddef>

// Every number the program gives a failure of its own, with its meaning; the
// error box shows it before the description. A failure of the database or
// its driver carries the driver's native number instead (sqlfailure.h), so
// these numbers stay clear of the ones a driver gives for a log-on or a
// statement. The numbers stay as they were first given, so that a number
// an operator wrote down keeps its meaning; the report engine's run from 4001.

// The data layer: values, connections, record sets and their filters.
namespace ErrorNumber {
// A value, setting or argument the operation cannot take: a connection
// setting the driver cannot hold, a text that is not of its column's kind.
constexpr qint64 InvalidArgument = 5;
// A number or amount too large for its column or for fixed-point sums.
constexpr qint64 Overflow = 6;
// A value of another kind than its column's, or compared with one.
constexpr qint64 TypeMismatch = 13;
// A null read where a value is needed.
constexpr qint64 InvalidUseOfNull = 94;
// A record-set filter that cannot be read.
constexpr qint64 BadFilter = 3001;
// No current row: the cursor stands before the first row or after the last.
constexpr qint64 NoCurrentRecord = 3021;
// The database failed without a number of its own, or the connection was lost.
constexpr qint64 DatabaseFailure = 3146;
// The embedded database's file was removed or replaced while it was open.
constexpr qint64 DatabaseFileReplaced = 3049;
// A table without a key holds the row to be written more than once.
constexpr qint64 RowNotDistinct = 3219;
// The record set cannot write this table's rows.
constexpr qint64 NotUpdatable = 3251;
// A column or table that the database does not have.
constexpr qint64 UnknownColumn = 3265;
// The row was changed or removed by another user since it was read.
constexpr qint64 RowChangedByOtherUser = 3640;
// The record set or connection is not open.
constexpr qint64 NotOpen = 3704;
}  // namespace ErrorNumber

// A report's own query (reportquery.h). A field that is not a column is
// ErrorNumber::UnknownColumn, a value of the wrong kind TypeMismatch.
namespace ReportQueryError {
// The query is not one plain select statement.
constexpr qint64 QueryRefused = 3020;
}  // namespace ReportQueryError

// The report engine (reportengine.h) and its report files.
namespace ReportError {
// The report file is not in the report folder.
constexpr qint64 FileMissing = 4001;
// The report file is there but cannot be read.
constexpr qint64 FileUnreadable = 4002;
// The report file's content is not a report, or names what its rows lack.
constexpr qint64 FileRefused = 4003;
// The connection text is not UID=…;PWD=…;DSN=…, or none is set.
constexpr qint64 ConnectionTextRefused = 4004;
// The selection formula cannot be read.
constexpr qint64 FormulaRefused = 4005;
// The report could not be printed or written to its file.
constexpr qint64 PrintFailed = 4006;
}  // namespace ReportError

namespace ErrorNumbers {
// Every number above, once. A new number is added here too, and the build
// refuses one that is taken already.
inline constexpr qint64 Every[] = {
    ErrorNumber::InvalidArgument,       ErrorNumber::Overflow,         ErrorNumber::TypeMismatch,
    ErrorNumber::InvalidUseOfNull,      ErrorNumber::BadFilter,        ErrorNumber::NoCurrentRecord,
    ErrorNumber::DatabaseFailure,       ErrorNumber::DatabaseFileReplaced, ErrorNumber::RowNotDistinct,
    ErrorNumber::NotUpdatable,          ErrorNumber::UnknownColumn,    ErrorNumber::RowChangedByOtherUser,
    ErrorNumber::NotOpen,
    ReportQueryError::QueryRefused,     ReportError::FileMissing,      ReportError::FileUnreadable,
    ReportError::FileRefused,           ReportError::ConnectionTextRefused, ReportError::FormulaRefused,
    ReportError::PrintFailed};

template <std::size_t Count>
constexpr bool allDistinct(const qint64 (&numbers)[Count])
{
    for (std::size_t first = 0; first < Count; ++first) {
        for (std::size_t second = first + 1; second < Count; ++second) {
            if (numbers[first] == numbers[second])
                return false;
        }
    }
    return true;
}
static_assert(allDistinct(Every), "two failures share one error number");
}  // namespace ErrorNumbers
