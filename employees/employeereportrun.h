#pragma once

#include "settings.h"

#include <QString>

class ReportEngine;

// The employee screen's report: its engine's stored settings, and the report
// branch of the screen's FilterRecordSet, run with the formula that the
// report criteria dialog handed over.
namespace EmployeeReportRun {
constexpr const char* ReportFile = "emp.rpt";
constexpr const char* WindowTitle = "Kelmora DB";
constexpr const char* AllEmployeesQuery = "select * from emp";

// Sets the connection text, then for a formula an empty SQL query and the
// formula, for the empty formula the query of all employees and an empty
// formula, runs the report and clears ReportMode. Every step is tried
// whatever became of the one before; failures are passed over silently.
void run(ReportEngine& CReportEmp, const ConnectionSettings& settings, const QString& formula, bool& ReportMode);
}  // namespace EmployeeReportRun
