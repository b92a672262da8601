/*
 * Opens and closes one Qt ODBC connection and picks the SQL dialect once the driver can say which
 * engine answers. The connection's name doubles as the mark that it is registered with Qt: opening
 * sets it, closing clears it, and closing without it does nothing.
 */
#include "connection.h"

#include "dialect.h"
#include "sqlfailure.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>

namespace {
QString uniqueConnectionName()
{
    // Atomic, because Qt replaces a connection whose name is added again, even from another
    // thread.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-%1").arg(++counter);
}
}  // namespace

// Set from the start, so the dialect can be dereferenced before any opening.
Connection::Connection() : m_dialect(Dialect::forEngine(Engine::SQLite)) {}

Connection::~Connection()
{
    close();
}

Outcome Connection::open(const ConnectionSettings& settings)
{
    close();
    m_name = uniqueConnectionName();
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    // QODBC puts "DSN=" in front of a plain name itself.
    m_database.setDatabaseName(settings.dataSourceName);
    m_database.setUserName(settings.user);
    m_database.setPassword(settings.password);
    if (!m_database.open()) {
        // The error is read first, since closing drops the handle that holds it.
        const DataError error = sqlFailure(m_database.lastError());
        close();
        return error;
    }
    m_connectionText = settings.connectionText();
    const bool postgres = m_database.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    m_dialect = Dialect::forEngine(postgres ? Engine::PostgreSQL : Engine::SQLite);
    return {};
}

void Connection::close()
{
    if (m_name.isEmpty())
        return;
    m_database.close();
    // Qt wants no handle left in use when a connection is removed.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_connectionText.clear();
}

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && m_database.isOpen();
}

QString Connection::connectionText() const
{
    return m_connectionText;
}

Engine Connection::engine() const
{
    return m_dialect->engine();
}

const Dialect& Connection::dialect() const
{
    return *m_dialect;
}

QSqlDatabase& Connection::database()
{
    return m_database;
}
