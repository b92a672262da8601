/*
 * Ties a transaction to a scope, either through Qt's own calls or through a connection's dialect;
 * whether m_dialect is set decides which pair commit() and the destructor use. A guard that failed
 * to begin can still be held: commit() then returns the stored error and the destructor does
 * nothing. The database is held by reference and must outlive the guard.
 */
#include "transactionguard.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QSqlError>

TransactionGuard::TransactionGuard(QSqlDatabase& database) : m_database(database)
{
    m_begun = m_database.transaction();
    if (!m_begun)
        m_error = sqlFailure(m_database.lastError());
}

TransactionGuard::TransactionGuard(Connection& connection)
    : m_database(connection.database()), m_connection(&connection), m_dialect(&connection.dialect())
{
    // Each step runs only if the one before succeeded, and the first failure becomes the guard's
    // error.
    Outcome usable = connection.makeUsable();
    if (usable.ok())
        usable = connection.checkDatabaseFile();
    const Outcome begun = usable.ok() ? m_dialect->beginWrite(m_database) : usable;
    m_begun = begun.ok();
    if (!m_begun) {
        m_error = begun.error();
        connection.suspectLost();
    }
}

TransactionGuard::~TransactionGuard()
{
    // A failed commit leaves m_committed false, so the rollback is still tried here.
    if (!m_begun || m_committed)
        return;
    if (!m_dialect) {
        m_database.rollback();
        return;
    }
    m_dialect->rollbackWrite(m_database);
    // Whatever failed may have been the connection itself.
    m_connection->suspectLost();
}

Outcome TransactionGuard::commit()
{
    if (!m_begun)
        return m_error;
    const Outcome committed = m_dialect ? m_dialect->commitWrite(m_database)
                                        : (m_database.commit() ? Outcome() : Outcome(sqlFailure(m_database.lastError())));
    // The connection is probed only after a failure, and only for a guard made from a Connection;
    // with the plain driver transaction answerLost() stays false.
    if (!committed.ok()) {
        // A database that refused the commit says so and stays connected.
        m_answerLost = m_connection && !m_connection->answers();
        return committed;
    }
    m_committed = true;
    return {};
}
