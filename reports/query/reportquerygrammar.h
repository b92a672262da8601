#pragma once

#include "boundstatement.h"
#include "dataerror.h"

#include <QString>
#include <QStringList>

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
// written) is that table. No second statement, comment, "?" marker,
// subquery, join, union or with. At most MaxDepth parentheses, signs and
// "not"s are open at once. Anything else is refused with its place.
namespace ReportQueryGrammar {
constexpr int MaxDepth = 16;

// The statement the engine runs: every name in double quotes (a bare name
// in lower case, as an engine folds it), every text and date a bound
// parameter, the rest fixed words, numbers and operators. Needs no
// connection: the dialect only writes parameters and names.
Result<BoundStatement> translate(const QString& query, const Dialect& dialect);

// The functions a query may call, by name.
QStringList functions();
}  // namespace ReportQueryGrammar
