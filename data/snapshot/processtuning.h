#pragma once

// The settings that change the whole process for the sake of large
// snapshots, made in one place: each program's main() calls apply() before
// its first connection. A program that does not works as before, only
// slower on ranges read at once and keeping more memory after a snapshot
// is closed.
namespace ProcessTuning {
// SQLite's count of allocated memory switched off, and large buffers kept
// mapped each on its own. Calling it again changes nothing.
void apply();
}  // namespace ProcessTuning
