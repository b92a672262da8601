#pragma once

// A PostgreSQL server of a test program's own, started by the project's
// test script when the program starts and removed when it ends: for the
// tests that stop it, or make a standby of it, never the server the other
// test programs share. Header only.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace OwnServerSupport {
// The server's folder and port, as the start script exports them.
struct OwnServer {
    QString folder;
    QString port;
    QString binaries;

    bool started() const { return !folder.isEmpty(); }

    // Runs a PostgreSQL tool as the owner of the cluster (the postgres
    // system user when the tests run as root).
    bool run(const QString& tool, const QString& arguments) const
    {
        const QString owner = geteuid() == 0 ? QStringLiteral("runuser -u postgres -- ") : QString();
        const QString command =
            owner + binaries + QLatin1Char('/') + tool + QLatin1Char(' ') + arguments + QStringLiteral(" >/dev/null");
        return std::system(command.toLocal8Bit().constData()) == 0;
    }

    bool stop() const { return run(QStringLiteral("pg_ctl"), QStringLiteral("stop -D %1/data -m fast -w -t 60").arg(folder)); }

    bool startAgain() const
    {
        return run(QStringLiteral("pg_ctl"),
                   QStringLiteral("start -D %1/data -w -t 60 -l %1/server.log -o \"-c listen_addresses=127.0.0.1 "
                                  "-c unix_socket_directories=%1 -c port=%2 -c fsync=off\"")
                       .arg(folder, port));
    }
};

inline OwnServer& ownServer()
{
    static OwnServer server;
    return server;
}

inline QString scriptsFolder()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../scripts"));
}

inline QString newestBinaries()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return found.isEmpty() ? QString() : versions.absoluteFilePath(found.last() + QStringLiteral("/bin"));
}

// Starts the server and points this program's tests at it; without
// PostgreSQL on the computer nothing happens and the tests skip.
inline void startOwnServer()
{
    OwnServer& server = ownServer();
    server.binaries = newestBinaries();
    if (server.binaries.isEmpty() || !QFileInfo::exists(server.binaries + QStringLiteral("/pg_ctl")))
        return;
    const QString command =
        QStringLiteral("bash %1/start-test-postgres.sh 2>/dev/null").arg(scriptsFolder());
    FILE* script = popen(command.toLocal8Bit().constData(), "r");
    if (!script)
        return;
    char line[1024];
    QMap<QString, QString> exported;
    while (std::fgets(line, sizeof line, script)) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.startsWith(QLatin1String("export ")))
            continue;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        exported.insert(text.mid(7, equals - 7), text.mid(equals + 1));
    }
    if (pclose(script) != 0 || !exported.contains(QStringLiteral("KELMORA_TEST_PG_DIR")))
        return;
    for (auto it = exported.begin(); it != exported.end(); ++it)
        qputenv(it.key().toLocal8Bit().constData(), it.value().toLocal8Bit());
    qputenv("KELMORA_TEST_ENGINE", "postgresql");
    server.folder = exported.value(QStringLiteral("KELMORA_TEST_PG_DIR"));
    server.port = exported.value(QStringLiteral("KELMORA_TEST_PG_PORT"));
}

inline void removeOwnServer()
{
    if (!ownServer().started())
        return;
    const QString command =
        QStringLiteral("bash %1/stop-test-postgres.sh %2").arg(scriptsFolder(), ownServer().folder);
    if (std::system(command.toLocal8Bit().constData()) != 0)
        std::fputs("the test's own server was not removed\n", stderr);
}
}  // namespace OwnServerSupport

using OwnServerSupport::OwnServer;
using OwnServerSupport::ownServer;
using OwnServerSupport::removeOwnServer;
using OwnServerSupport::startOwnServer;
