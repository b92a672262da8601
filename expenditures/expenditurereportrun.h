#pragma once

#include "settings.h"

#include <QString>

class ReportEngine;

// The expenditure screen's report: its engine's stored settings, and the
// report branch of the screen's FilterRecordSet, run with the query that the
// report criteria dialog handed over.
namespace ExpenditureReportRun {
constexpr const char* ReportFile = "expend.rpt";
constexpr const char* WindowTitle = "Kelmora DB              -Tandrel";
constexpr const char* AllExpendituresQuery = "select * from monthly_expend";

// Sets the connection text, then for a query an empty selection formula and
// the query, for the empty text the query of all expenditures, runs the
// report and clears ReportMode. Every step is tried whatever became of the
// one before; failures are passed over silently.
void run(ReportEngine& rptExpend, const ConnectionSettings& settings, const QString& query, bool& ReportMode);
}  // namespace ExpenditureReportRun
