#pragma once

#include "dataerror.h"

class QSqlError;

// A driver's failure as the layer reports it: the driver's native error
// number when it gives one, else DatabaseFailure; its message as description.
DataError sqlFailure(const QSqlError& error);
