#pragma once

#include "dataerror.h"
#include "reportquery.h"

#include <QString>

#include <optional>

// The report engine's selection formulas: which rows of its query a report
// covers.
//   formula    := nothing | or
//   or         := and { "or" and }
//   and        := not { "and" not }
//   not        := "not" not | "(" or ")" | comparison
//   comparison := field ("=" | "<>" | "<" | ">" | "<=" | ">=") value
//               | field "like" text
//   field      := "{" table "." column "}"       names of letters, digits, _
//   value      := text | number | date
//   text       := 'O''Brien'                     a quote inside is doubled
//   number     := 12  -3  150.25                 "." as the decimal point
//   date       := #12/31/2003#  or  Date(2003, 12, 31)
// In a like pattern * stands for any run of characters and ? for one;
// \*, \? and \\ stand for *, ? and \ themselves, and a \ before any other
// character for itself (SelectionMatch::likeMatches, literalPattern).
// Keywords ignore letter case; blanks may stand between any two tokens.
// At most MaxDepth parentheses and "not"s are open at any point, so that
// reading and the SQL written from it stay within every engine's limits.
// Anything else is refused, with the place and what was wrong.
namespace SelectionFormula {
constexpr int MaxDepth = 20;

// Nothing for an empty formula (every row), else the selection.
Result<std::optional<SelectionNode>> parse(const QString& formula);

// The selection written back as a formula, for people and tests.
QString text(const SelectionNode& node);
}  // namespace SelectionFormula
