#pragma once

#include "dataerror.h"
#include "fieldvalue.h"

#include <QVariant>

// Conversions between what the screens write, what the driver hands back
// and the values a record set holds.
namespace ValueConversion {
// A value written by a screen: the operator's text (numbers by the locale
// reading, dates month first), a number, an Amount or a QDate. A value that
// does not convert to the column's kind is a TypeMismatch (or an Overflow).
Result<FieldValue> fromWritten(const QVariant& written, ColumnKind kind);

// A value as the driver returns it (numbers possibly as C-form text).
Result<FieldValue> fromDriver(const QVariant& driverValue, ColumnKind kind);

// The value to bind as a statement parameter (amounts as C-form text).
QVariant toParameter(const FieldValue& value);

// The kind of a column the shop's schema does not describe, from the
// driver's type for it.
ColumnKind kindOfDriverType(QMetaType type);
}  // namespace ValueConversion
