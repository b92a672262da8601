#pragma once

#include "dataerror.h"
#include "fieldvalue.h"

#include <QStringList>
#include <QVariant>

// Conversions between what the screens write, what the driver hands back
// and the values a record set holds.
namespace ValueConversion {
// A value written by a screen: the operator's text (numbers by the locale
// reading, dates month first), a number, an Amount or a QDate. A value that
// does not convert to the column's kind is a TypeMismatch (or an Overflow).
Result<FieldValue> fromWritten(const QVariant& written, ColumnKind kind);

// A value as the driver returns it: numbers typed or as C-form text, dates
// typed or as the engine writes them (year first, a time of day after it
// allowed, or month first). A text that reads otherwise is a TypeMismatch:
// "1,500" is no whole number the engine holds, whatever the user's locale.
Result<FieldValue> fromDriver(const QVariant& driverValue, ColumnKind kind);
// The same, but a value that does not read as the column's kind is kept as
// the text the engine holds (FieldValue::unreadable) instead of failing.
FieldValue fromStored(const QVariant& driverValue, ColumnKind kind);

// The total of amounts as the operator typed them: each read as a column of
// amounts reads it (the locale reading), added in double precision and
// rounded to the amounts' four decimals. A text that is no number is a
// TypeMismatch, a total beyond the amounts an Overflow.
Result<Amount> amountsTotal(const QStringList& typedAmounts);

// The value to bind as a statement parameter (amounts as C-form text).
QVariant toParameter(const FieldValue& value);

// Whether the driver's type holds a whole number. A char holds a
// character, whose code is no number anyone wrote.
bool isWholeNumberType(QMetaType type);

// The kind of a column the shop's schema does not describe, from the
// driver's type for it.
ColumnKind kindOfDriverType(QMetaType type);
}  // namespace ValueConversion
