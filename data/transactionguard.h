/*
 * Ties a transaction to a scope; a failed start is only recorded, so callers check begun() before
 * they write.
 */
#pragma once

#include "dataerror.h"

#include <QSqlDatabase>

// One database transaction: rolled back on destruction unless committed.
class TransactionGuard {
public:
    explicit TransactionGuard(QSqlDatabase& database);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool begun() const { return m_begun; }
    const DataError& error() const { return m_error; }
    Outcome commit();

private:
    // Held by reference, so the database object must outlive the guard.
    QSqlDatabase& m_database;
    bool m_begun = false;
    bool m_committed = false;
    DataError m_error;
};
