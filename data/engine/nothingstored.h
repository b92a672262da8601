#pragma once

#include "dataerror.h"

// The first line in words of a write's failure that is known to have stored
// nothing (its transaction rolled back, no commit's answer lost): what kept
// it from storing, as far as the driver's text tells, and that nothing was
// stored. The number and the driver's text stay as they were.
namespace NothingStored {
// The failure with its headline; one of the program's own failures, which
// say what happened in their own words, is returned as it is.
DataError told(DataError failure);
// Told, for the failure of an Outcome; success stays success.
Outcome told(const Outcome& outcome);
// Whether the driver's text says the server could not be reached.
bool tellsUnreachable(const QString& driverText);
}  // namespace NothingStored
