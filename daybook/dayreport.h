#pragma once

#include "daylists.h"
#include "reportquery.h"

#include <QDate>

class QWidget;

// The day's end report: one row of the day's figures (takings by kind and
// their total, the orders taken, collected, due and waiting) handed to the
// report engine with the report file daybook.rpt, shown in the report
// window with preview, print and PDF.
namespace DayReport {
constexpr const char* FileName = "daybook.rpt";
constexpr const char* WindowTitle = "Kelmora DB - The Counter's Day";

// today counts the days the ready orders waited.
Result<ReportRows> rows(const DayLists& lists, const QDate& today);
Outcome show(const DayLists& lists, const QDate& today, QWidget* parent);
}  // namespace DayReport
