/*
 * Clones a named connection under a unique name, appends any streaming options to its database
 * name and opens it; a failure to open is reported by opened, not by the constructor.
 */
#include "streamingconnection.h"

#include "connectionname.h"
#include "sqlfailure.h"

#include <QSqlError>

StreamingConnection::StreamingConnection(const QString& connectionName, const QString& streamingOptions)
    : m_name(ConnectionName::unique(QLatin1StringView("stream")))
{
    m_database = QSqlDatabase::cloneDatabase(connectionName, m_name);
    if (!streamingOptions.isEmpty())
        m_database.setDatabaseName(m_database.databaseName() + QLatin1Char(';') + streamingOptions);
    m_database.open();
}

StreamingConnection::~StreamingConnection()
{
    m_database.close();
    // Drops this handle first, because Qt expects no QSqlDatabase copy to be left when a
    // connection is removed.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

Outcome StreamingConnection::opened() const
{
    return m_database.isOpen() ? Outcome() : Outcome(sqlFailure(m_database.lastError()));
}
