/*
 * Sets up a private ODBC environment and a test database for one test program, then lets its tests
 * change and query that database beside the program under test. The process is prepared once,
 * before other use; each recreate() then closes the fixture's connection, rewrites the files and
 * settings, and empties the database on the engine the environment names. Statements go through
 * run(), which opens the single named fixture connection when needed. Work the test role may not
 * do goes through a short-lived superuser connection. Failures in this setup and in fixture
 * statements end in qFatal, so they stop the whole program, not one test.
 */
#include "testdatabase.h"

#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "driverlogs.h"
#include "embeddeddatabase.h"
#include "settings.h"
#include "shopsetup.h"
#include "sqlfailure.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

#include <memory>

namespace {
constexpr const char* DataSourceName = "kelmora";
// Shares the prefix "kelmora-test" with the two short-lived server connections below;
// programConnections() tells the fixture's connections from the program's by it, so a new fixture
// connection needs the prefix too.
constexpr const char* FixtureConnection = "kelmora-test-fixture";
constexpr const char* EngineVariable = "KELMORA_TEST_ENGINE";

// The test server, as scripts/start-test-postgres.sh describes it.
struct TestServer {
    // The fields are read from the environment at construction, so each TestServer is a snapshot
    // made where it is needed.
    QString host = qEnvironmentVariable("KELMORA_TEST_PG_HOST");
    // Unset or non-numeric text gives 0, which configured() rejects.
    int port = qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT");
    QString database = qEnvironmentVariable("KELMORA_TEST_PG_DATABASE");
    QString user = qEnvironmentVariable("KELMORA_TEST_PG_USER");
    QString password = qEnvironmentVariable("KELMORA_TEST_PG_PASSWORD");

    // An empty password passes, since a server may let the role in without one.
    bool configured() const { return !host.isEmpty() && port > 0 && !database.isEmpty() && !user.isEmpty(); }

    QString connectionText(const QString& databaseName) const
    {
        // Each arg() call fills the lowest markers left: driver and host take %1 and %2, the port
        // %3, the last three values %4 to %6. Passing those three in one call keeps a "%5" inside
        // a database name or password from being taken for a marker.
        return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;CommLog=0;Debug=0;UID=%5;PWD=%6")
            .arg(QLatin1String(DataSourceRegistry::PostgreSQLDriverName), host)
            .arg(port)
            .arg(databaseName, user, password);
    }
};

bool onServer()
{
    // Any other value, or none, means SQLite.
    return qEnvironmentVariable(EngineVariable) == QLatin1String("postgresql");
}

// The fixture's own connections close while none of the program's is open,
// and would leave a log of the test program.
void keepDriverLogsOff()
{
    if (onServer())
        DriverLogs::keepOff(QLatin1String(DataSourceRegistry::PostgreSQLDriverName));
}

// Each test program has a database of its own on the server, so that
// programs running side by side never meet.
QString serverDatabaseName()
{
    // Process 4321 gets kelmora_t4321. The name is all lower case because it goes unquoted into
    // DROP and CREATE DATABASE, where PostgreSQL folds case. The process id is available before an
    // application object exists, which prepareProcess() relies on.
    return QStringLiteral("kelmora_t%1").arg(QCoreApplication::applicationPid());
}

QTemporaryDir& folder()
{
    // Made on first use and removed with its contents when the program exits normally; qFatal
    // aborts, so the folder then stays behind.
    static QTemporaryDir instance(QDir::tempPath() + QStringLiteral("/kelmora-test-XXXXXX"));
    return instance;
}

QString pathIn(const QString& name)
{
    return folder().path() + QLatin1Char('/') + name;
}

QString databaseFile()
{
    return pathIn(QStringLiteral("kelmora.db"));
}

bool writeFile(const QString& path, const QString& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content.toUtf8());
    return true;
}

void writeOdbcFiles()
{
    // psqlODBC's entry as Debian's package writes it, with the communication
    // log on, so that a connection that lets it write one is seen.
    writeFile(pathIn(QStringLiteral("odbcinst.ini")),
              QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n\n"
                             "[%2]\nDescription=PostgreSQL ODBC driver\nDriver=%3\nDebug=0\nCommLog=1\n")
                  .arg(QLatin1String(KELMORA_SQLITE_ODBC_DRIVER),
                       QLatin1String(DataSourceRegistry::PostgreSQLDriverName),
                       QLatin1String(KELMORA_PSQL_ODBC_DRIVER)));
    // The data source is registered as the set-up registers the shop's own.
    writeFile(pathIn(QStringLiteral("odbc.ini")), QString());
    const TestServer server;
    const Outcome registered =
        onServer() ? DataSourceRegistration::registerPostgreSQL(QLatin1String(DataSourceName), server.host, server.port,
                                                            serverDatabaseName())
                   : DataSourceRegistration::registerSqlite(QLatin1String(DataSourceName), databaseFile());
    if (!registered.ok())
        qFatal("test data source not registered: %s", qPrintable(registered.error().description));
}

void writeSettings()
{
    QFile::remove(AppSettings::filePath());
    if (!onServer())
        return;
    const TestServer server;
    ConnectionSettings settings;
    settings.user = server.user;
    settings.password = server.password;
    AppSettings::store(settings);
}

QSqlDatabase fixtureDatabase()
{
    // An open connection is reused as it is. A closed one stays registered and is only given its
    // text again and reopened, since adding the same name twice would replace it with a warning.
    // The false passed to database() keeps Qt from opening the connection before its text is set.
    if (QSqlDatabase::contains(QLatin1String(FixtureConnection))) {
        QSqlDatabase existing = QSqlDatabase::database(QLatin1String(FixtureConnection), false);
        if (existing.isOpen())
            return existing;
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(FixtureConnection));
    }
    QSqlDatabase database = QSqlDatabase::database(QLatin1String(FixtureConnection), false);
    database.setDatabaseName(onServer() ? TestServer().connectionText(serverDatabaseName())
                                        : EmbeddedDatabase::connectionText(databaseFile()));
    keepDriverLogsOff();
    if (!database.open())
        qFatal("test fixture cannot open its database: %s", qPrintable(database.lastError().text()));
    return database;
}

void closeFixtureDatabase()
{
    if (!QSqlDatabase::contains(QLatin1String(FixtureConnection)))
        return;
    // Closes the connection but leaves it registered, so the next fixtureDatabase() reopens it.
    QSqlDatabase::database(QLatin1String(FixtureConnection), false).close();
}

QSqlQuery run(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query(fixtureDatabase());
    // Set before the statement runs, so that decimals arrive as text with all their digits instead
    // of being rounded to a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        qFatal("test fixture cannot prepare %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Values fill the question marks from left to right.
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    if (!query.exec())
        qFatal("test fixture cannot run %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}
}  // namespace

void TestDatabase::prepareProcess()
{
    if (!folder().isValid())
        qFatal("no temporary folder for the test database");
    // unixODBC looks for the file named by ODBCINSTINI inside the ODBCSYSINI folder, so the two
    // must be set together and match the path writeOdbcFiles() uses.
    qputenv("ODBCSYSINI", folder().path().toLocal8Bit());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", pathIn(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, pathIn(QStringLiteral("kelmora.ini")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", pathIn(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", pathIn(QStringLiteral("config")).toLocal8Bit());
    // Checked before the data source is registered, so that a missing server counts as a skip and
    // not as a failure.
    if (onServer() && !TestServer().configured()) {
        std::fputs("No PostgreSQL test server is configured (KELMORA_TEST_PG_*): skipped.\n", stdout);
        std::exit(SkippedExitCode);
    }
    writeOdbcFiles();
}

Engine TestDatabase::engine()
{
    return onServer() ? Engine::PostgreSQL : Engine::SQLite;
}

QString TestDatabase::directory()
{
    return folder().path();
}

namespace {
void recreateFile()
{
    // The empty suffix is the database file itself; the other two are SQLite's write-ahead log and
    // its shared memory, which must not outlive the file they belong to.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(databaseFile() + suffix);
    const Outcome created = ShopSetup::createEmbeddedFile(databaseFile());
    if (!created.ok())
        qFatal("test database not created: %s", qPrintable(created.error().description));
}

void runOn(QSqlDatabase& database, const QString& statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        qFatal("test server refused %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
}

// The program's database on the server, made once per test program.
void makeServerDatabase()
{
    static bool made = false;
    if (made)
        return;
    const TestServer server;
    {
        // The handle lives in a block of its own because removeDatabase() warns that the
        // connection is still in use while any copy exists.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("kelmora-test-server"));
        // Connects to the configured database, as PostgreSQL cannot drop the database a session is
        // connected to.
        database.setDatabaseName(server.connectionText(server.database));
        keepDriverLogsOff();
        if (!database.open())
            qFatal("test server cannot be reached: %s", qPrintable(database.lastError().text()));
        // Process ids come round again, so an earlier program may have left a database of this
        // name. Each statement is sent alone because neither may run inside a transaction block.
        runOn(database, QStringLiteral("DROP DATABASE IF EXISTS ") + serverDatabaseName());
        runOn(database, QStringLiteral("CREATE DATABASE ") + serverDatabaseName());
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kelmora-test-server"));
    made = true;
}

void recreateOnServer()
{
    makeServerDatabase();
    QSqlDatabase database = fixtureDatabase();
    // CASCADE takes the tables along with the triggers and functions refuse() made, so their fixed
    // names are free for the next test.
    runOn(database, QStringLiteral("DROP SCHEMA public CASCADE"));
    runOn(database, QStringLiteral("CREATE SCHEMA public"));
    const Outcome installed = ShopSetup::installTables(database);
    if (!installed.ok())
        qFatal("test schema not installed: %s", qPrintable(installed.error().description));
}
}  // namespace

void TestDatabase::recreate()
{
    // Must come first: the SQLite file is about to be deleted, and a connection left open would go
    // on using the old one.
    closeFixtureDatabase();
    writeOdbcFiles();
    writeSettings();
    if (onServer())
        recreateOnServer();
    else
        recreateFile();
}

void TestDatabase::removeDataSource()
{
    // unixODBC caches its ini files by modification time, so a rewrite within
    // the same second could go unseen: point the settings at a missing name.
    ConnectionSettings settings = AppSettings::connection();
    // The fixture itself still connects, as its text comes from the file or server values and not
    // from these settings. The next recreate() writes the settings anew.
    settings.dataSourceName = QStringLiteral("kelmora_missing");
    AppSettings::store(settings);
}

namespace {
// A trigger that refuses the statement (INSERT or UPDATE) on every row of the table.
void refuse(const QString& table, const QString& statement, const QString& name, const QString& message)
{
    // PostgreSQL triggers need a function, which may share the trigger's name. The message lands
    // inside a quoted literal, and RAISE reads a percent sign as a placeholder, so it must hold
    // neither a quote nor a percent sign. The names are fixed, so each refusal can be set up once
    // per recreate().
    if (TestDatabase::engine() == Engine::PostgreSQL) {
        TestDatabase::exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                               .arg(name, message));
        TestDatabase::exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                               .arg(name, statement, table));
        return;
    }
    // SQLite triggers run per row anyway; abort undoes the refused statement but keeps earlier
    // work of the same transaction.
    TestDatabase::exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT raise(abort, '%4'); END")
                           .arg(name, statement, table, message));
}
}  // namespace

void TestDatabase::refuseUpdatesOf(const QString& table)
{
    refuse(table, QStringLiteral("UPDATE"), QStringLiteral("refuse_change"), QStringLiteral("changes are locked"));
}

void TestDatabase::refuseNewRowsOf(const QString& table)
{
    refuse(table, QStringLiteral("INSERT"), QStringLiteral("refuse_new_row"), QStringLiteral("new rows are locked"));
}

void TestDatabase::exec(const QString& sql, const QVariantList& binds)
{
    run(sql, binds);
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query = run(sql, binds);
    // No row gives an invalid QVariant, which a test can tell from a value found.
    if (!query.next())
        return {};
    return query.value(0);
}

qint64 TestDatabase::count(const QString& table)
{
    return scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

void TestDatabase::replaceTable(const QString& table, const QString& columnDefinitions)
{
    // The table must exist, as a failed DROP ends the program.
    exec(QStringLiteral("DROP TABLE %1").arg(table));
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columnDefinitions));
}

QString TestDatabase::assignedKeyType()
{
    // SQLite assigns the key because a column of exactly this type is its row id. BY DEFAULT lets
    // an insert on PostgreSQL still give a key of its own, as SQLite does.
    return engine() == Engine::PostgreSQL ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                          : QStringLiteral("INTEGER PRIMARY KEY");
}

namespace {
// Runs the statement as the test server's own superuser (the owner of the
// cluster), who logs on without a password on the socket in the server's
// folder.
void runAsSuperuser(const QString& statement)
{
    const passwd* account = getpwuid(geteuid());
    // PostgreSQL refuses to run as root, so under root the cluster's owner is taken to be
    // postgres.
    const QString superuser = geteuid() == 0 || !account ? QStringLiteral("postgres")
                                                         : QString::fromLocal8Bit(account->pw_name);
    const TestServer server;
    const QString name = QStringLiteral("kelmora-test-superuser");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        // A server name that is a folder path makes the driver use the Unix socket there; the port
        // still picks which socket.
        database.setDatabaseName(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=postgres;UID=%4")
                                     .arg(QLatin1String(DataSourceRegistry::PostgreSQLDriverName),
                                          qEnvironmentVariable("KELMORA_TEST_PG_DIR"))
                                     .arg(server.port)
                                     .arg(superuser));
        if (!database.open())
            qFatal("test server superuser cannot log on: %s", qPrintable(database.lastError().text()));
        runOn(database, statement);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}
}  // namespace

void TestDatabase::createServerRole(const QString& role, const QString& password)
{
    QString quotedPassword = password;
    // A quote is doubled to stay inside the SQL literal: it's becomes it''s.
    quotedPassword.replace(QLatin1Char('\''), QLatin1String("''"));
    runAsSuperuser(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, quotedPassword));
}

void TestDatabase::limitServerRole(const QString& role, int connections)
{
    // Checked at logon, so connections already open stay.
    runAsSuperuser(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT %2").arg(role).arg(connections));
}

void TestDatabase::setServerRoleDefault(const QString& role, const QString& setting, const QString& value)
{
    // The value goes in unquoted, so it must be written as SQL expects it. Only sessions begun
    // afterwards see the change.
    runAsSuperuser(value.isEmpty() ? QStringLiteral("ALTER ROLE %1 RESET %2").arg(role, setting)
                                   : QStringLiteral("ALTER ROLE %1 SET %2 = %3").arg(role, setting, value));
}

void TestDatabase::insert(const QString& table, const QVariantMap& values)
{
    QStringList columns;
    QStringList marks;
    QVariantList binds;
    // One pass builds all three lists, so each mark meets its own value: id 7 and name A give
    // ("id","name") values (?,?) with 7 and A bound. Quoting keeps the case of column names on
    // PostgreSQL. An empty map gives a statement both engines refuse.
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        binds << it.value();
    }
    exec(QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         binds);
}

QList<QSqlDatabase> TestDatabase::programConnections()
{
    QList<QSqlDatabase> connections;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String("kelmora-test")))
            continue;
        // The false keeps a closed connection closed, so looking at the list opens nothing.
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isOpen())
            connections << database;
    }
    return connections;
}

void TestDatabase::reconnect()
{
    closeFixtureDatabase();
}
