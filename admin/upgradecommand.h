#pragma once

namespace Admin {
class CommandLine;

// upgrade [--dsn NAME]: brings the shop's database up to this program's
// schema version by the steps it lacks, and records the version; a database
// that records none (made elsewhere, or by an earlier set-up) gets what is
// missing of the program's own tables and then records it. The shop's four
// tables are never changed. Run again, it changes nothing.
int upgrade(const CommandLine& line);
}  // namespace Admin
