#include "readpace.h"

#include "connection.h"
#include "recordset.h"
#include "schema.h"
#include "tablereader.h"

#include <algorithm>
#include <atomic>

int rowsPerBlock(Connection& connection, const QString& table)
{
    // The kinds a record set gives the columns, since they set the widths
    // bound and so the rows of a block.
    const OdbcBlockReader::KindOf kinds = [&table](const QString& name, ColumnKind driverKind) {
        const TableSpec* spec = Schema::table(table);
        const ColumnSpec* known = spec ? spec->column(name) : nullptr;
        return known ? known->kind : driverKind;
    };
    TableReader reader(connection);
    reader.setMaxStreams(1);
    Result<TableReader::Plan> plan = reader.plan(table, {}, kinds);
    if (!plan.ok())
        return 0;
    // The rest of the table is not needed: the read stops after the first
    // block, and what it then returns does not matter.
    std::atomic<bool> stop = false;
    plan.value().options.stop = &stop;
    std::size_t rows = 0;
    const auto first = [&](const TableReader::Stores& stores) {
        rows = stores.empty() ? 0 : stores.front().size();
        stop = true;
    };
    (void)TableReader::read(plan.value(), first);
    return int(rows);
}

std::chrono::milliseconds ReadPace::pauseAfterBlock(Connection& connection, const QString& table) const
{
    if (pause.count() <= 0)
        return {};
    const qint64 blockRows = std::max(rowsPerBlock(connection, table), 1);
    const qint64 paced = std::max(rows, 1);
    return std::chrono::milliseconds(std::max<qint64>((pause.count() * blockRows + paced / 2) / paced, 1));
}

void ReadPace::apply(RecordSet& set, Connection& connection, const QString& table,
                     std::chrono::milliseconds stagger) const
{
    set.setReadPacing(pauseAfterBlock(connection, table), stagger);
}
