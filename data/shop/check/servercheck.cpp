/*
 * Asks a PostgreSQL server, in one statement, for its limits, its present use and whether it takes
 * writes, and turns the answers into lines for the operator. ServerCheck::run fills the report
 * once; after that, the report's methods work on its fields alone. allowed() brings the limits
 * down to one number, which lines() divides by what a counter needs. problems() looks only at
 * whether writes are possible, so a shortage of connections is told in lines() but is no problem.
 */
#include "servercheck.h"

#include "connection.h"
#include "dialect.h"
#include "shopsettings.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// A limit of -1 is none.
std::optional<int> limitOf(const QVariant& value)
{
    // Null and negative both become no limit, while 0 stays a limit that allows no connection at
    // all.
    if (value.isNull() || value.toInt() < 0)
        return std::nullopt;
    return value.toInt();
}
}  // namespace

int ServerCheckReport::allowed() const
{
    // The smallest limit wins: 100 connections less 3 reserved leave 97, and a role limit of 20
    // brings that to 20. The floor of 0 covers a reserve larger than the maximum.
    int most = std::max(maxConnections - reservedConnections, 0);
    if (roleLimit)
        most = std::min(most, *roleLimit);
    if (databaseLimit)
        most = std::min(most, *databaseLimit);
    return most;
}

QStringList ServerCheckReport::lines() const
{
    QStringList lines;
    lines << (inRecovery ? QStringLiteral("server: %1, a standby (read-only, in recovery)").arg(server)
                         : QStringLiteral("server: %1, the primary (takes writes)").arg(server));
    QString limits = QStringLiteral("the server allows %1 (max_connections %2, %3 kept for its superusers)")
                         .arg(std::max(maxConnections - reservedConnections, 0))
                         .arg(maxConnections)
                         .arg(reservedConnections);
    if (roleLimit)
        limits += QStringLiteral(", the role %1 at most %2").arg(role).arg(*roleLimit);
    if (databaseLimit)
        limits += QStringLiteral(", this database at most %1").arg(*databaseLimit);
    // Whole division drops a remainder that serves no full counter: with 4 reading connections a
    // counter needs 5, so 23 allowed give 4 counters, and 4 allowed give 0.
    const int counters = allowed() / perCounter();
    const QString room = counters == 0 ? QStringLiteral("fewer than one counter's; a counter then reads with the "
                                                        "connections it can have, down to its own")
                         : counters == 1 ? QStringLiteral("room for 1 counter at once")
                                         : QStringLiteral("room for %1 counters at once").arg(counters);
    lines << QStringLiteral("connections: each counter needs up to %1 on the server with its order screen open (1 of "
                            "its own and %2 reading, the shop's reading connections), and 1 more for each other "
                            "window open at once; %3; %4 in use now: %5")
                 .arg(perCounter())
                 .arg(readingConnections)
                 .arg(limits)
                 .arg(inUse)
                 .arg(room);
    return lines;
}

QStringList ServerCheckReport::problems() const
{
    // The standby is told first and alone, since it has a remedy of its own: another server.
    if (inRecovery)
        return {QStringLiteral("the server %1 is a read-only standby: every save would fail; point the data source "
                               "at the primary server")
                    .arg(server)};
    if (readOnlyByDefault)
        return {QStringLiteral("the server %1 makes every transaction read-only (default_transaction_read_only): "
                               "every save would fail")
                    .arg(server)};
    return {};
}

// The statement is PostgreSQL's, the one server engine the program knows;
// a database that is a file here is never asked.
Result<std::optional<ServerCheckReport>> ServerCheck::run(Connection& connection)
{
    // An empty optional inside a successful result tells "does not apply" apart from a failed
    // query.
    if (connection.dialect().capabilities().keepsAFileHere)
        return std::optional<ServerCheckReport>();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // The order of the selected columns is the order of the value() indexes below, so both change
    // together. The server address is null over a local socket, hence the coalesce. The count
    // takes in the clients of every database and role on the server, this connection included.
    if (!query.exec(QStringLiteral(
            "SELECT coalesce(host(inet_server_addr()), 'local socket') || ':' || current_setting('port'), "
            "current_setting('max_connections')::int, current_setting('superuser_reserved_connections')::int, "
            "(SELECT rolconnlimit FROM pg_roles WHERE rolname = current_user), "
            "(SELECT datconnlimit FROM pg_database WHERE datname = current_database()), current_user, "
            "(SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'), "
            "pg_is_in_recovery()::int, (current_setting('default_transaction_read_only') = 'on')::int"))
        || !query.next())
        return sqlFailure(query.lastError());
    ServerCheckReport report;
    report.server = query.value(0).toString();
    report.maxConnections = query.value(1).toInt();
    report.reservedConnections = query.value(2).toInt();
    report.roleLimit = limitOf(query.value(3));
    report.databaseLimit = limitOf(query.value(4));
    report.role = query.value(5).toString();
    report.inUse = query.value(6).toInt();
    report.inRecovery = query.value(7).toInt() != 0;
    report.readOnlyByDefault = query.value(8).toInt() != 0;
    // Ends the open result before the same connection is handed to ShopSettings.
    query.finish();
    report.readingConnections = ShopSettings::readingConnections(connection);
    return std::optional(report);
}
