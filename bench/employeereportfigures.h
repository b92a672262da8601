#pragma once

#include "benchsupport.h"

#include <QString>

#include <vector>

// The employee report over an employee table of the given size, run by
// kelmora-bench-report in a process of its own each time, so that its
// memory is the report's: its first page, a page turned to and its PDF.
namespace EmployeeReportFigures {
std::vector<Bench::Figure> measure(const QString& folder, qint64 entries, int runs);
}  // namespace EmployeeReportFigures
