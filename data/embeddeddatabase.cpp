/*
 * Builds the driver's connection text and creates new database files. Creation reserves an empty
 * file, opens it over a temporary connection, switches it to WAL and installs the tables; if a
 * step after the reservation fails, the file is removed again. The temporary connection has a
 * fixed name, so two creations must not overlap.
 */
#include "embeddeddatabase.h"

#include "privatefiles.h"
#include "schema.h"
#include "sqlfailure.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {
constexpr const char* SetupConnectionName = "kelmora-embedded-setup";

Outcome createTables(QSqlDatabase& database)
{
    // WAL mode is recorded in the database file, so later connections find it set.
    QSqlQuery journal(database);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return sqlFailure(journal.lastError());
    journal.finish();
    return Schema::install(database, Engine::SQLite);
}
}  // namespace

QString EmbeddedDatabase::connectionText(const QString& filePath, const QString& driver, FileUse use)
{
    // With the defaults and /tmp/a.db this gives
    // DRIVER={SQLite3};Database=/tmp/a.db;Timeout=5000;NoCreat=1.
    QString text = QStringLiteral("DRIVER={%1};Database=%2;Timeout=%3").arg(driver, filePath).arg(BusyTimeoutMilliseconds);
    if (use == FileUse::MustExist)
        text += QStringLiteral(";NoCreat=1");
    return text;
}

QString EmbeddedDatabase::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kelmora/kelmora.db");
}

Outcome EmbeddedDatabase::create(const QString& filePath, const QString& driver)
{
    const QFileInfo file(filePath);
    if (file.exists())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The database file %1 exists already; it is left as it is.").arg(filePath)};
    // The file exists, empty and private, before the driver opens it: SQLite
    // keeps the file's mode and gives its journal files the same.
    if (const Outcome made = PrivateFiles::createFile(file.absoluteFilePath()); !made.ok())
        return made;
    Outcome outcome;
    {
        // The inner block destroys this handle before the connection is removed below; the outcome
        // is declared outside to survive it.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(SetupConnectionName));
        database.setDatabaseName(connectionText(file.absoluteFilePath(), driver, FileUse::MustExist));
        if (!database.open())
            outcome = sqlFailure(database.lastError());
        else
            outcome = createTables(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(SetupConnectionName));
    // An existing file was refused above, so this removes only what this call made.
    if (!outcome.ok())
        QFile::remove(file.absoluteFilePath());
    return outcome;
}
