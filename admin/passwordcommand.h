#pragma once

namespace Admin {
class CommandLine;

// reset-password [--dsn NAME]: a new shop password, typed twice on the
// terminal without being shown (or taken from KELMORA_INITIAL_PASSWORD),
// stored as its hash where the log-on reads it; an empty security table gets
// its row. For whoever may write the database: nothing else is asked.
int resetPassword(const CommandLine& line);
}  // namespace Admin
