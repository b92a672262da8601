#pragma once

#include "databasefileidentity.h"
#include "dataerror.h"
#include "schema.h"
#include "settings.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

class Dialect;

// One open ODBC connection. Each owner (a record screen, the log-on, one
// performance figure) has its own; closing or destroying it releases it.
// A write that fails leaves the connection suspect: before the next write it
// is tried once, and opened afresh with the same settings when the server
// has dropped it (a server restarted while a screen stays open).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the data source of the settings with their user and password.
    // The connection keeps no copy of the settings; the password stays only
    // in the connection text Qt's database object keeps (see the admin
    // guide on what it and the drivers keep).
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

    // Before a write: an embedded database's path still names the file the
    // connection opened (DatabaseFileIdentity); a server's always passes.
    Outcome checkDatabaseFile() const;

    // Whether the database still answers on this connection.
    bool answers();
    // Called by a write transaction that did not commit.
    void suspectLost();
    // A suspect connection that no longer answers is opened again; fails
    // with the driver's message when that is not possible either.
    Outcome makeUsable();

private:
    Outcome openWith(const QString& driverText, const QString& connectionText, const QString& databaseFile);

    // Opened from the settings: a lost connection is opened again with the
    // text Qt's database object keeps, never with a copy of the settings.
    bool m_reopenable = false;
    // The embedded database's file as opened; kept when a lost connection
    // is opened again, so that a file put in its place is never written.
    std::optional<DatabaseFileIdentity> m_file;
    bool m_suspect = false;
    QString m_name;
    QString m_connectionText;
    QSqlDatabase m_database;
    std::unique_ptr<Dialect> m_dialect;
};
