#pragma once

#include <QString>

// Keeps psqlODBC's communication and debug logs off for the whole process,
// as the data sources' CommLog=0 and Debug=0 ask.
//
// Those settings hold only while one of the process's connections is open:
// when the last one closes, psqlODBC goes back to the CommLog and Debug of
// its own entry in the system's driver list ("PostgreSQL Unicode" in
// odbcinst.ini, whatever the data source names as its driver), which
// Debian's package sets to CommLog=1, and writes its closing line to a
// /tmp/psqlodbc_<program>_<user><pid>.log that every user may read.
// psqlODBC counts a connection with the logs off from the moment it has read
// the connection text, and uncounts it only on a disconnect; an attempt that
// fails before connecting is never uncounted. One such attempt, with the logs
// off, to a server that cannot exist keeps the count above zero for as long
// as the driver stays loaded, which unixODBC keeps it once loaded.
namespace DriverLogs {
// Makes that attempt once per driver (a driver list entry's name or the
// library's path) in this process; a driver that is not psqlODBC's, or is not
// installed, is left alone. Called before the first connection through the
// driver opens.
void keepOff(const QString& driver);
}  // namespace DriverLogs
