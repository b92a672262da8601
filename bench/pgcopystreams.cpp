/*
 * Runs every statement as a COPY on its own thread and libpq connection, drops the rows as they
 * arrive and counts only their bytes. The time spans connecting, copying and closing of all
 * streams; it becomes -1 if one stream fails or no byte comes.
 */
#include "pgcopystreams.h"

#include <QElapsedTimer>

#include <libpq-fe.h>

#include <atomic>
#include <thread>

namespace {
bool copyOut(const QByteArray& connectionInfo, const QByteArray& statement, std::atomic<qint64>& bytes)
{
    PGconn* connection = PQconnectdb(connectionInfo.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        // libpq hands back an object even for a failed connection, and it still has to be freed.
        PQfinish(connection);
        return false;
    }
    bool ok = false;
    if (PGresult* started = PQexec(connection, statement.constData())) {
        ok = PQresultStatus(started) == PGRES_COPY_OUT;
        PQclear(started);
    }
    qint64 taken = 0;
    char* row = nullptr;
    int length = 0;
    // Blocks until a row is there; -1 marks the end of the copy and -2 an error.
    while (ok && (length = PQgetCopyData(connection, &row, 0)) > 0) {
        taken += length;
        PQfreemem(row);
    }
    ok = ok && length == -1;
    // The server's verdict on the COPY comes only after its data.
    while (PGresult* rest = PQgetResult(connection)) {
        ok = ok && PQresultStatus(rest) == PGRES_COMMAND_OK;
        PQclear(rest);
    }
    PQfinish(connection);
    bytes += taken;
    return ok;
}
}  // namespace

double PgCopyStreams::readMs(const QString& connectionInfo, const std::vector<QString>& statements)
{
    const QByteArray info = connectionInfo.toUtf8();
    std::atomic<qint64> bytes{0};
    std::atomic<bool> failed{false};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> streams;
    for (const QString& statement : statements) {
        const QByteArray copy = QStringLiteral("COPY (%1) TO STDOUT").arg(statement).toUtf8();
        // copy is captured by value, since it ends with each turn of the loop.
        streams.emplace_back([&, copy] {
            if (!copyOut(info, copy, bytes))
                failed = true;
        });
    }
    for (std::thread& stream : streams)
        stream.join();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return failed || bytes.load() == 0 ? -1 : ms;
}
