#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The value rules every screen shares: what counts as a number or a date
// typed by the operator, and how totals read a text's leading number.

// The locale reading: the text, leading and trailing blanks (spaces) aside,
// as an optional sign, digits in which the locale's group separator may
// appear, an optional decimal separator with digits, and an optional exponent
// (E or e and an optionally signed whole number). Returns that number
// rewritten in C form (no group separators, "." as decimal point, exponent
// kept), or nothing when the text does not read so.
// - Digits are ASCII; a sign is "+", "-" or the locale's own sign.
// - A group separator counts only between two digits of the whole part; the
//   size of the groups is not checked, so "1.5" reads 15 in a German locale.
//   Where the locale groups with a no-break space, a typed blank also groups.
//   A locale with QLocale::RejectGroupSeparator takes no group separators.
// - Either side of the decimal separator may lack digits (".5", "5."), not
//   both.
// - The C form is "-" (never "+"), at least one whole digit, "." and the
//   fraction digits when there are any, then "E" and the signed exponent:
//   " +1.234,5e+2 " in German gives "1234.5E2".
std::optional<QString> LocaleNumberText(const QString& text, const QLocale& locale = QLocale());

// The value of the locale reading; nothing when the text is not numeric or
// the value is beyond the doubles ("1e400"). A value below the smallest
// double reads as zero.
std::optional<double> LocaleNumber(const QString& text, const QLocale& locale = QLocale());

// True when the text reads as a finite number by the locale reading.
bool IsNumericText(const QString& text, const QLocale& locale = QLocale());

// Month-first date texts: M/D/YYYY with one- or two-digit month and day and a
// four-digit year, "/" or "-" between them (the same both times), blanks
// around the whole allowed; the date must exist (no 02/30, 02/29 only in leap
// years, year 0001 and later). Nothing else passes: no day-first order, no
// two-digit year, no time of day. Every accepted text stands for exactly one
// date.
std::optional<QDate> DateFromText(const QString& text);
bool IsDateText(const QString& text);

// MM/DD/YYYY, the form dates are shown and typed in; the empty text for an
// invalid date.
QString DateToText(const QDate& date);

// The leading numeric part of a text: blanks, tabs and line feeds skipped,
// then an optional sign, digits, at most one "." and an optional exponent;
// reading stops at the first other character; no leading number reads 0.
// An exponent mark without digits after it is not read ("1e" reads 1). The
// locale plays no part. A value beyond the doubles reads as an infinity, so
// that a total built from it fails its range test.
double LeadingNumber(const QString& text);

// The leading numbers of the texts added in double precision, in the order
// given: the totals worked out from a screen's boxes.
double LeadingNumberSum(const QStringList& texts);

// The leading numbers of the texts added as amounts, exact at four decimals
// ("123555554444.1234" and "0" give "123555554444.1234"), as plain text;
// where one is no amount (beyond the range, more decimals), their sum in
// double precision as PlainNumberText writes it.
QString LeadingAmountSumText(const QStringList& texts);

// The locale reading rounded down, towards minus infinity (20.9 gives 20,
// -0.5 gives -1); nothing when the text is not numeric.
std::optional<double> FlooredNumber(const QString& text);

// A double as a plain decimal: no thousands separators, no exponent, no
// trailing zeros, at most fifteen significant digits ("912.5", "900", "-3",
// 0.1 + 0.2 as "0.3"); a negative zero shows as "0". Next to the largest
// double, where that rounding would pass it, the digits are cut instead, so
// that every text reads back as a number. Infinities and NaN,
// which no column holds, show as "inf", "-inf" and "nan".
QString PlainNumberText(double value);
