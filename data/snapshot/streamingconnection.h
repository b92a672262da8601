#pragma once

#include "dataerror.h"

#include <QSqlDatabase>
#include <QString>

// A connection of its own beside an open one, to the same database with the
// dialect's options that make it stream rows (without options, as the open
// one is); for one thread's reading, and closed and forgotten when it goes.
class StreamingConnection {
public:
    StreamingConnection(const QString& connectionName, const QString& streamingOptions);
    ~StreamingConnection();
    StreamingConnection(const StreamingConnection&) = delete;
    StreamingConnection& operator=(const StreamingConnection&) = delete;

    Outcome opened() const;
    QSqlDatabase& database() { return m_database; }

private:
    QString m_name;
    QSqlDatabase m_database;
};
