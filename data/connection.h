#pragma once

#include "dataerror.h"
#include "schema.h"
#include "settings.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class Dialect;

// One open ODBC connection. Each owner (a record screen, the log-on, one
// performance figure) has its own; closing or destroying it releases it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the data source of the settings with their user and password.
    Outcome open(const ConnectionSettings& settings);
    // Opens a database that no data source names with a whole driver
    // connection text ("DRIVER={SQLite3};Database=…"): the admin tool's
    // checks of backup copies.
    Outcome openDriverText(const QString& driverConnectionText);
    void close();
    bool isOpen() const;

    // The text the connection was opened with ("DSN=kelmora").
    QString connectionText() const;
    Engine engine() const;
    const Dialect& dialect() const;
    QSqlDatabase& database();

private:
    Outcome openWith(const QString& driverText, const QString& connectionText);

    QString m_name;
    QString m_connectionText;
    QSqlDatabase m_database;
    std::unique_ptr<Dialect> m_dialect;
};
