#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// The value rules every screen shares: what counts as a number or a date
// typed by the operator, and how totals read a text's leading number.

// The locale reading: the text, leading and trailing blanks aside, as an
// optional sign, digits in which the locale's group separator may appear, an
// optional decimal separator with digits, and an optional exponent (E or e and
// an optionally signed whole number). Returns that number rewritten in C form
// (no group separators, "." as decimal point, exponent kept), or nothing when
// the text does not read so.
std::optional<QString> LocaleNumberText(const QString& text, const QLocale& locale = QLocale());

// The value of the locale reading; nothing when the text is not numeric or
// the value is not a finite double.
std::optional<double> LocaleNumber(const QString& text, const QLocale& locale = QLocale());

// True when the text reads as a finite number by the locale reading.
bool IsNumericText(const QString& text, const QLocale& locale = QLocale());

// Month-first date texts: M/D/YYYY with one- or two-digit month and day and a
// four-digit year, "/" or "-" between them (the same both times), blanks
// around the whole allowed. Every accepted text stands for exactly one date.
std::optional<QDate> DateFromText(const QString& text);
bool IsDateText(const QString& text);

// MM/DD/YYYY, the form dates are shown and typed in.
QString DateToText(const QDate& date);

// The leading numeric part of a text: blanks, tabs and line feeds skipped,
// then an optional sign, digits, at most one "." and an optional exponent;
// reading stops at the first other character; no leading number reads 0.
double LeadingNumber(const QString& text);

// A double as a plain decimal: no thousands separators, no exponent, no
// trailing zeros, at most fifteen significant digits ("912.5", "900", "-3").
QString PlainNumberText(double value);
