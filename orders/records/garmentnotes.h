#pragma once

#include "dataerror.h"
#include "reportquery.h"

#include <QHash>
#include <QStringList>
#include <QString>

class Connection;

// A note on the garments of one kind in an order (colour, stain, damage,
// instruction), kept beside the order by the garment's column ("shirt",
// or "other1" for an other item). A database without the table has no
// notes, and everything else works as before.
namespace GarmentNotes {
constexpr const char* Table = "garment_note";
// The longest note that prints whole on the smallest tag (50 x 25 mm).
constexpr qsizetype MaxLength = 100;

using Notes = QHash<QString, QString>;  // by the garment's column

// Whether the database holds the table; read afresh.
Result<bool> available(Connection& connection);
// The notes of the order; none where there is no table.
Result<Notes> of(Connection& connection, qint64 receiptNo);
// Replaces the notes of the order with these (blank ones dropped), in one
// transaction; a note longer than MaxLength is refused before anything is
// written.
Outcome store(Connection& connection, qint64 receiptNo, const Notes& notes);
// The notes as one line of the receipt, in the order of the garment
// catalogue: "Shirt: red stain; Coat: a button missing".
QString receiptLine(const Notes& notes, const QHash<QString, QString>& otherNames = {});
// The receipt's column of the notes: the report run's completion adds it
// (receiptLine of each order's notes, Null for none) when the receipt's
// file prints it.
constexpr const char* ReceiptColumn = "garment_notes";
Outcome addReceiptColumn(Connection& connection, const QStringList& printedColumns, ReportRows& rows);
}  // namespace GarmentNotes
