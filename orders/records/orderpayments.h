#pragma once

#include "dataerror.h"

#include <QStringList>

class Connection;
struct ReportRows;

// What was paid for an order, how, and what it still owes, as columns that
// a report over orders may print beside the order's own: "paid",
// "balance_due" and "paid_by" (each way of paying with what it brought, as
// "card Rs.250, cash Rs.150", or the way alone when there was one). They are
// empty (Null) for an order without payments and on a shop database without
// the day book, so that a line printed only when its value is there is left
// out.
namespace OrderPayments {
constexpr const char* PaidColumn = "paid";
constexpr const char* BalanceColumn = "balance_due";
constexpr const char* MethodsColumn = "paid_by";

// Adds the columns of these that a report prints and its rows lack, from
// the rows' receipt_no and price: the receipt's completion of its rows
// (ReportEngine::RowsCompletion).
Outcome addColumns(Connection& connection, const QStringList& printedColumns, ReportRows& rows);
}  // namespace OrderPayments
