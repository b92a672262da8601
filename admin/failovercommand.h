#pragma once

namespace Admin {
class CommandLine;

// after-failover [--dsn NAME] [--skip N]: on the standby just promoted to
// the shop's server, sets every sequence past every number used, so that
// no receipt number is given twice; refused on a server still a standby.
int afterFailover(const CommandLine& line);
}  // namespace Admin
