#pragma once

#include <QtGlobal>

// The numbers of the report engine's own failures; a failing connection or
// statement carries the driver's number instead (dataerror.h).
namespace ReportError {
constexpr qint64 FileMissing = 4001;
constexpr qint64 FileUnreadable = 4002;
constexpr qint64 FileRefused = 4003;
constexpr qint64 ConnectionTextRefused = 4004;
constexpr qint64 FormulaRefused = 4005;
constexpr qint64 PrintFailed = 4006;
}  // namespace ReportError
