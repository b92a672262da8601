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
// one before; a run that fails shows the error box.
void run(ReportEngine& rptExpend, const ConnectionSettings& settings, const QString& query, bool& ReportMode);

// What a query of the criteria dialog covers, for the report's pages: "All
// expenditure data", "12/05/2001", "01/01/2001 – 01/31/2001"; another
// query is shown as it is written.
QString coverage(const QString& query);
}  // namespace ExpenditureReportRun
