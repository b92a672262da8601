#pragma once

namespace Admin {
class CommandLine;

// demo --orders N [--years Y] [--seed S] [--dsn NAME]: fills a database
// that holds no order, employee or expenditure row with a demo shop,
// showing a progress line.
int fillDemoShop(const CommandLine& line);
}  // namespace Admin
