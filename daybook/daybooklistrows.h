#pragma once

#include "daybook.h"
#include "daybooklistmodel.h"

#include <QDate>
#include <QList>

// The day book's lists, in the order their pages stand, and the list of
// what customers owe, which has a window of its own.
enum class DayBookList { Due, Ready, Taken, Collected, Takings, Customer, Owed };

// What each list shows: its columns, and the rows of its orders or
// payments as the operator reads them (amounts exact, dates MM/DD/YYYY,
// times as the shop's clock shows them).
namespace DayBookListRows {
QList<DayBookListModel::Column> columns(DayBookList list);
// The rows of an order list; today counts the days a ready order waited.
QList<DayBookListModel::Row> orderRows(DayBookList list, const QList<OrderBalance>& orders, const QDate& today);
QList<DayBookListModel::Row> paymentRows(const QList<Payment>& payments);

// "Collected 12/24/2026 17:05", "Ready 12/20/2026" or "Not ready".
// withRack: a ready order's rack place after it, as the lists show it (the
// order panel shows it large beside the panel instead).
QString statusText(const DayBookOrder& order, bool withRack = true);
// The customer's name, or what stands for the order when it was deleted.
QString customerText(const QString& name, bool deleted);
QString kindText(PaymentKind kind);
// "12/24/2026 17:05": the time in its own zone, the shop's for the day book's times.
QString shopTimeText(const QDateTime& time);
}  // namespace DayBookListRows
