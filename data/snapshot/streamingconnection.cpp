/*
 * Clones a named connection under a fresh name, adds the streaming options to its database name
 * and opens it; a failed open shows only through opened().
 */
#include "streamingconnection.h"

#include "sqlfailure.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {
QString uniqueStreamName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-stream-%1").arg(++counter);
}
}  // namespace

StreamingConnection::StreamingConnection(const QString& connectionName, const QString& streamingOptions)
    : m_name(uniqueStreamName())
{
    m_database = QSqlDatabase::cloneDatabase(connectionName, m_name);
    m_database.setDatabaseName(m_database.databaseName() + QLatin1Char(';') + streamingOptions);
    m_database.open();
}

StreamingConnection::~StreamingConnection()
{
    m_database.close();
    // removeDatabase() expects no handle on the name to be left, so the member gives up its own
    // first.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

Outcome StreamingConnection::opened() const
{
    return m_database.isOpen() ? Outcome() : Outcome(sqlFailure(m_database.lastError()));
}
