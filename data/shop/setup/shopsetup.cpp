/*
 * Sets up a new shop database: its tables, and the hash of the first password in security. An
 * embedded database is made in two passes, each over its own named QODBC connection to the same
 * file: createEmbeddedFile makes the private file and its tables, then storeIntoFile adds the
 * hash. installTables, hasShopTables and storeFirstPassword work on a connection the caller has
 * opened. A password is hashed as it is passed in; trimming and the length limit are applied by
 * checkedPassword alone.
 */
#include "shopsetup.h"

#include "dialect.h"
#include "embeddeddatabase.h"
#include "passwordhash.h"
#include "privatefiles.h"
#include "schema.h"
#include "schemasteps.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
constexpr const char* PasswordConnectionName = "kelmora-setup-first-password";
constexpr const char* TablesConnectionName = "kelmora-embedded-setup";
// 24 capitals, 24 small letters and 8 digits make 56 characters, so generatePassword draws an
// index from 0 to 55.
constexpr QStringView PasswordAlphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";

// Takes the companion files along with the database, since a leftover log or journal could be
// taken for part of a later database of the same name. Names that do not exist are passed over.
void removeDatabaseFiles(const QString& filePath)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(filePath + suffix);
}

Outcome createEmbeddedTables(QSqlDatabase& database)
{
    // The mode is set before installTables begins its transaction, because SQLite cannot switch to
    // WAL inside one. WAL mode is kept in the file, so later connections find it set.
    QSqlQuery journal(database);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return sqlFailure(journal.lastError());
    journal.finish();
    return ShopSetup::installTables(database);
}

// A connection straight to the file, which must exist: the driver would
// otherwise make an empty one.
Outcome storeIntoFile(const QString& filePath, const QString& password, const QString& driver)
{
    Outcome outcome;
    {
        // The handle lives in a block of its own: removeDatabase below needs every QSqlDatabase
        // and query of the connection to be gone.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(PasswordConnectionName));
        database.setDatabaseName(EmbeddedDatabase::connectionText(filePath, driver));
        if (!database.open()) {
            outcome = sqlFailure(database.lastError());
        } else {
            // False means a row was there already. storeFirstPassword leaves the judgement to its
            // caller; for a file made a moment ago it is an error.
            const Result<bool> stored = ShopSetup::storeFirstPassword(database, password);
            if (!stored.ok())
                outcome = stored.error();
            else if (!stored.value())
                outcome = DataError{ErrorNumber::DatabaseFailure,
                                    QStringLiteral("The new database %1 holds a password already.").arg(filePath)};
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(PasswordConnectionName));
    return outcome;
}
}  // namespace

Outcome ShopSetup::installTables(QSqlDatabase& database)
{
    const QStringList statements = SchemaSteps::statements(SchemaSteps::ShopTables, *Dialect::forDatabase(database));
    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    // The first statement that fails returns before the commit, so a half-made set of tables is
    // never committed.
    for (const QString& statement : statements) {
        QSqlQuery query(database);
        if (!query.exec(statement))
            return DataError{ErrorNumber::DatabaseFailure, query.lastError().text()};
    }
    return transaction.commit();
}

Outcome ShopSetup::createEmbeddedFile(const QString& filePath, const QString& driver)
{
    const QFileInfo file(filePath);
    if (file.exists())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The database file %1 exists already; it is left as it is.").arg(filePath)};
    if (const Outcome reachable = EmbeddedDatabase::checkReachable(file.absoluteFilePath()); !reachable.ok())
        return reachable;
    // The file exists, empty and private, before the driver opens it: SQLite
    // keeps the file's mode and gives its journal files the same.
    if (const Outcome made = PrivateFiles::createFile(file.absoluteFilePath()); !made.ok())
        return made;
    Outcome outcome;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(TablesConnectionName));
        // MustExist holds the driver to the private file made above, instead of letting it make
        // one with a mode of its own.
        database.setDatabaseName(EmbeddedDatabase::connectionText(file.absoluteFilePath(), driver,
                                                                  EmbeddedDatabase::FileUse::MustExist));
        if (!database.open())
            outcome = sqlFailure(database.lastError());
        else
            outcome = createEmbeddedTables(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(TablesConnectionName));
    // An existing file was refused at the top, so what is removed here is the file this call made.
    if (!outcome.ok())
        QFile::remove(file.absoluteFilePath());
    return outcome;
}

QString ShopSetup::generatePassword()
{
    QString password;
    QRandomGenerator* random = QRandomGenerator::system();
    for (qsizetype i = 0; i < MaxPasswordLength; ++i)
        password += PasswordAlphabet[random->bounded(int(PasswordAlphabet.size()))];
    return password;
}

Result<QString> ShopSetup::checkedPassword(const QString& given)
{
    // The length is counted after trimming: 12 characters with a blank on each side pass, 13
    // without blanks are refused.
    const QString password = given.trimmed();
    if (password.isEmpty())
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The first password is empty.")};
    if (password.size() > MaxPasswordLength)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The first password has %1 characters; the log-on takes at most %2.")
                             .arg(password.size())
                             .arg(MaxPasswordLength)};
    return password;
}

bool ShopSetup::hasShopTables(const QSqlDatabase& database)
{
    // One table of the schema is enough for true. Letter case is ignored, as engines differ in the
    // case they report names in.
    const QStringList present = database.tables();
    for (const TableSpec& table : Schema::tables()) {
        if (present.contains(QLatin1String(table.name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Result<bool> ShopSetup::storeFirstPassword(QSqlDatabase& database, const QString& password)
{
    // Hashing comes first, so that a failure leaves the table untouched and no transaction stays
    // open during the work.
    const std::optional<QString> hash = PasswordHash::hash(password);
    if (!hash)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The password cannot be hashed.")};
    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery count(database);
    if (!count.exec(QStringLiteral("select count(*) from security")) || !count.next())
        return sqlFailure(count.lastError());
    if (count.value(0).toLongLong() > 0)
        return false;
    // The count's result is closed before the insert, as some ODBC drivers refuse a second
    // statement while one is still open.
    count.finish();
    QSqlQuery insert(database);
    if (!insert.prepare(QStringLiteral("insert into security (password) values (?)")))
        return sqlFailure(insert.lastError());
    insert.addBindValue(*hash);
    if (!insert.exec())
        return sqlFailure(insert.lastError());
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    return true;
}

Outcome ShopSetup::createEmbeddedDatabase(const QString& filePath, const QString& password, const QString& driver)
{
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    // A refusal returns without any clean-up, because the file may have been there before. Only
    // past this point is it this call's own, which removeDatabaseFiles may delete.
    if (const Outcome created = createEmbeddedFile(absolute, driver); !created.ok())
        return created;
    const Outcome stored = storeIntoFile(absolute, password, driver);
    if (!stored.ok())
        removeDatabaseFiles(absolute);
    return stored;
}
