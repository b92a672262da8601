#pragma once

#include "dataerror.h"
#include "embeddeddatabase.h"

#include <QString>

class QSqlDatabase;

// The first-run steps of the admin tool: a shop database with its tables and
// its first log-on password, in the embedded file or on a PostgreSQL server.
// Nothing here prints; the tool reports the outcomes.
namespace ShopSetup {
// The log-on box takes at most this many characters.
constexpr qsizetype MaxPasswordLength = 12;

// Creates the four tables on an open database, in one transaction, as the
// engine its driver talks to declares them.
Outcome installTables(QSqlDatabase& database);

// Creates the embedded database file with the shop's tables and no password,
// in WAL journal mode through the SQLite ODBC driver (its name in the driver
// list, or a library path), readable by its owner only (0600), in a folder
// made 0700 when missing. Refuses to touch a file that already exists; a
// failure leaves no file behind.
Outcome createEmbeddedFile(const QString& filePath,
                           const QString& driver = QLatin1String(EmbeddedDatabase::DriverName));

// A new shop password of MaxPasswordLength letters and digits from the
// system's random source, without the look-alikes 0, O, o, 1, l and I, since
// the operator copies it from the screen.
QString generatePassword();

// A first password chosen by the operator, without the blanks around it (the
// log-on removes them from what is typed, so a stored blank could never be
// matched); refused when nothing is left or the log-on box could not take it.
Result<QString> checkedPassword(const QString& given);

// Whether the database holds any of the shop's tables already, in which
// case their creation would only fail.
bool hasShopTables(const QSqlDatabase& database);

// Stores the password's hash as the only row of an empty security table and
// answers true; a table that holds a row already is left alone (false).
Result<bool> storeFirstPassword(QSqlDatabase& database, const QString& password);

// Creates the embedded database file with the shop's tables and the first
// password. Refuses an existing file; a failure leaves no file behind.
Outcome createEmbeddedDatabase(const QString& filePath, const QString& password, const QString& driver);
}  // namespace ShopSetup
