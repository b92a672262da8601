#pragma once

#include "benchsupport.h"
#include "settings.h"

#include <QString>

namespace Bench {
// A shop database made afresh on the test server: dropped if there, made,
// named by a data source of its own and given the shop's tables. The
// connection settings that reach it.
ConnectionSettings freshServerShop(const PgServer& server, const QString& database, const QString& dataSource);
}  // namespace Bench
