// What the check says of the shop's server: which it is and whether it takes
// writes, and the connections its counters need against what it allows.

#include "connection.h"
#include "limitedrole.h"
#include "servercheck.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

// Runs ServerCheck on an open connection and compares its report: none for an SQLite file, and for
// PostgreSQL the lines and problems that follow from the connecting role's limits. Each server row
// sets up its LimitedRole first, connects with that role's settings and then checks. The expected
// figures rest on a test server that allows 200 connections and keeps 3 of them back, so one set
// up otherwise fails these tests.
class ServerCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    void fileHereHasNoServer()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("a server's database");
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        const Result<std::optional<ServerCheckReport>> checked = ServerCheck::run(connection);
        KELMORA_VERIFY_OK(checked);
        // Two layers: the check itself succeeded, and the optional inside is empty because there
        // is no server to report on.
        QVERIFY(!checked.value());
    }

    void serverIsNamedWithItsConnections_data()
    {
        QTest::addColumn<int>("roleLimit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("limits");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("problem");
        // A counter needs 5 connections: a limit of 10 has room for 2, a limit of 3 for less than
        // one, and the server's own 197 for 39, as 39 times 5 is 195.
        QTest::newRow("a role of ten") << 10 << false << ", the role %1 at most 10" << "room for 2 counters at once" << "";
        QTest::newRow("a role of three") << 3 << false << ", the role %1 at most 3" << "fewer than one counter's; a counter then reads with the connections it can have, down to its own" << "";
        QTest::newRow("every transaction read-only")
            << -1 << true << "" << "room for 39 counters at once" << "makes every transaction read-only";
    }

    void serverIsNamedWithItsConnections()
    {
        QFETCH(int, roleLimit);
        QFETCH(bool, readOnly);
        QFETCH(QString, limits);
        QFETCH(QString, room);
        QFETCH(QString, problem);
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("only a server has connection limits and standbys");
        // Declared before the connection, so it is destroyed after it: the role outlasts the
        // session that uses it.
        LimitedRole role(roleLimit);
        // Has to come before the connection is opened, so that the session starts with the role
        // already read-only.
        if (readOnly)
            role.makeReadOnly();
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(role.settings()));
        const Result<std::optional<ServerCheckReport>> checked = ServerCheck::run(connection);
        KELMORA_VERIFY_OK(checked);
        QVERIFY(checked.value());
        const ServerCheckReport& report = *checked.value();
        const QString server = qEnvironmentVariable("KELMORA_TEST_PG_HOST") + QLatin1Char(':')
                               + qEnvironmentVariable("KELMORA_TEST_PG_PORT");
        const QStringList lines = report.lines();
        // Expected of the read-only row too: this line tells of the server, while the role's
        // setting shows among the problems.
        QCOMPARE(lines.value(0), QStringLiteral("server: %1, the primary (takes writes)").arg(server));
        // The test server allows 200 connections, 3 of them kept for its superusers.
        QVERIFY2(lines.value(1).startsWith(QStringLiteral(
                     "connections: each counter needs up to 5 on the server with its order screen open (1 of its own "
                     "and 4 reading, the shop's reading connections), and 1 more for each other window open at once; "
                     "the server allows 197 (max_connections 200, 3 kept for its superusers)%1; ")
                                               .arg(limits.contains(QLatin1String("%1")) ? limits.arg(role.roleName())
                                                                                        : limits)),
                 qPrintable(lines.value(1)));
        QVERIFY2(lines.value(1).endsWith(room), qPrintable(lines.value(1)));
        // An empty text is contained in any other, so this proves nothing for rows without a
        // problem; the next comparison makes sure that those report none.
        QCOMPARE(report.problems().join(QLatin1Char('|')).contains(problem), true);
        QCOMPARE(report.problems().isEmpty(), problem.isEmpty());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ServerCheckTest)
#include "tst_servercheck.moc"
