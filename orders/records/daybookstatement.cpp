/*
 * Turns a text with "@" marks into a prepared query: bind() has to be called once for each mark,
 * in the order of the text, before run() prepares it and passes the values by position.
 */
#include "daybookstatement.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>

DayBookStatement::DayBookStatement(Connection& connection, QString sql)
    : m_connection(connection), m_query(connection.database()), m_sql(std::move(sql))
{
    m_query.setForwardOnly(true);
    // Numbers are fetched as text, so an amount is not rounded by passing through a double.
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

DayBookStatement& DayBookStatement::bind(const FieldValue& value)
{
    m_values << ValueConversion::toParameter(value);
    const qsizetype at = m_sql.indexOf(QLatin1Char('@'));
    m_sql.replace(at, 1, m_connection.dialect().parameter(value.kind()));
    return *this;
}

Outcome DayBookStatement::run()
{
    if (!m_query.prepare(m_sql))
        return sqlFailure(m_query.lastError());
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_query.bindValue(int(i), m_values[i]);
    if (!m_query.exec())
        return sqlFailure(m_query.lastError());
    return {};
}

Result<bool> DayBookStatement::runToFirstRow()
{
    if (const Outcome ran = run(); !ran.ok())
        return ran.error();
    if (m_query.next())
        return true;
    // next() gives false both past the last row and on a failed fetch; the error tells the two
    // apart.
    if (m_query.lastError().isValid())
        return sqlFailure(m_query.lastError());
    return false;
}
