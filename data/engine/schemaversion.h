#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The schema version a shop's database records in a table of the program's
// own, which a shop made elsewhere never has: the last of the schema's steps
// (SchemaSteps) that the database holds. A database without it (made
// elsewhere, or by a set-up before versions were kept) works as it always
// did; one that records a version newer than this program's is refused.
namespace SchemaVersion {
constexpr const char* Table = "kelmora_schema";

// The version the database records; none when it records none.
Result<std::optional<int>> recorded(Connection& connection);
// The refusal of a database newer than this program; nothing for any other.
Outcome refuseNewer(Connection& connection);
// What a recorded version newer than this program's is told as.
DataError newerThanProgram(int version);

// The tables of the steps after `after` that the database lacks, by name,
// in the order of the steps.
Result<QStringList> missingTables(Connection& connection, int after);

// Runs one step inside the caller's transaction: the columns it adds that
// are missing, then its statements.
Outcome runStep(Connection& connection, int step);
// Runs each step after `from` up to the latest on a database that holds the
// steps up to `from`, and records the latest version, in one transaction.
Outcome upgrade(Connection& connection, int from);
// Records the version on a database that holds the steps up to it.
Outcome record(Connection& connection, int version);
}  // namespace SchemaVersion
