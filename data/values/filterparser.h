#pragma once

#include "dataerror.h"

#include <QDate>
#include <QString>

// One record-set filter condition: a column, "=" or "like", and a literal.
//   column = 'text'          text in single quotes, an embedded quote doubled
//   column = 12 / -1.5 / 2E3  a number, bare, in C form ("." decimal point)
//   column = #12/31/2003#     a date between # signs, month first
//   column like 'a*b'         "*" stands for any run of characters
//   column = Null             a comparison with Null, which no row satisfies
// Column names are ASCII letters, digits and underscores; keywords (like,
// Null) and column names are matched without regard to letter case; blanks
// (any white space) may stand around every token. Anything else is refused.
// A number must read as a finite double, with no group separators ("1,000"
// is refused); a date takes what DateFromText takes, so it must exist.
struct FilterCondition {
    enum class Operator { Equal, Like };
    enum class LiteralKind { Text, Number, Date, Null };

    QString column;      // as written; the record set matches it to its columns
    Operator op = Operator::Equal;
    LiteralKind kind = LiteralKind::Null;
    QString text;        // Text: the unquoted text; Number: the number as written
    QDate date;          // Date

    friend bool operator==(const FilterCondition&, const FilterCondition&) = default;
};

// Reads a filter text; an unreadable one is an error numbered BadFilter whose
// description says what was wrong. A "like" takes a text literal only.
Result<FilterCondition> ParseFilter(const QString& filterText);

// "*" matches any run of characters (also none); every other character,
// "%", "_", "?", "[" and the backslash included, matches itself, letter case
// ignored (both compared fully case folded, CaseFolding).
bool LikeMatches(const QString& value, const QString& pattern);
// The same for a value and a pattern already folded.
bool FoldedLikeMatches(QStringView value, QStringView pattern);

// The filter for a typed value that failed its test: it reads, and no row
// satisfies it. Text and date literals are written by quotedtext.h.
QString FilterNothingCondition(const QString& column);  // column = Null
