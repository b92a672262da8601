#pragma once

#include <QString>

#include <optional>

// The kinds of value a search compares a column with.
enum class SearchValueKind {
    Text,         // the column contains the typed text anywhere
    Number,       // the column equals the typed number
    WholeNumber,  // the column equals the typed whole number: digits, an optional sign
    Date,         // the column equals the typed date
};

// The record-set filter for one search: the typed value, blanks around it
// removed, tested for its kind and then written as a literal of that kind,
// never as the typed characters. A text is matched anywhere in the column
// ("*" around it, embedded quotes doubled; the operator's own "*" stays a
// wildcard); a number is written bare in C form, as it reads by the locale;
// a whole number bare in decimal; a date between # signs, month first.
// Nothing when a number or date does not pass its test: no filter may be
// built from such a value.
std::optional<QString> SearchFilter(const QString& column, SearchValueKind kind, const QString& typed);

// The same, but a value that fails its test gives a filter that reads and
// that no row satisfies, for a search that refuses nothing itself.
QString SearchFilterOrNothing(const QString& column, SearchValueKind kind, const QString& typed);
