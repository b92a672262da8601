#pragma once

#include "dataerror.h"

class Connection;

namespace Admin {
class CommandLine;

// shop [--dsn NAME] [--shop-name TEXT] [--shop-address TEXT] [--shop-phone
// TEXT] [--receipt-footer TEXT] [--time-zone ZONE] [--rounding paisa|rupee]:
// writes the settings given into the shop's database, which every counter
// of the shop reads, and prints the shop's settings as they then stand.
int shopSettings(const CommandLine& line);

// The shop's settings the options give, written into the database (the
// set-up's share of the command above). A new shop gets the computer's time
// zone unless --time-zone names another. A database without the table of
// settings gets the shop's details in the counter's settings file instead,
// as before the table, and is told how to add the table.
Outcome storeGivenShopSettings(Connection& connection, const CommandLine& line, bool newShop);
// The values of the options that give a shop's setting, checked.
Outcome checkGivenShopSettings(const CommandLine& line);
// Whether an option gives one.
bool givesShopSettings(const CommandLine& line);
}  // namespace Admin
