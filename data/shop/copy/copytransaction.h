#pragma once

#include "connection.h"
#include "dataerror.h"
#include "transactionguard.h"

#include <memory>

// The target's side of a copy: one write transaction on a connection of its
// own to the target, which streams what it reads, so that every table is
// written, read back and checked against the source before anything is
// committed. Rolled back unless committed; when the program ends before
// (killed, the computer switched off), the database rolls it back itself,
// so that an unfinished or refused copy leaves the target as it was.
class CopyTransaction {
public:
    explicit CopyTransaction(Connection& target);
    CopyTransaction(const CopyTransaction&) = delete;
    CopyTransaction& operator=(const CopyTransaction&) = delete;

    Outcome begun() const;
    // Where the copy is written and read back: what it reads sees the
    // transaction's own rows.
    Connection& connection() { return m_connection; }
    Outcome commit();
    // See TransactionGuard::answerLost.
    bool answerLost() const;

private:
    Connection m_connection;
    std::unique_ptr<TransactionGuard> m_transaction;  // after m_connection: ends before it closes
    DataError m_error;
};
