#pragma once

// The database connections the process holds, as one.
namespace OpenConnections {
// Closes every connection the process has open, the hidden screens' among
// them. On the embedded database the last connection to close writes the
// write-ahead log back into the database file, so that the file alone holds
// everything stored: the program calls this on its way out, however it ends.
void closeAll();
}  // namespace OpenConnections
