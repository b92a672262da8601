#pragma once

#include "dataerror.h"

#include <optional>

class Connection;

namespace ConnectionSecurity {
// Whether the open connection's traffic is encrypted: nothing for the
// embedded database, which is reached without a network.
Result<std::optional<bool>> encrypted(Connection& connection);
}  // namespace ConnectionSecurity
