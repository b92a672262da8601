/*
 * Moves the database's number columns on after a failover, passing over as many numbers as --skip
 * asks, and lists the next number of each column.
 */
#include "failovercommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "afterfailover.h"
#include "connection.h"

namespace Admin {
int afterFailover(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    bool numeric = true;
    // Without --skip this is 0 and numeric stays true; a word such as abc sets it to false. The
    // test comes before the connection, so a refused value never reaches the database.
    const qint64 skip = line.isSet("skip") ? line.value("skip").toLongLong(&numeric) : 0;
    if (!numeric || skip < 0)
        return fail(QStringLiteral("--skip takes a whole number of receipt numbers to pass over, 0 or more."));
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const Result<std::vector<AfterFailover::Advanced>> advanced = AfterFailover::advance(connection, skip);
    if (!advanced.ok())
        return fail(advanced.error());
    out() << "The server of " << settings.dataSourceName << " accepts writes. The next numbers:" << Qt::endl;
    for (const AfterFailover::Advanced& column : advanced.value())
        out() << "  " << column.table << "." << column.column << ": " << column.next << Qt::endl;
    return Success;
}
}  // namespace Admin
