#pragma once

#include "boundstatement.h"
#include "dataerror.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dialect;

// The report queries a report file or a report dialog may give: one select
// from one of the shop's tables, in this grammar and no other.
//   query      := "select" columns "from" table [ "where" condition ]
//                 [ "order" "by" condition [ "asc" | "desc" ] { "," ... } ]
//   columns    := "*" | condition [ [ "as" ] name ] { "," ... }
//   condition  := the usual or / and / not of comparisons (= == <> != < >
//                 <= >=), [not] between ... and ..., [not] like, is [not]
//                 null, [not] in ( value, ... ), over values joined by + - *
//                 / % ||, with a sign and parentheses
//   value      := column | table.column | number | 'text' | #MM/DD/YYYY#
//                 | null | function ( condition, ... )
//   function   := lower upper abs round coalesce
// A name is a word of letters, digits and _, or any text in double quotes;
// table names a shop table other than security, and a column's table (when
// written) is that table, and a column is one of that table's columns as the
// database names them (or, in where and order by, a name the select list
// gives a value). No second statement, comment, "?" marker,
// subquery, join, union or with. At most MaxDepth parentheses, signs and
// "not"s are open at once. Anything else is refused with its place.
namespace ReportQueryGrammar {
constexpr int MaxDepth = 16;

// The columns of a table as the database names them; an error when it has
// none. Asked once, for the query's table, and only when the query names a
// column.
using ColumnLookup = std::function<Result<QStringList>(const QString& table)>;

// The statement the engine runs: every name in double quotes, every text
// and date a bound parameter, the rest fixed words, numbers and operators.
// A column is written as the database spells it: the column of exactly the
// name (a bare name in lower case, as an engine folds it), else the one
// column whose name differs from it in letter case only; in where and order
// by, a name the select list gives a value (in any letter case) is written
// as the select list spells it. Any other name is refused
// (ErrorNumber::UnknownColumn) before anything runs: SQLite would read it
// as a text. The dialect only writes parameters and names.
Result<BoundStatement> translate(const QString& query, const Dialect& dialect, const ColumnLookup& columns);

// The functions a query may call, by name.
QStringList functions();
}  // namespace ReportQueryGrammar
