#pragma once

// Shop databases at a schema version, for the tests of upgrading them: the
// test's own database made to hold the numbered steps up to one and to
// record a version (or none).

#include "connection.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"
#include "testdatabase.h"

#include <optional>

constexpr int NoSchemaVersion = 0;

// A shop database that holds the steps up to `holds` and records `recorded`.
inline void makeShopAtSchema(int holds, int recorded)
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    for (int step = SchemaSteps::ShopTables + 1; step <= holds; ++step)
        KELMORA_VERIFY_OK(SchemaVersion::runStep(connection, step));
    if (recorded != NoSchemaVersion)
        KELMORA_VERIFY_OK(SchemaVersion::record(connection, recorded));
}

// The version the database records; -1 when it cannot be read.
inline std::optional<int> recordedSchemaVersion()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return -1;
    const Result<std::optional<int>> version = SchemaVersion::recorded(connection);
    return version.ok() ? version.value() : std::optional<int>(-1);
}
