#pragma once

#include "dataerror.h"
#include "reportquery.h"

#include <QStringList>

class Connection;

// What the receipt prints beside the order's own columns, added to its rows
// by the report run: what was paid and is due (OrderPayments) and the notes
// on its garments (GarmentNotes), each only where the receipt's file
// prints it.
namespace ReceiptColumns {
Outcome add(Connection& connection, const QStringList& printedColumns, ReportRows& rows);
}  // namespace ReceiptColumns
