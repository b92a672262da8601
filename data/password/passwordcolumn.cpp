/*
 * Compares the declared width of the shop password's column with the length of the hashes stored
 * in it, and widens the column on request. read() gathers both widths and whether the engine
 * enforces them; description() and tooNarrowError() only put that result into words. widen() calls
 * read() first, so a missing table or column ends it before a transaction begins.
 */
#include "passwordcolumn.h"

#include "connection.h"
#include "dialect.h"
#include "passwordhash.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

QString PasswordColumnWidth::description() const
{
    const QString name = QLatin1String(PasswordColumn::Table) + QLatin1Char('.') + column;
    // read() turns an undeclared width into 0, so there is nothing to compare with and only the
    // needed length is told.
    if (declared <= 0)
        return QStringLiteral("%1: no declared width; a stored password needs %2 characters").arg(name).arg(needed);
    QString line = QStringLiteral("%1: declared width %2; a stored password needs %3 characters")
                       .arg(name)
                       .arg(declared)
                       .arg(needed);
    // With 12 declared and 97 needed, an engine that does not enforce widths gets this remark, and
    // tooNarrow() stays false.
    if (declared < needed && !enforced)
        line += QStringLiteral(" (this engine keeps longer texts all the same)");
    return line;
}

Result<PasswordColumnWidth> PasswordColumn::read(Connection& connection)
{
    const QSqlRecord record = connection.database().record(QLatin1String(Table));
    if (record.isEmpty())
        return DataError{ErrorNumber::UnknownColumn, QStringLiteral("The table %1 does not exist.").arg(QLatin1String(Table))};
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(QLatin1String(Column), Qt::CaseInsensitive) != 0)
            continue;
        PasswordColumnWidth width;
        // The database's own spelling is kept because widen() quotes it, and quoted names can be
        // case-sensitive: PostgreSQL tells "Password" from "password".
        width.column = record.fieldName(i);
        // QSqlField gives a negative length when the width is unknown; 0 then keeps tooNarrow()
        // false.
        width.declared = qMax(0, record.field(i).length());
        // The first call in a process computes a whole argon2id hash just to measure it.
        width.needed = int(PasswordHash::length());
        width.enforced = connection.dialect().capabilities().enforcesDeclaredWidths;
        return width;
    }
    return DataError{ErrorNumber::UnknownColumn,
                     QStringLiteral("The table %1 has no column %2.").arg(QLatin1String(Table), QLatin1String(Column))};
}

DataError PasswordColumn::tooNarrowError(const PasswordColumnWidth& width)
{
    return DataError{ErrorNumber::Overflow,
                     QStringLiteral("The password column of the %1 table holds at most %2 characters, and the program "
                                    "stores the password as a hash of %3. Run kelmora-admin widen-password, then "
                                    "change the password again.")
                         .arg(QLatin1String(Table))
                         .arg(width.declared)
                         .arg(width.needed)};
}

Outcome PasswordColumn::widen(Connection& connection)
{
    const Result<PasswordColumnWidth> width = read(connection);
    if (!width.ok())
        return width.error();
    TransactionGuard transaction(connection.database());
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery alter(connection.database());
    const QString statement = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DATA TYPE VARCHAR(%3)")
                                  .arg(QLatin1String(Table), connection.dialect().quoted(width.value().column))
                                  .arg(WidenedWidth);
    if (!alter.exec(statement))
        return sqlFailure(alter.lastError());
    return transaction.commit();
}
