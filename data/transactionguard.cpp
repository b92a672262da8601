/*
 * Starts a transaction in the constructor and ends it through commit() or, failing that, a
 * rollback in the destructor.
 */
#include "transactionguard.h"

#include "sqlfailure.h"

#include <QSqlError>

TransactionGuard::TransactionGuard(QSqlDatabase& database) : m_database(database)
{
    m_begun = m_database.transaction();
    if (!m_begun)
        m_error = sqlFailure(m_database.lastError());
}

TransactionGuard::~TransactionGuard()
{
    if (m_begun && !m_committed)
        m_database.rollback();
}

Outcome TransactionGuard::commit()
{
    if (!m_begun)
        return m_error;
    if (!m_database.commit())
        return sqlFailure(m_database.lastError());
    // Set only after success, so the destructor still rolls back a failed commit.
    m_committed = true;
    return {};
}
