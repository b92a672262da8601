#include "testdatabase.h"

#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "settings.h"
#include "sqlfailure.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {
constexpr const char* DataSourceName = "kelmora";
constexpr const char* FixtureConnection = "kelmora-test-fixture";

QTemporaryDir& folder()
{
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
    writeFile(pathIn(QStringLiteral("odbcinst.ini")),
              QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n")
                  .arg(QLatin1String(KELMORA_SQLITE_ODBC_DRIVER)));
    // The data source is registered as the set-up registers the shop's own.
    writeFile(pathIn(QStringLiteral("odbc.ini")), QString());
    const Outcome registered = DataSourceRegistry::registerSqlite(QLatin1String(DataSourceName), databaseFile());
    if (!registered.ok())
        qFatal("test data source not registered: %s", qPrintable(registered.error().description));
}

QSqlDatabase fixtureDatabase()
{
    if (QSqlDatabase::contains(QLatin1String(FixtureConnection))) {
        QSqlDatabase existing = QSqlDatabase::database(QLatin1String(FixtureConnection), false);
        if (existing.isOpen())
            return existing;
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(FixtureConnection));
    }
    QSqlDatabase database = QSqlDatabase::database(QLatin1String(FixtureConnection), false);
    database.setDatabaseName(EmbeddedDatabase::connectionText(databaseFile()));
    if (!database.open())
        qFatal("test fixture cannot open its database: %s", qPrintable(database.lastError().text()));
    return database;
}

void closeFixtureDatabase()
{
    if (!QSqlDatabase::contains(QLatin1String(FixtureConnection)))
        return;
    QSqlDatabase::database(QLatin1String(FixtureConnection), false).close();
}

QSqlQuery run(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query(fixtureDatabase());
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        qFatal("test fixture cannot prepare %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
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
    qputenv("ODBCSYSINI", folder().path().toLocal8Bit());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", pathIn(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, pathIn(QStringLiteral("kelmora.ini")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", pathIn(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", pathIn(QStringLiteral("config")).toLocal8Bit());
    writeOdbcFiles();
}

Engine TestDatabase::engine()
{
    return Engine::SQLite;
}

QString TestDatabase::directory()
{
    return folder().path();
}

void TestDatabase::recreate()
{
    closeFixtureDatabase();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(databaseFile() + suffix);
    QFile::remove(AppSettings::filePath());
    writeOdbcFiles();
    const Outcome created = EmbeddedDatabase::create(databaseFile());
    if (!created.ok())
        qFatal("test database not created: %s", qPrintable(created.error().description));
}

void TestDatabase::removeDataSource()
{
    // unixODBC caches its ini files by modification time, so a rewrite within
    // the same second could go unseen: point the settings at a missing name.
    ConnectionSettings settings = AppSettings::connection();
    settings.dataSourceName = QStringLiteral("kelmora_missing");
    AppSettings::store(settings);
}

void TestDatabase::exec(const QString& sql, const QVariantList& binds)
{
    run(sql, binds);
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query = run(sql, binds);
    if (!query.next())
        return {};
    return query.value(0);
}

qint64 TestDatabase::count(const QString& table)
{
    return scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}
