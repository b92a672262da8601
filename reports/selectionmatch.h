#pragma once

#include "dataerror.h"
#include "reportquery.h"

#include <QString>

#include <optional>
#include <vector>

// The part of a selection that the program decides itself, over the rows
// the database returns. Engines fold letter case in "like" differently
// (SQLite's lower() knows only ASCII letters), so every "like" is decided
// here, folding case exactly as the record set's filter does; the
// conditions joined by "and" at the top that hold no "like" still narrow
// the rows in the database, through the table's key where it has one.
namespace SelectionMatch {
struct Split {
    std::optional<SelectionNode> database;  // nothing when the database narrows nothing
    std::vector<SelectionNode> program;     // each must hold for a row to be kept
};

Split split(const SelectionNode& selection);

// Keeps the rows for which every condition holds. A comparison with a
// missing value holds neither way (as in SQL): "not" of it does not hold
// either. Fails when a condition names a column the rows do not have.
Outcome keep(ReportRows& rows, const std::vector<SelectionNode>& conditions);

// A like pattern of the selection formulas: "*" stands for any run of
// characters, "?" for one, and "\*", "\?" and "\\" for "*", "?" and "\"
// themselves; any other character, a lone "\" included, for itself, letter
// case aside.
bool likeMatches(const QString& text, const QString& pattern);

// A text written as a like pattern that matches exactly that text.
QString literalPattern(const QString& text);
}  // namespace SelectionMatch
