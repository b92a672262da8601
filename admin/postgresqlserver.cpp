/*
 * Builds a connection text from the server's fields and the given credentials and opens it through
 * the driver, once the user name and the finished text have passed their checks.
 */
#include "postgresqlserver.h"

#include "connection.h"
#include "connectiontext.h"

#include <QRegularExpression>

Outcome PostgreSQLServer::open(Connection& connection, const ConnectionSettings& credentials) const
{
    // A semicolon ends an attribute and braces enclose a value, so a user name such as "a;PORT=1"
    // would bring in an attribute of its own.
    static const QRegularExpression notInUserName(QStringLiteral("[;{}]"));
    if (credentials.user.contains(notInUserName))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The user name holds \";\", \"{\" or \"}\", which the database driver cannot "
                                        "take as part of a user name.")};
    // These fields go in unquoted, so the caller has to refuse ";", "{" and "}" in them first, as
    // setupPostgreSQL does.
    QString text = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4").arg(driver, host).arg(port).arg(database);
    // An empty user or password leaves its attribute out altogether.
    if (!credentials.user.isEmpty())
        text += QStringLiteral(";UID=") + credentials.user;
    if (!credentials.password.isEmpty())
        text += QStringLiteral(";PWD=") + ConnectionText::attributeValue(credentials.password);
    // Qt's ODBC driver takes any text that holds ".dsn" for the name of a
    // data source file, whatever else it holds.
    if (text.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The host, database, user name or password holds \".dsn\", which Qt's ODBC "
                                        "driver would read as the name of a data source file.")};
    return connection.openDriverText(text);
}
