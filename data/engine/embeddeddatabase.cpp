/*
 * Builds the ODBC connection text for a SQLite file, refuses paths that text cannot carry, and
 * supplies a default path.
 */
#include "embeddeddatabase.h"

#include <QStandardPaths>

QString EmbeddedDatabase::connectionText(const QString& filePath, const QString& driver, FileUse use)
{
    QString text = QStringLiteral("DRIVER={%1};Database=%2;Timeout=%3").arg(driver, filePath).arg(BusyTimeoutMilliseconds);
    // Without this the driver would create a missing file as an empty database.
    if (use == FileUse::MustExist)
        text += QStringLiteral(";NoCreat=1");
    return text;
}

// Checks only the path's text, not the disk: a semicolon would end the Database attribute early.
Outcome EmbeddedDatabase::checkReachable(const QString& filePath)
{
    if (!filePath.contains(QLatin1Char(';')))
        return {};
    return DataError{ErrorNumber::InvalidArgument,
                     QStringLiteral("The SQLite driver cannot open a file whose path holds \";\": %1").arg(filePath)};
}

QString EmbeddedDatabase::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kelmora/kelmora.db");
}
