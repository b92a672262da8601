#pragma once

#include "daybookvalues.h"

#include <QString>
#include <QTimeZone>

class DayBookStatement;
class QSqlQuery;

// The day book's rows as its statements read them: the columns of an order
// and of a payment, and the readers that make values of them, times in the
// zone given (the shop's).
namespace DayBookRows {
// The columns every order list reads, customer first (c), then its status
// (s): receipt_no, cust_name, phone, order_date, deliv_date, price, then
// receipt_no, ready_on, collected_at.
extern const QString OrderColumns;
// The columns every payment list reads, the payment (p) and its order (c):
// payment_id, receipt_no, paid_at, amount, kind, the order's receipt_no, its
// name, method.
extern const QString PaymentColumns;

// The order of a row whose first columns are OrderColumns; the status's
// receipt number when the order was deleted since.
Result<DayBookOrder> orderFrom(const QSqlQuery& query, const QTimeZone& zone);
// The statement run, and the orders of its rows.
Result<QList<DayBookOrder>> ordersOf(DayBookStatement& statement, const QTimeZone& zone);
// The statement run, and the payments of its rows (PaymentColumns).
Result<QList<Payment>> paymentsRead(DayBookStatement& statement, const QTimeZone& zone);
}  // namespace DayBookRows
