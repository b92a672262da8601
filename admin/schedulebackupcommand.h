#pragma once

namespace Admin {
class CommandLine;

// schedule-backup --to FOLDER --keep N [--at HH:MM]: installs and starts a
// systemd user timer that runs backup --to every night; --print only prints
// the units, --remove stops and removes them.
int scheduleBackup(const CommandLine& line);
}  // namespace Admin
