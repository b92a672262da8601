#include "setupcommands.h"

#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "postgresqlserver.h"
#include "privatefiles.h"
#include "settings.h"
#include "shopsetup.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

// The set-up never overwrites anything that exists. The connection password
// is never printed; the first shop password is printed once when it was
// generated.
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

Outcome installOnServer(Connection& connection, const FirstPassword& password)
{
    QSqlDatabase& database = connection.database();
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
}  // namespace

int setupEmbedded(const CommandLine& line)
{
    const QString databaseOption = line.value("database");
    const QString driverOption = line.value("driver");
    const QString driver = driverOption.isEmpty() ? QLatin1String(EmbeddedDatabase::DriverName) : driverOption;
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
    // A path the driver cannot open stops the set-up before anything is
    // written, as a refused password does.
    if (!usesAnother) {
        if (const Outcome reachable = EmbeddedDatabase::checkReachable(databaseFile); !reachable.ok())
            return fail(reachable.error());
    }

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

int setupPostgreSQL(const CommandLine& line)
{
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
    const Result<FirstPassword> password = firstPassword();
    if (!password.ok())
        return fail(password.error());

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
            installed = installOnServer(onServer, password.value());
    }
    if (!installed.ok())
        return fail(QStringLiteral("the database %1 on %2:%3 cannot be prepared: %4")
                        .arg(server.database, server.host)
                        .arg(server.port)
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
        return DataSourceRegistration::registerPostgreSQL(name, server.host, server.port, server.database,
                                                          server.driver);
    });
    if (!source.ok())
        return fail(source.error());
    return Success;
}
}  // namespace Admin
