/*
 * Closes each connection that Qt's registry lists, taking them by name.
 */
#include "openconnections.h"

#include <QSqlDatabase>
#include <QStringList>

void OpenConnections::closeAll()
{
    // The false keeps the lookup from opening a connection that is closed at the moment.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
}
