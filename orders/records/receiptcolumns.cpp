/*
 * Adds the payment columns first and then the garment notes to the same rows, stopping at the
 * first failure.
 */
#include "receiptcolumns.h"

#include "garmentnotes.h"
#include "orderpayments.h"

Outcome ReceiptColumns::add(Connection& connection, const QStringList& printedColumns, ReportRows& rows)
{
    if (const Outcome paid = OrderPayments::addColumns(connection, printedColumns, rows); !paid.ok())
        return paid;
    return GarmentNotes::addReceiptColumn(connection, printedColumns, rows);
}
