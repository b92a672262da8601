#pragma once

#include "dataerror.h"

#include <QSqlDatabase>

class Connection;
class Dialect;

// One database transaction: rolled back on destruction unless committed.
class TransactionGuard {
public:
    // The driver's transaction, for work no other connection takes part in.
    explicit TransactionGuard(QSqlDatabase& database);
    // A transaction that writes rows other connections may write too, begun
    // as the engine needs for that (Dialect::beginWrite) on a connection that
    // is first made usable again if an earlier write found it lost, and
    // never on an embedded database whose file was replaced or removed.
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool begun() const { return m_begun; }
    const DataError& error() const { return m_error; }
    Outcome commit();
    // The commit failed and the connection no longer answers: the database
    // may have committed all the same (its answer was lost on the way), so
    // whether the transaction took effect is not known.
    bool answerLost() const { return m_answerLost; }

private:
    QSqlDatabase& m_database;
    Connection* m_connection = nullptr;
    const Dialect* m_dialect = nullptr;  // null: the driver's own transaction
    bool m_begun = false;
    bool m_committed = false;
    bool m_answerLost = false;
    DataError m_error;
};
