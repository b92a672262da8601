#pragma once

#include "dataerror.h"
#include "fieldvalue.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Connection;

// A query of the day book's records with its values bound as the dialect
// marks their kinds: each "@" in the text is the next value bound.
class DayBookStatement {
public:
    DayBookStatement(Connection& connection, QString sql);

    // The marker for a value of the kind, written where the value goes.
    DayBookStatement& bind(const FieldValue& value);
    Outcome run();
    // Runs the statement and steps to its first row: whether there is one; a
    // failure of the run or of the step is the error.
    Result<bool> runToFirstRow();
    QSqlQuery& query() { return m_query; }

private:
    Connection& m_connection;
    QSqlQuery m_query;
    QString m_sql;
    QVariantList m_values;
};
