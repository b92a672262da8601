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
// The formula of "Current Employee" while the screen shows no stored
// employee: unfinished, so the engine refuses it and no report is printed.
constexpr const char* NoEmployeeFormula = "{emp.emp_id} =";

// Sets the connection text, then for a formula an empty SQL query and the
// formula, for the empty formula the query of all employees and an empty
// formula, runs the report and clears ReportMode. Every step is tried
// whatever became of the one before; a run that fails shows the error box,
// except for the formula of no employee, which prints nothing silently.
void run(ReportEngine& CReportEmp, const ConnectionSettings& settings, const QString& formula, bool& ReportMode);

// What a formula of the criteria dialog covers, for the report's pages:
// "All employees", "Employee 17", "Names containing 'ali'"; another
// formula is shown as it is written.
QString coverage(const QString& formula);
}  // namespace EmployeeReportRun
