#pragma once

#include <QTimeZone>

#include "dayclose.h"
#include "daylists.h"
#include "reportquery.h"

#include <QDate>

#include <optional>

class Connection;
class QWidget;

// The day's end report an accountant reconciles: the shop's name and
// details, every payment of the day (time, receipt, customer, kind, method,
// amount), the totals by kind and by method, the orders taken, collected,
// due and waiting as they stood at the end of that day, and, for a day
// already closed, its close as it was stored. One row of the day's figures
// is handed to the report engine with the report file daybook.rpt and
// shown in the report window with preview, print and PDF ("Day
// 2027-01-04.pdf", named after the day printed).
namespace DayReport {
constexpr const char* FileName = "daybook.rpt";
constexpr const char* WindowTitle = "Kelmora DB - The Counter's Day";

// The lists of the day as they stood at its end: the orders due that day
// and not collected by its end, and those ready on or before it and not
// collected by its end, whatever happened to them afterwards. lists holds
// the day's lists as read now (ready orders as of now).
Result<DayLists> asAtTheDaysEnd(const DayBook& book, DayLists lists, const QDate& today);

// close: the day's stored close, none while it is open.
Result<ReportRows> rows(const DayLists& dayEnd, const std::optional<StoredClose>& close, const QTimeZone& zone);
// Reads the day's end and its close on a connection of its own; today is
// the counter's day, up to which later collections are looked at.
Outcome show(const DayLists& lists, const QDate& today, QWidget* parent);
}  // namespace DayReport
