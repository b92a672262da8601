#pragma once

namespace Admin {
class CommandLine;

// demo --orders N [--years Y] [--seed S]: fills the shop's database, which
// must not hold any order yet, with a demo shop, showing a progress line.
int fillDemoShop(const CommandLine& line);
}  // namespace Admin
