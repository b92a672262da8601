#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The two delimited literals that record-set filters, report selection
// formulas and report queries share, written and read here only:
//   a text between single quotes, each quote inside doubled   'O''Brien'
//   a date between # signs, month/day/year (DateToText)        #12/31/2003#
// Readers start at the opening delimiter and say where the literal ends, so
// that each language goes on reading after it with its own rules.
// SQL writes its text literals by the same rule, and its names by it with
// double quotes ("date" is a column of two tables).
namespace QuotedText {
constexpr QChar TextQuote = u'\'';
constexpr QChar NameQuote = u'"';
constexpr QChar DateDelimiter = u'#';

// The text between two quote characters, each one inside it doubled.
QString delimited(const QString& text, QChar quote);
// A text literal, of SQL or of a filter.
QString textLiteral(const QString& text);
// A name in SQL.
QString sqlName(const QString& name);
QString dateLiteral(const QDate& date);

struct ReadText {
    bool closed = false;  // false: the text has no closing quote
    QString text;         // without its quotes, each doubled quote single
    qsizetype end = 0;    // the position after the closing quote
};
// `at` is the position of the opening quote.
ReadText readText(QStringView source, qsizetype at);

struct ReadDate {
    bool closed = false;  // false: the date has no closing #
    QString written;      // what stands between the # signs
    std::optional<QDate> date;  // none when `written` is no date (DateFromText)
    qsizetype end = 0;    // the position after the closing #
};
// `at` is the position of the opening #.
ReadDate readDate(QStringView source, qsizetype at);
}  // namespace QuotedText
