/*
 * Turns a Qt SQL error into a number and a message that are both filled in even when the driver
 * leaves its own blank. The number is the first one in the native code, and the message is the
 * database's text, then the driver's, then a fixed sentence.
 */
#include "sqlfailure.h"

#include <QRegularExpression>
#include <QSqlError>

DataError sqlFailure(const QSqlError& error)
{
    // QODBC joins the numbers of several diagnostic records with ";".
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(-?\\d+)"));
    // Stands unless a usable number is found: "19;1" gives 19, while an empty code, a zero or a
    // number too large for 64 bits keeps this one.
    qint64 number = ErrorNumber::DatabaseFailure;
    const QRegularExpressionMatch match = leadingNumber.match(error.nativeErrorCode());
    if (match.hasMatch()) {
        bool ok = false;
        const qint64 native = match.captured(1).toLongLong(&ok);
        if (ok && native != 0)
            number = native;
    }
    QString description = error.databaseText().trimmed();
    if (description.isEmpty())
        description = error.driverText().trimmed();
    if (description.isEmpty())
        description = QStringLiteral("The database reported a failure.");
    return DataError{number, description};
}
