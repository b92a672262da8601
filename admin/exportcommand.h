#pragma once

namespace Admin {
class CommandLine;

// export TABLE [FILE] [--overwrite]: customer, emp or monthly_expend as CSV,
// to standard output without FILE.
int exportTable(const CommandLine& line);
}  // namespace Admin
