#include "setupcommands.h"

#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "daybookcommand.h"
#include "embeddeddatabase.h"
#include "postgresqlserver.h"
#include "privatefiles.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"
#include "shopcommand.h"
#include "shopsetup.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

// The set-up never overwrites anything that exists. The connection password
// is never printed; the first shop password is printed once when it was
// generated, on the run that makes the counter work on its database.
namespace Admin {
namespace {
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

// The data source a set-up registers (--dsn, else the settings' one) and the
// one the counter works on. When a settings file names another that exists,
// the new one is where the counter's shop may be moved to, and the counter
// stays; without a settings file, the one it writes names the new one.
struct DataSources {
    QString registered;
    QString counter;
    bool stays = false;

    bool counterStays() const { return stays; }
};

// Read before the set-up writes anything.
DataSources dataSourcesOf(const CommandLine& line)
{
    const QString counter = AppSettings::connection().dataSourceName;
    const QString named = line.value("dsn");
    const QString registered = named.isEmpty() ? counter : named;
    return DataSources{registered, counter,
                       registered != counter && QFileInfo::exists(AppSettings::filePath())
                           && DataSourceRegistry::exists(counter)};
}

// Writes the settings file when there is none. The file may hold the
// connection password, so only its owner may read it.
Outcome ensureSettingsFile(const ConnectionSettings& connection, bool shopGiven)
{
    const QString path = AppSettings::filePath();
    if (QFileInfo::exists(path)) {
        // The shop's details given may yet go into it, on a database without their table.
        out() << "The settings file " << path
              << (shopGiven ? " exists already; its connection settings are left as they are."
                            : " exists already; it is left as it is.")
              << Qt::endl;
        return {};
    }
    if (const Outcome made = PrivateFiles::createFile(path); !made.ok())
        return made;
    if (const Outcome written = AppSettings::write(connection, QLatin1String(AppSettings::DefaultWebAddress));
        !written.ok()) {
        // The file made above is empty or cut short; left in place, the next
        // set-up would take it for the operator's own and keep it.
        QFile::remove(path);
        return written;
    }
    if (!QFileInfo::exists(path))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The settings file %1 cannot be written.").arg(path)};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out() << "Wrote the settings file " << path << "." << Qt::endl;
    return {};
}

// The settings as the set-up leaves them: a new file naming the data source
// the counter works on; an existing one that names a data source this
// computer lacks is pointed at the registered one, the rest kept.
Outcome settleSettings(const DataSources& sources, ConnectionSettings connection, bool shopGiven)
{
    connection.dataSourceName = sources.counterStays() ? sources.counter : sources.registered;
    const bool existed = QFileInfo::exists(AppSettings::filePath());
    if (const Outcome settings = ensureSettingsFile(connection, shopGiven); !settings.ok())
        return settings;
    if (!existed || sources.counterStays() || sources.registered == sources.counter)
        return {};
    ConnectionSettings pointed = AppSettings::connection();
    pointed.dataSourceName = sources.registered;
    if (const Outcome written = AppSettings::writeConnection(pointed); !written.ok())
        return written;
    out() << "The settings now name the data source " << sources.registered << "." << Qt::endl;
    return {};
}

// The shop's settings the options give, into the database the set-up
// leaves the shop in: the file made now or there before, or the one the
// data source registered before uses.
Outcome storeShopSettings(const CommandLine& line, const std::optional<QString>& databaseText, const QString& source,
                          bool newShop)
{
    Connection connection;
    ConnectionSettings settings = AppSettings::connection();
    settings.dataSourceName = source;
    const Outcome opened = databaseText ? connection.openDriverText(*databaseText) : connection.open(settings);
    if (!opened.ok())
        return DataError{opened.error().number, QStringLiteral("the shop's settings cannot be written: %1")
                                                    .arg(opened.error().description)};
    return storeGivenShopSettings(connection, line, newShop);
}

void adviseMove(const DataSources& sources)
{
    out() << "The counter still works on the data source " << sources.counter << "; to move its shop to "
          << sources.registered << ", run: kelmora-admin move --to " << sources.registered << Qt::endl;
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

// A value that goes into a connection text as it is.
bool plainConnectionValue(const QString& value)
{
    return !value.isEmpty() && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
           && !value.contains(QLatin1Char('}'));
}

Outcome addDayBookTables(Connection& connection)
{
    const Result<QStringList> made = DayBookTables::install(connection);
    if (!made.ok())
        return made.error();
    out() << "Created the day book's, the price list's and the shop's settings' tables." << Qt::endl;
    // A shop made here holds every step: upgrades start from its version.
    return SchemaVersion::record(connection, SchemaSteps::Latest);
}

void removeDatabaseFiles(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

// A new embedded database with every table of a new shop, and the first
// password unless the shop to be moved in brings its own. A failure leaves
// no file behind.
Outcome createEmbedded(const QString& file, const QString& driver, const std::optional<FirstPassword>& password)
{
    const Outcome created = password ? ShopSetup::createEmbeddedDatabase(file, password->text, driver)
                                     : ShopSetup::createEmbeddedFile(file, driver);
    if (!created.ok())
        return created;
    Outcome added;
    {
        Connection connection;
        added = connection.openDriverText(EmbeddedDatabase::connectionText(file, driver));
        if (added.ok())
            added = addDayBookTables(connection);
    }
    if (!added.ok())
        removeDatabaseFiles(file);
    return added;
}

// The shop's tables on the server unless it holds them already, and the
// first password unless the shop to be moved in brings its own.
Outcome installOnServer(Connection& connection, const CommandLine& line, const std::optional<FirstPassword>& password)
{
    QSqlDatabase& database = connection.database();
    if (ShopSetup::hasShopTables(database)) {
        out() << "The database holds the shop's tables already; they are left as they are." << Qt::endl;
    } else {
        if (const Outcome installed = ShopSetup::installTables(database); !installed.ok())
            return installed;
        out() << "Created the shop's tables." << Qt::endl;
        if (const Outcome added = addDayBookTables(connection); !added.ok())
            return added;
        if (password) {
            if (const Outcome stored = storeGivenShopSettings(connection, line, true); !stored.ok())
                return stored;
        }
    }
    if (!password) {
        out() << "No shop password is stored: the shop moved in brings its own." << Qt::endl;
        return {};
    }
    const Result<bool> stored = ShopSetup::storeFirstPassword(database, password->text);
    if (!stored.ok())
        return stored.error();
    if (stored.value())
        reportFirstPassword(*password);
    else
        out() << "The security table holds a password already; it is left as it is." << Qt::endl;
    return {};
}

// A data source of that name that names another database than this
// server's: setting up the server beside it would leave the counter on it.
std::optional<QString> otherDatabaseOf(const QString& name, const PostgreSQLServer& server)
{
    if (!DataSourceRegistry::exists(name))
        return std::nullopt;
    const auto value = [&](const char* key) { return DataSourceRegistry::value(name, QLatin1String(key)); };
    if (DataSourceRegistry::keeping(name) == DataSourceRegistry::Keeping::Server
        && value("Servername").compare(server.host, Qt::CaseInsensitive) == 0
        && value("Port").toInt() == server.port && value("Database") == server.database)
        return std::nullopt;
    if (DataSourceRegistry::keeping(name) == DataSourceRegistry::Keeping::File)
        return QStringLiteral("the embedded database %1").arg(value("Database"));
    return QStringLiteral("the database %1 on %2").arg(value("Database"), value("Servername"));
}
}  // namespace

int setupEmbedded(const CommandLine& line)
{
    const DataSources sources = dataSourcesOf(line);
    const QString databaseOption = line.value("database");
    if (sources.registered != sources.counter && databaseOption.isEmpty())
        return fail(QStringLiteral("setup --dsn %1 needs --database FILE: a data source of its own is for a "
                                   "database of its own.")
                        .arg(sources.registered));
    if (const Outcome checked = checkGivenShopSettings(line); !checked.ok())
        return fail(checked.error());
    const QString driverOption = line.value("driver");
    const QString driver = driverOption.isEmpty() ? QLatin1String(EmbeddedDatabase::DriverName) : driverOption;
    const QString databaseFile = QFileInfo(databaseOption.isEmpty() ? EmbeddedDatabase::defaultFilePath()
                                                                    : databaseOption)
                                     .absoluteFilePath();
    // A data source registered before (a PostgreSQL server, another file) is
    // what the program uses: a default database made beside it would only
    // print a password that logs on nowhere.
    const QString name = sources.registered;
    const bool registered = DataSourceRegistry::exists(name);
    const QString registeredDatabase = DataSourceRegistry::value(name, QStringLiteral("Database"));
    const bool usesAnother = registered && databaseOption.isEmpty()
                             && (registeredDatabase.isEmpty()
                                 || QFileInfo(registeredDatabase).absoluteFilePath() != databaseFile);
    const bool databaseExists = QFileInfo::exists(databaseFile);
    // A path the driver cannot open, or that the data source cannot hold,
    // stops the set-up before anything is written, as a refused password does.
    if (!usesAnother) {
        if (const Outcome held = DataSourceRegistration::checkSqliteValues(databaseFile, driver); !held.ok())
            return fail(held.error());
        if (const Outcome reachable = EmbeddedDatabase::checkReachable(databaseFile); !reachable.ok())
            return fail(reachable.error());
    }

    // A refused password stops the set-up before anything is written. A
    // database made for the counter's shop to be moved into gets none.
    std::optional<FirstPassword> password;
    if (!databaseExists && !usesAnother && !sources.counterStays()) {
        const Result<FirstPassword> chosen = firstPassword();
        if (!chosen.ok())
            return fail(chosen.error());
        password = chosen.value();
    }

    if (const Outcome settings = settleSettings(sources, ConnectionSettings{}, givesShopSettings(line)); !settings.ok())
        return fail(settings.error());

    if (usesAnother) {
        out() << "The data source " << name << " uses the database " << registeredDatabase
              << "; no embedded database is made." << Qt::endl;
    } else if (databaseExists) {
        out() << "The database file " << databaseFile
              << (givesShopSettings(line) ? " exists already; its tables are left as they are."
                                          : " exists already; it is left as it is.")
              << Qt::endl;
    } else {
        if (const Outcome created = createEmbedded(databaseFile, driver, password); !created.ok())
            return fail(QStringLiteral("the database %1 cannot be created: %2").arg(databaseFile, created.error().description));
        out() << "Created the database " << databaseFile << "." << Qt::endl;
        if (password)
            reportFirstPassword(*password);
        else
            out() << "No shop password is stored: the shop moved in brings its own." << Qt::endl;
    }
    // A shop moved in brings its own settings.
    const bool newShop = !usesAnother && !databaseExists && password;
    if (newShop || givesShopSettings(line)) {
        const std::optional<QString> database =
            usesAnother ? std::nullopt : std::optional(EmbeddedDatabase::connectionText(databaseFile, driver));
        if (const Outcome stored = storeShopSettings(line, database, name, newShop); !stored.ok())
            return fail(stored.error());
    }

    const Outcome source = ensureDataSource(name, [&] {
        return DataSourceRegistration::registerSqlite(name, databaseFile, driver);
    });
    if (!source.ok())
        return fail(source.error());
    if (sources.counterStays())
        adviseMove(sources);
    return Success;
}

int setupPostgreSQL(const CommandLine& line)
{
    if (const Outcome checked = checkGivenShopSettings(line); !checked.ok())
        return fail(checked.error());
    PostgreSQLServer server;
    server.host = line.value("host");
    server.database = line.value("database");
    if (const QString driver = line.value("driver"); !driver.isEmpty())
        server.driver = driver;
    if (!plainConnectionValue(server.host) || !plainConnectionValue(server.database)
        || !plainConnectionValue(server.driver))
        return fail(QStringLiteral("setup-postgresql needs --host and --database, without ';', '{' or '}'."));
    if (line.isSet("port")) {
        bool ok = false;
        server.port = line.value("port").toInt(&ok);
        if (!ok || server.port < 1 || server.port > 65535)
            return fail(QStringLiteral("--port needs a port number."));
    }
    const QString sslMode = line.isSet("ssl-mode") ? line.value("ssl-mode")
                                                   : DataSourceRegistration::defaultSslMode(server.host);
    if (!DataSourceRegistration::sslModes().contains(sslMode))
        return fail(QStringLiteral("--ssl-mode takes one of %1.").arg(DataSourceRegistration::sslModes().join(QStringLiteral(", "))));

    const DataSources sources = dataSourcesOf(line);
    const QString name = sources.registered;
    if (const std::optional<QString> other = otherDatabaseOf(name, server))
        return fail(QStringLiteral("the data source %1 exists already and uses %2, where this counter's shop stays; "
                                   "nothing was done on the server. To move the shop to the server, run this command "
                                   "again with --dsn and a new name (a data source of its own for the server), then "
                                   "kelmora-admin move --to that name.")
                        .arg(name, *other));

    std::optional<FirstPassword> password;
    if (!sources.counterStays()) {
        const Result<FirstPassword> chosen = firstPassword();
        if (!chosen.ok())
            return fail(chosen.error());
        password = chosen.value();
    }

    const bool hadSettings = QFileInfo::exists(AppSettings::filePath());
    ConnectionSettings connection = AppSettings::connection();
    if (line.isSet("user"))
        connection.user = line.value("user");
    if (const QString given = qEnvironmentVariable(ConnectionPasswordVariable); !given.isEmpty())
        connection.password = given;

    Outcome installed;
    {
        Connection onServer;
        installed = server.open(onServer, connection);
        if (installed.ok())
            installed = installOnServer(onServer, line, password);
    }
    if (!installed.ok())
        return fail(QStringLiteral("the database %1 on %2:%3 cannot be prepared: %4")
                        .arg(server.database, server.host)
                        .arg(server.port)
                        .arg(installed.error().description));

    if (const Outcome settings = settleSettings(sources, connection, false); !settings.ok())
        return fail(settings.error());
    if (hadSettings && !sources.counterStays()) {
        const ConnectionSettings kept = AppSettings::connection();
        if (kept.user != connection.user || kept.password != connection.password)
            out() << "Note: the program connects with the user and password of that file (user " << kept.user
                  << "), not with the ones used here." << Qt::endl;
    }
    const Outcome source = ensureDataSource(name, [&] {
        return DataSourceRegistration::registerPostgreSQL(name, server.host, server.port, server.database,
                                                          server.driver, sslMode);
    });
    if (!source.ok())
        return fail(source.error());
    if (sources.counterStays())
        adviseMove(sources);
    return Success;
}
}  // namespace Admin
