#pragma once

#include "dataerror.h"
#include "fieldvalue.h"

#include <QString>
#include <QStringList>

#include <functional>

class Connection;
class QIODevice;

// One of the shop's tables as CSV for a spreadsheet or another program
// (RFC 4180): UTF-8, a header row of the table's column names, one line per
// row in the order the engine returns "select * from <table>", lines ending
// in CR LF. Numbers and amounts are written plain ("-50.25"), dates
// MM/DD/YYYY, a Null as an empty field. A text that a spreadsheet would run
// as a formula gets a leading "'" (the formula guard): one beginning with a
// tab or a carriage return, or with "=", "+", "-" or "@" (also in their
// full-width and small forms) after any blanks and invisible characters such
// as a zero-width space. The same holds after each ";" in a text, where a
// spreadsheet that splits on ";" begins a cell. Numbers never get one.
// Without the guard, for programs that are not spreadsheets, every text is
// written exactly.
//
// The security table holds the shop's password and is never exported.
namespace CsvExport {
// The tables that may be exported.
QStringList tables();
// Refuses a table that is not one of them, saying why.
Outcome checkTable(const QString& table);

enum class FormulaGuard { On, Off };

// One field as the file holds it: guarded, then quoted when it holds a
// comma, a semicolon, a double quote, a carriage return or a line feed.
QString field(const FieldValue& value, FormulaGuard guard = FormulaGuard::On);

// Called now and then with the rows written and the table's rows.
using Progress = std::function<void(qint64 written, qint64 total)>;

// Writes the table to the device, reading it in blocks on streaming
// connections of their own beside the given one (several row ranges at once
// where the engine gives them cheaply, written in the table's order), as of
// one moment; returns the rows written. Nothing is written for a refused
// table; a value that cannot be read stops the export with its row and
// column. A file device is flushed before the rows count as written; a full
// disk is said to be one.
Result<qint64> write(Connection& connection, const QString& table, QIODevice& device, const Progress& progress = {},
                     FormulaGuard guard = FormulaGuard::On);
}  // namespace CsvExport
