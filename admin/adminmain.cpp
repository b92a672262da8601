// kelmora-admin: prepares a computer for Kelmora DB. The program itself reads
// no command line, so everything that happens once per machine is here:
//
//   kelmora-admin [setup] [--database FILE] [--driver NAME]
//       the embedded SQLite database with its first password, the data
//       source and the settings file, each made only when it is missing;
//   kelmora-admin setup-postgresql --host HOST [--port PORT] --database NAME
//                                  [--user USER] [--driver NAME]
//       the shop's tables on a PostgreSQL server, its data source and the
//       settings file, for shops with several counters;
//   kelmora-admin check [--dsn NAME]
//       whether the data source's database serves the program;
//   kelmora-admin widen-password [--dsn NAME] [--yes]
//       widens a password column too narrow for the hash, after asking;
//   kelmora-admin demo --orders N [--years Y] [--seed S]
//       a demo shop in the database of the data source, which must not
//       hold any order yet;
//   kelmora-admin backup FILE [--overwrite]
//       a checked copy of the embedded database, made while the program may
//       be open; for a server, the pg_dump command;
//   kelmora-admin restore FILE
//       a checked backup in place of the embedded database, which must not
//       be open anywhere; the replaced one is kept beside it;
//   kelmora-admin export TABLE [FILE] [--overwrite]
//       customer, emp or monthly_expend as CSV (standard output without FILE).
//
// The set-up never overwrites anything that exists. The connection password is never
// printed; the first shop password is printed once when it was generated.

#include "connection.h"
#include "csvexport.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "demoshop.h"
#include "embeddeddatabase.h"
#include "kelmoraversion.h"
#include "passwordcolumn.h"
#include "privatefiles.h"
#include "schema.h"
#include "secretmemory.h"
#include "settings.h"
#include "shopbackup.h"
#include "shopcheck.h"
#include "shopsetup.h"
#include "sqlfailure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>

#include <unistd.h>

namespace {
constexpr const char* InitialPasswordVariable = "KELMORA_INITIAL_PASSWORD";
constexpr const char* ConnectionPasswordVariable = "KELMORA_DB_PASSWORD";
constexpr const char* ServerConnectionName = "kelmora-admin-server";

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString& message)
{
    err() << "kelmora-admin: " << message << Qt::endl;
    return Failure;
}

int fail(const DataError& error)
{
    return fail(error.description);
}

// The first shop password: the operator's own from the environment, or a
// fresh one that must then be shown.
struct FirstPassword {
    QString text;
    bool generated = false;
};

Result<FirstPassword> firstPassword()
{
    const QString given = qEnvironmentVariable(InitialPasswordVariable);
    if (given.isEmpty())
        return FirstPassword{ShopSetup::generatePassword(), true};
    const Result<QString> checked = ShopSetup::checkedPassword(given);
    if (!checked.ok())
        return DataError{checked.error().number,
                         checked.error().description + QStringLiteral(" (from %1)").arg(QLatin1String(InitialPasswordVariable))};
    return FirstPassword{checked.value(), false};
}

void reportFirstPassword(const FirstPassword& password)
{
    if (password.generated) {
        out() << "The first shop password is: " << password.text << Qt::endl
              << "Log on with it, then change it under Password on the main menu; it is not shown again."
              << Qt::endl;
    } else {
        out() << "The first shop password is the one given in " << InitialPasswordVariable << "." << Qt::endl;
    }
}

// Writes the settings file when there is none. The file may hold the
// connection password, so only its owner may read it.
Outcome ensureSettingsFile(const ConnectionSettings& connection)
{
    const QString path = AppSettings::filePath();
    if (QFileInfo::exists(path)) {
        out() << "The settings file " << path << " exists already; it is left as it is." << Qt::endl;
        return {};
    }
    if (const Outcome made = PrivateFiles::createFile(path); !made.ok())
        return made;
    AppSettings::store(connection);
    AppSettings::storeWebAddress(QLatin1String(AppSettings::DefaultWebAddress));
    if (!QFileInfo::exists(path))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The settings file %1 cannot be written.").arg(path)};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out() << "Wrote the settings file " << path << "." << Qt::endl;
    return {};
}

// Registers the data source through the given registration unless a data
// source of that name exists already.
template <typename Registration>
Outcome ensureDataSource(const QString& name, Registration registration)
{
    const QString existing = DataSourceRegistry::definingFile(name);
    if (!existing.isEmpty()) {
        out() << "The data source " << name << " exists already in " << existing << "; it is left as it is."
              << Qt::endl;
        return {};
    }
    if (const Outcome registered = registration(); !registered.ok())
        return registered;
    out() << "Registered the data source " << name << " in " << DataSourceRegistry::userFilePath() << "."
          << Qt::endl;
    return {};
}

int setupEmbedded(const QString& databaseOption, const QString& driver)
{
    const QString databaseFile = QFileInfo(databaseOption.isEmpty() ? EmbeddedDatabase::defaultFilePath()
                                                                    : databaseOption)
                                     .absoluteFilePath();
    // A data source registered before (a PostgreSQL server, another file) is
    // what the program uses: a default database made beside it would only
    // print a password that logs on nowhere.
    const QString name = AppSettings::connection().dataSourceName;
    const bool registered = DataSourceRegistry::exists(name);
    const QString registeredDatabase = DataSourceRegistry::value(name, QStringLiteral("Database"));
    const bool usesAnother = registered && databaseOption.isEmpty()
                             && (registeredDatabase.isEmpty()
                                 || QFileInfo(registeredDatabase).absoluteFilePath() != databaseFile);
    const bool databaseExists = QFileInfo::exists(databaseFile);

    // A refused password stops the set-up before anything is written.
    std::optional<FirstPassword> password;
    if (!databaseExists && !usesAnother) {
        const Result<FirstPassword> chosen = firstPassword();
        if (!chosen.ok())
            return fail(chosen.error());
        password = chosen.value();
    }

    if (const Outcome settings = ensureSettingsFile(ConnectionSettings{}); !settings.ok())
        return fail(settings.error());

    if (usesAnother) {
        out() << "The data source " << name << " uses the database " << registeredDatabase
              << "; no embedded database is made." << Qt::endl;
    } else if (databaseExists) {
        out() << "The database file " << databaseFile << " exists already; it is left as it is." << Qt::endl;
    } else {
        if (const Outcome created = ShopSetup::createEmbeddedDatabase(databaseFile, password->text, driver);
            !created.ok())
            return fail(QStringLiteral("the database %1 cannot be created: %2").arg(databaseFile, created.error().description));
        out() << "Created the database " << databaseFile << "." << Qt::endl;
        reportFirstPassword(*password);
    }

    const Outcome source = ensureDataSource(name, [&] {
        return DataSourceRegistration::registerSqlite(name, databaseFile, driver);
    });
    if (!source.ok())
        return fail(source.error());
    return Success;
}

// A value that goes into a connection text as it is.
bool plainConnectionValue(const QString& value)
{
    return !value.isEmpty() && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
           && !value.contains(QLatin1Char('}'));
}

Outcome installOnServer(QSqlDatabase& database, const FirstPassword& password)
{
    if (ShopSetup::hasShopTables(database)) {
        out() << "The database holds the shop's tables already; they are left as they are." << Qt::endl;
    } else {
        if (const Outcome installed = ShopSetup::installTables(database, Engine::PostgreSQL); !installed.ok())
            return installed;
        out() << "Created the shop's tables." << Qt::endl;
    }
    const Result<bool> stored = ShopSetup::storeFirstPassword(database, password.text);
    if (!stored.ok())
        return stored.error();
    if (stored.value())
        reportFirstPassword(password);
    else
        out() << "The security table holds a password already; it is left as it is." << Qt::endl;
    return {};
}

int setupPostgreSQL(const QCommandLineParser& options, const QString& driverOption)
{
    const QString host = options.value(QStringLiteral("host"));
    const QString databaseName = options.value(QStringLiteral("database"));
    const QString driver = driverOption.isEmpty() ? QLatin1String(DataSourceRegistry::PostgreSQLDriverName) : driverOption;
    if (!plainConnectionValue(host) || !plainConnectionValue(databaseName) || !plainConnectionValue(driver))
        return fail(QStringLiteral("setup-postgresql needs --host and --database, without ';', '{' or '}'."));
    int port = DataSourceRegistry::PostgreSQLDefaultPort;
    if (options.isSet(QStringLiteral("port"))) {
        bool ok = false;
        port = options.value(QStringLiteral("port")).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("--port needs a port number."));
    }
    const Result<FirstPassword> password = firstPassword();
    if (!password.ok())
        return fail(password.error());

    const bool hadSettings = QFileInfo::exists(AppSettings::filePath());
    ConnectionSettings connection = AppSettings::connection();
    if (options.isSet(QStringLiteral("user")))
        connection.user = options.value(QStringLiteral("user"));
    if (const QString given = qEnvironmentVariable(ConnectionPasswordVariable); !given.isEmpty())
        connection.password = given;

    Outcome installed;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ServerConnectionName));
        database.setDatabaseName(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4")
                                     .arg(driver, host)
                                     .arg(port)
                                     .arg(databaseName));
        database.setUserName(connection.user);
        database.setPassword(connection.password);
        if (!database.open())
            installed = sqlFailure(database.lastError());
        else
            installed = installOnServer(database, password.value());
        database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(ServerConnectionName));
    if (!installed.ok())
        return fail(QStringLiteral("the database %1 on %2:%3 cannot be prepared: %4")
                        .arg(databaseName, host)
                        .arg(port)
                        .arg(installed.error().description));

    if (const Outcome settings = ensureSettingsFile(connection); !settings.ok())
        return fail(settings.error());
    if (hadSettings) {
        const ConnectionSettings kept = AppSettings::connection();
        if (kept.user != connection.user || kept.password != connection.password)
            out() << "Note: the program connects with the user and password of that file (user " << kept.user
                  << "), not with the ones used here." << Qt::endl;
    }
    const QString name = AppSettings::connection().dataSourceName;
    const Outcome source = ensureDataSource(name, [&] {
        return DataSourceRegistration::registerPostgreSQL(name, host, port, databaseName, driver);
    });
    if (!source.ok())
        return fail(source.error());
    return Success;
}
// The connection settings, with another data source when one is named.
ConnectionSettings settingsFor(const QString& dataSourceOption)
{
    ConnectionSettings settings = AppSettings::connection();
    if (!dataSourceOption.isEmpty())
        settings.dataSourceName = dataSourceOption;
    return settings;
}

// Opens the data source, or says why not and what to do.
bool connectTo(Connection& connection, const ConnectionSettings& settings)
{
    const QString name = settings.dataSourceName;
    if (!DataSourceRegistry::exists(name)) {
        fail(QStringLiteral("there is no data source %1 on this computer; kelmora-admin setup registers it.").arg(name));
        return false;
    }
    if (const Outcome opened = connection.open(settings); !opened.ok()) {
        fail(QStringLiteral("the data source %1 does not connect: %2").arg(name, opened.error().description));
        return false;
    }
    return true;
}

int check(const QString& dataSourceOption)
{
    const ConnectionSettings settings = settingsFor(dataSourceOption);
    const QString name = settings.dataSourceName;
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const QString databaseFile = DataSourceRegistry::value(name, QStringLiteral("Database"));
    out() << "Data source " << name << " (" << DataSourceRegistry::definingFile(name) << "): driver "
          << DataSourceRegistry::value(name, QStringLiteral("Driver")) << ", database " << databaseFile << Qt::endl;

    const Result<ShopCheckReport> checked = ShopCheck::run(connection);
    if (!checked.ok())
        return fail(checked.error());
    const ShopCheckReport& report = checked.value();
    for (const TableCheck& table : report.tables) {
        if (table.exists)
            out() << table.table << ": rows found by " << table.identity.description() << Qt::endl;
    }
    if (report.password && !report.password->tooNarrow())
        out() << report.password->description() << Qt::endl;
    const QStringList problems = report.problems();
    for (const QString& problem : problems)
        out() << problem << Qt::endl;
    if (connection.engine() == Engine::SQLite) {
        for (const QString& warning : ShopCheck::privacyWarnings(databaseFile))
            out() << "warning: " << warning << Qt::endl;
    }
    if (!problems.isEmpty()) {
        out() << "The database does not serve Kelmora DB: " << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << " above." << Qt::endl;
        return Failure;
    }
    out() << "The database serves Kelmora DB." << Qt::endl;
    return Success;
}

bool confirmed(const QString& question)
{
    out() << question << " [y/N] " << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int widenPassword(const QString& dataSourceOption, bool withoutAsking)
{
    Connection connection;
    if (!connectTo(connection, settingsFor(dataSourceOption)))
        return Failure;
    const Result<PasswordColumnWidth> width = PasswordColumn::read(connection);
    if (!width.ok())
        return fail(width.error());
    if (!width.value().tooNarrow()) {
        out() << width.value().description() << "; nothing to widen." << Qt::endl;
        return Success;
    }
    out() << width.value().description() << "." << Qt::endl;
    const QString question = QStringLiteral("Declare %1.%2 as VARCHAR(%3)? The stored password is kept.")
                                 .arg(QLatin1String(PasswordColumn::Table), width.value().column)
                                 .arg(PasswordColumn::WidenedWidth);
    if (!withoutAsking && !confirmed(question)) {
        out() << "Nothing was changed." << Qt::endl;
        return Failure;
    }
    if (const Outcome widened = PasswordColumn::widen(connection); !widened.ok())
        return fail(QStringLiteral("the column cannot be widened: %1").arg(widened.error().description));
    out() << "Widened " << PasswordColumn::Table << "." << width.value().column << " to VARCHAR("
          << PasswordColumn::WidenedWidth << ")." << Qt::endl;
    return Success;
}

// The line on the terminal that a long run keeps rewriting.
void showProgress(const QString& doing, qint64 done, qint64 total)
{
    err() << "\r" << doing << ": " << done << " of " << total << " rows (" << (total > 0 ? done * 100 / total : 100)
          << "%)" << Qt::flush;
}

// Fills the shop's database with a demo shop, showing a progress line.
int fillDemoShop(const QCommandLineParser& options)
{
    DemoShop::Options demo;
    const auto number = [&](const char* name, qint64 low, qint64 high, qint64& target) {
        if (!options.isSet(QLatin1String(name)))
            return true;
        bool ok = false;
        const qint64 value = options.value(QLatin1String(name)).toLongLong(&ok);
        if (!ok || value < low || value > high)
            return false;
        target = value;
        return true;
    };
    qint64 years = demo.years;
    qint64 seed = qint64(demo.seed);
    if (!options.isSet(QStringLiteral("orders")) || !number("orders", 0, 100000000, demo.orders)
        || !number("years", 1, 100, years) || !number("seed", 0, std::numeric_limits<qint64>::max(), seed)) {
        err() << "kelmora-admin: demo needs --orders N (0 to 100000000), and takes --years Y (1 to 100) and "
                 "--seed S (a whole number from 0)." << Qt::endl;
        return UsageError;
    }
    demo.years = int(years);
    demo.seed = quint64(seed);

    Connection connection;
    if (const Outcome opened = connection.open(AppSettings::connection()); !opened.ok())
        return fail(QStringLiteral("the shop's database cannot be opened: %1").arg(opened.error().description));
    const DemoShop shop(demo);
    const auto progress = [](qint64 written, qint64 total) {
        showProgress(QStringLiteral("Writing the demo shop"), written, total);
    };
    const Outcome filled = shop.fill(connection, progress);
    err() << Qt::endl;
    if (!filled.ok())
        return fail(filled.error());
    out() << "Wrote a demo shop of " << demo.orders << " orders over " << demo.years << " years up to "
          << DemoShop::lastDay().toString(QStringLiteral("MM/dd/yyyy")) << " (seed " << demo.seed << ")."
          << Qt::endl;
    return Success;
}

// The embedded database's file, or the advice for a server's database, whose
// own tools copy and restore it.
using ServerCommand = QString (ShopStore::*)(const QString& file) const;

std::optional<ShopStore> embeddedStore(const char* tool, ServerCommand command, const QString& file)
{
    const Result<ShopStore> store = ShopBackup::locate(AppSettings::connection());
    if (!store.ok()) {
        fail(store.error());
        return std::nullopt;
    }
    if (store.value().kind == ShopStore::Kind::EmbeddedFile)
        return store.value();
    const ShopStore& server = store.value();
    fail(QStringLiteral("the data source %1 uses the database %2 on the PostgreSQL server %3:%4, which kelmora-admin "
                        "does not copy or replace; the server's own %5 does, as the README's \"Keeping the shop's "
                        "data safe\" tells:\n  %6")
             .arg(server.dataSourceName, server.database, server.host, server.port, QLatin1String(tool),
                  (server.*command)(file)));
    return std::nullopt;
}

QString refusedExisting(const QString& file)
{
    return QStringLiteral("%1 exists already; it is left as it is. Name another file, or add --overwrite to replace it.")
        .arg(file);
}

int backupDatabase(const QString& file, bool overwrite)
{
    const std::optional<ShopStore> store = embeddedStore("pg_dump", &ShopStore::serverBackupCommand, file);
    if (!store)
        return Failure;
    if (!overwrite && QFileInfo::exists(file))
        return fail(refusedExisting(file));
    const Result<FileCheck> copied = ShopBackup::backup(*store, AppSettings::connection(), file,
                                                        overwrite ? ShopBackup::Existing::Replace : ShopBackup::Existing::Keep);
    if (!copied.ok())
        return fail(QStringLiteral("no backup was made: %1").arg(copied.error().description));
    out() << "Copied the database " << store->file << " to " << QFileInfo(file).absoluteFilePath()
          << " (readable by its owner only)." << Qt::endl
          << "Checked the copy: integrity ok, every table and column the program uses; "
          << copied.value().rowCountText() << "." << Qt::endl;
    return Success;
}

int restoreDatabase(const QString& file)
{
    const std::optional<ShopStore> store = embeddedStore("pg_restore", &ShopStore::serverRestoreCommand, file);
    if (!store)
        return Failure;
    const Result<ShopBackup::Restored> restored = ShopBackup::restore(*store, file);
    if (!restored.ok())
        return fail(QStringLiteral("nothing was changed: %1").arg(restored.error().description));
    out() << "Checked " << QFileInfo(file).absoluteFilePath()
          << ": integrity ok, every table and column the program uses; " << restored.value().check.rowCountText() << "."
          << Qt::endl;
    if (restored.value().keptAs.isEmpty())
        out() << "There was no database " << store->file << " to keep." << Qt::endl;
    else
        out() << "Kept the database it replaces as " << restored.value().keptAs << "." << Qt::endl;
    out() << "Restored it as the database " << store->file << "." << Qt::endl;
    return Success;
}

QString rowsOf(qint64 rows, const QString& table)
{
    return QStringLiteral("%1 %2 of %3").arg(rows).arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), table);
}

// Writes the table as CSV into the file, made private beside its place and
// renamed there once complete, or to standard output.
int exportTable(const QString& table, const QString& file, bool overwrite)
{
    if (const Outcome checked = CsvExport::checkTable(table); !checked.ok())
        return fail(checked.error());
    if (!file.isEmpty() && !overwrite && QFileInfo::exists(file))
        return fail(refusedExisting(file));
    Connection connection;
    if (!connectTo(connection, AppSettings::connection()))
        return Failure;

    constexpr qint64 RowsWorthAProgressLine = 10000;
    const bool onTerminal = isatty(STDERR_FILENO);
    bool progressShown = false;
    const auto progress = [&](qint64 written, qint64 total) {
        if (!onTerminal || total < RowsWorthAProgressLine)
            return;
        progressShown = true;
        showProgress(QStringLiteral("Exporting ") + table, written, total);
    };
    const auto exported = [&](QIODevice& device) {
        const Result<qint64> written = CsvExport::write(connection, table, device, progress);
        if (progressShown)
            err() << Qt::endl;
        return written;
    };

    if (file.isEmpty()) {
        QFile standardOutput;
        if (!standardOutput.open(stdout, QIODevice::WriteOnly))
            return fail(QStringLiteral("standard output cannot be written."));
        const Result<qint64> written = exported(standardOutput);
        if (!written.ok())
            return fail(QStringLiteral("the export stopped: %1").arg(written.error().description));
        err() << "Exported " << rowsOf(written.value(), table) << "." << Qt::endl;
        return Success;
    }
    const QFileInfo target(file);
    if (const Outcome folder = PrivateFiles::makeFolder(target.absolutePath()); !folder.ok())
        return fail(folder.error());
    QTemporaryFile partial(QStringLiteral("%1/.%2.partial-XXXXXX").arg(target.absolutePath(), target.fileName()));
    if (!partial.open())
        return fail(QStringLiteral("no file can be made in %1: %2").arg(target.absolutePath(), partial.errorString()));
    const Result<qint64> written = exported(partial);
    if (!written.ok())
        return fail(QStringLiteral("the export stopped, and %1 was not written: %2").arg(file, written.error().description));
    if (!partial.flush())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file, partial.errorString()));
    // A temporary file renamed is still removed with it unless told otherwise.
    const bool placed = overwrite ? std::rename(QFile::encodeName(partial.fileName()).constData(),
                                                QFile::encodeName(target.absoluteFilePath()).constData()) == 0
                                  : partial.rename(target.absoluteFilePath());
    partial.setAutoRemove(!placed);
    if (!placed)
        return fail(QStringLiteral("%1 cannot be written.").arg(file));
    out() << "Exported " << rowsOf(written.value(), table) << " to " << target.absoluteFilePath()
          << " (readable by its owner only)." << Qt::endl;
    return Success;
}
}  // namespace

int main(int argc, char** argv)
{
    // The process holds the connection password and a first shop password.
    (void)SecretMemory::forbidCoreDumps();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmora-admin"));
    QCoreApplication::setApplicationVersion(QLatin1String(KelmoraVersion::Text));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares this computer for Kelmora DB; nothing that exists is overwritten.\n\n"
                       "setup (the default): the embedded database with its first password, the data source "
                       "and the settings file.\n"
                       "setup-postgresql: the shop's tables on a PostgreSQL server, its data source and the "
                       "settings file.\n"
                       "check: whether the data source's database has every table and column the program uses; "
                       "exits with 0 when it does.\n"
                       "widen-password: widens a password column too narrow for the stored hash, after asking.\n"
                       "demo: fills a database that holds no order yet with a demo shop.\n"
                       "backup FILE: a checked copy of the embedded database, made while the program may be open; "
                       "for a PostgreSQL server, the pg_dump command.\n"
                       "restore FILE: a checked backup in place of the embedded database, which no program may "
                       "hold open; the replaced database is kept beside it under a dated name.\n"
                       "export TABLE [FILE]: customer, emp or monthly_expend as CSV, to standard output without "
                       "FILE; security is never exported.\n\n"
                       "The first shop password is taken from %1 when set, otherwise generated and printed "
                       "once. setup-postgresql connects with the user and password of the settings, or with "
                       "--user and the password in %2.")
            .arg(QLatin1String(InitialPasswordVariable), QLatin1String(ConnectionPasswordVariable)));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("setup (default), setup-postgresql, check, widen-password, demo, backup FILE, "
                                                "restore FILE or export TABLE [FILE]"),
                                 QStringLiteral("[command]"));
    parser.addOptions({
        {QStringLiteral("database"),
         QStringLiteral("setup: the database file (default %1). setup-postgresql: the database on the server.")
             .arg(EmbeddedDatabase::defaultFilePath()),
         QStringLiteral("name")},
        {QStringLiteral("driver"),
         QStringLiteral("The ODBC driver's name in the driver list or its library (default %1, or %2 for "
                        "setup-postgresql).")
             .arg(QLatin1String(EmbeddedDatabase::DriverName), QLatin1String(DataSourceRegistry::PostgreSQLDriverName)),
         QStringLiteral("driver")},
        {QStringLiteral("host"), QStringLiteral("setup-postgresql: the server's host name or address."),
         QStringLiteral("host")},
        {QStringLiteral("port"),
         QStringLiteral("setup-postgresql: the server's port (default %1).").arg(DataSourceRegistry::PostgreSQLDefaultPort),
         QStringLiteral("port")},
        {QStringLiteral("user"), QStringLiteral("setup-postgresql: the user to connect as (default: the settings')."),
         QStringLiteral("user")},
        {QStringLiteral("dsn"),
         QStringLiteral("check, widen-password: the data source (default: the settings', %1).")
             .arg(AppSettings::connection().dataSourceName),
         QStringLiteral("name")},
        {QStringLiteral("yes"), QStringLiteral("widen-password: widen without asking.")},
        {QStringLiteral("orders"), QStringLiteral("demo: the number of orders."), QStringLiteral("N")},
        {QStringLiteral("years"), QStringLiteral("demo: the years they cover (default 10)."), QStringLiteral("Y")},
        {QStringLiteral("seed"), QStringLiteral("demo: the seed; the same seed gives the same shop (default 1)."),
         QStringLiteral("S")},
        {QStringLiteral("overwrite"), QStringLiteral("backup, export: replace FILE when it exists.")},
    });
    if (!parser.parse(app.arguments())) {
        err() << "kelmora-admin: " << parser.errorText() << Qt::endl;
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out() << "kelmora-admin " << KelmoraVersion::Text << Qt::endl;
        return Success;
    }

    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0, QStringLiteral("setup"));
    // The commands that take arguments after their name, with their usage.
    static const struct {
        const char* name;
        qsizetype least;
        qsizetype most;
        const char* usage;
    } withArguments[] = {
        {"backup", 1, 1, "backup FILE"},
        {"restore", 1, 1, "restore FILE"},
        {"export", 1, 2, "export TABLE [FILE]"},
    };
    const auto takes = std::find_if(std::begin(withArguments), std::end(withArguments),
                                    [&](const auto& entry) { return command == QLatin1String(entry.name); });
    const qsizetype arguments = positional.size() - 1;
    if (takes == std::end(withArguments) && arguments > 0) {
        err() << "kelmora-admin: one command at most." << Qt::endl;
        return UsageError;
    }
    if (takes != std::end(withArguments) && (arguments < takes->least || arguments > takes->most)) {
        err() << "kelmora-admin: usage: kelmora-admin " << takes->usage << Qt::endl;
        return UsageError;
    }
    const bool mayOverwrite = command == QLatin1String("backup") || command == QLatin1String("export");
    if (!mayOverwrite && parser.isSet(QStringLiteral("overwrite"))) {
        err() << "kelmora-admin: --overwrite belongs to backup and export." << Qt::endl;
        return UsageError;
    }
    const QString driver = parser.value(QStringLiteral("driver"));
    const bool inspects = command == QLatin1String("check") || command == QLatin1String("widen-password");
    if (!inspects && (parser.isSet(QStringLiteral("dsn")) || parser.isSet(QStringLiteral("yes")))) {
        err() << "kelmora-admin: --dsn and --yes belong to check and widen-password." << Qt::endl;
        return UsageError;
    }
    if (command == QLatin1String("check"))
        return check(parser.value(QStringLiteral("dsn")));
    if (command == QLatin1String("widen-password"))
        return widenPassword(parser.value(QStringLiteral("dsn")), parser.isSet(QStringLiteral("yes")));
    if (command == QLatin1String("setup")) {
        if (parser.isSet(QStringLiteral("host")) || parser.isSet(QStringLiteral("port")) || parser.isSet(QStringLiteral("user"))) {
            err() << "kelmora-admin: --host, --port and --user belong to setup-postgresql." << Qt::endl;
            return UsageError;
        }
        return setupEmbedded(parser.value(QStringLiteral("database")),
                             driver.isEmpty() ? QLatin1String(EmbeddedDatabase::DriverName) : driver);
    }
    if (command == QLatin1String("setup-postgresql"))
        return setupPostgreSQL(parser, driver);
    if (command == QLatin1String("demo"))
        return fillDemoShop(parser);
    if (command == QLatin1String("backup"))
        return backupDatabase(positional.at(1), parser.isSet(QStringLiteral("overwrite")));
    if (command == QLatin1String("restore"))
        return restoreDatabase(positional.at(1));
    if (command == QLatin1String("export"))
        return exportTable(positional.at(1), positional.value(2), parser.isSet(QStringLiteral("overwrite")));
    err() << "kelmora-admin: unknown command " << command << "; try --help." << Qt::endl;
    return UsageError;
}
