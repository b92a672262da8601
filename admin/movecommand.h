#pragma once

namespace Admin {
class CommandLine;

// move --to NAME [--user USER]: copies the shop from the counter's data
// source into the empty database of the data source NAME (the four tables,
// their rows exactly, receipt numbers and ids kept, every number sequence
// past its highest key, and the program's own tables beside them), checks
// the copy against the shop and that it can take new rows, all in one
// transaction on NAME that is committed only then, and then makes NAME the
// counter's data source in the settings. A move that fails or is killed
// before leaves NAME's tables as it found them. The shop it came from is
// left as it was.
int moveShop(const CommandLine& line);
}  // namespace Admin
