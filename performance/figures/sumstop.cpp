#include "sumstop.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>

#include <algorithm>

namespace {
SQLHSTMT statementHandle(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // QODBC hands its SQLHSTMT over as a void pointer (SQLHANDLE).
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return SQL_NULL_HSTMT;
    return *static_cast<const SQLHSTMT*>(handle.constData());
}
}  // namespace

void SumStop::request()
{
    const std::lock_guard lock(m_mutex);
    m_requested = true;
    // The executing thread takes the lock before it reads a row, so a cancel
    // never meets a fetch: it reaches the statement while it executes, or
    // right after, when the rows are not wanted any more.
    for (void* statement : m_running)
        SQLCancel(statement);
}

bool SumStop::execute(QSqlQuery& query, bool cancellable)
{
    const SQLHSTMT statement = cancellable ? statementHandle(query) : SQL_NULL_HSTMT;
    {
        const std::lock_guard lock(m_mutex);
        if (m_requested)
            return false;
        if (statement != SQL_NULL_HSTMT)
            m_running.push_back(statement);
    }
    const bool executed = query.exec();
    const std::lock_guard lock(m_mutex);
    if (statement != SQL_NULL_HSTMT)
        m_running.erase(std::find(m_running.begin(), m_running.end(), statement));
    return executed && !m_requested;
}
