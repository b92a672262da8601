#pragma once

#include "csvfield.h"
#include "csvtablewriter.h"
#include "dataerror.h"

#include <QString>
#include <QStringList>

class Connection;
class QIODevice;

// One of the shop's tables as CSV for a spreadsheet or another program
// (RFC 4180): UTF-8, a header row of the table's column names, one line per
// row in the order the engine returns "select * from <table>", lines ending
// in CR LF, each field as csvfield.h writes it.
//
// The security table holds the shop's password and is never exported.
namespace CsvExport {
// The tables that may be exported.
QStringList tables();
// Refuses a table that is not one of them, saying why.
Outcome checkTable(const QString& table);

using Progress = CsvTableWriter::Progress;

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
