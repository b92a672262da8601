#pragma once

#include "fieldvalue.h"

#include <QString>

// One field of a CSV export (RFC 4180). Numbers and amounts are written
// plain ("-50.25"), dates MM/DD/YYYY, a Null as an empty field. A text that
// a spreadsheet would run as a formula gets a leading "'" (the formula
// guard): one beginning with a tab or a carriage return, or with "=", "+",
// "-" or "@" (also in their full-width and small forms) after any blanks and
// invisible characters such as a zero-width space. The same holds after each
// ";" in a text, where a spreadsheet that splits on ";" begins a cell.
// Numbers never get one. Without the guard, for programs that are not
// spreadsheets, every text is written exactly.
namespace CsvExport {
enum class FormulaGuard { On, Off };

// One field as the file holds it: guarded, then quoted when it holds a
// comma, a semicolon, a double quote, a carriage return or a line feed.
QString field(const FieldValue& value, FormulaGuard guard = FormulaGuard::On);
}  // namespace CsvExport
