#pragma once

#include "daybook.h"
#include "reportquery.h"

#include <QDate>
#include <QList>

class QWidget;

// What customers owe as a report: one row for each order that owes, handed
// to the report engine with the report file owed.rpt, shown in the report
// window with preview, print and PDF.
namespace OwedReport {
constexpr const char* FileName = "owed.rpt";
constexpr const char* WindowTitle = "Kelmora DB - What Customers Owe";

// today counts the days since each order was collected.
ReportRows rows(const QList<OrderBalance>& owed, const QDate& today);
Outcome show(const QList<OrderBalance>& owed, const QDate& today, QWidget* parent);
}  // namespace OwedReport
