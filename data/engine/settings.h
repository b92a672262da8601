#pragma once

#include "dataerror.h"

#include <QString>

#include <utility>

// The three values every connection is opened with; the connection texts
// made from them are written and read by connectiontext.h.
struct ConnectionSettings {
    static constexpr const char* DefaultDataSourceName = "kelmora";
    static constexpr const char* DefaultUser = "admin";
    static constexpr const char* DefaultPassword = "58zephyrbox";

    QString dataSourceName = DefaultDataSourceName;
    QString user = DefaultUser;
    QString password = DefaultPassword;

    // Every copy overwrites its password when it goes or takes another, so
    // that the last holder of its characters wipes them (SecretText).
    ConnectionSettings() = default;
    ConnectionSettings(QString name, QString userName = QLatin1String(DefaultUser),
                       QString userPassword = QLatin1String(DefaultPassword))
        : dataSourceName(std::move(name)), user(std::move(userName)), password(std::move(userPassword))
    {
    }
    ConnectionSettings(const ConnectionSettings&) = default;
    ConnectionSettings(ConnectionSettings&&) noexcept = default;
    ConnectionSettings& operator=(const ConnectionSettings& other);
    ConnectionSettings& operator=(ConnectionSettings&& other) noexcept;
    ~ConnectionSettings();
};

// How long a connection to a database server waits for it, in seconds, so
// that a counter cut off from the server, or a server that never answers,
// is told so instead of waiting for ever, and a cut-off counter's open
// transaction does not hold other counters' orders: the settings file's
// [server] section. Each is the server's libpq option or session setting.
struct ServerTimeouts {
    int connectSeconds = 10;             // connect_timeout
    int keepaliveSeconds = 10;           // keepalives_idle and keepalives_interval
    int userTimeoutSeconds = 10;         // tcp_user_timeout: sent data unacknowledged
    int statementSeconds = 60;           // statement_timeout
    int idleInTransactionSeconds = 10;   // idle_in_transaction_session_timeout

    // The libpq options that carry them, blank-separated; a statement
    // timeout of 0 sets none.
    QString libpqOptions() const;

    // The administration's long statements (a backup, a move, an index
    // made on millions of orders) are not cut short: called first thing by
    // the admin tool, every connection it opens then has no statement
    // timeout unless its settings file sets one.
    static void leaveStatementsUntimed();
};

// The shop as its receipts name it: the settings' [shop] section, which the
// shop edits or kelmora-admin setup writes. An absent value takes its default
// (the name "Kelmora Dry Cleaners", the others empty).
struct ShopDetails {
    static constexpr const char* DefaultName = "Kelmora Dry Cleaners";
    // A value longer than this, or one holding a line break or another
    // control character, is refused by check().
    static constexpr qsizetype MaxLength = 80;

    QString name = QLatin1String(DefaultName);
    QString address;
    QString phone;
    QString receiptFooter;

    // The first value that cannot be a line of a receipt, as the error.
    Outcome check() const;
    friend bool operator==(const ShopDetails&, const ShopDetails&) = default;
};

// The program's only settings, in one INI file: the connection settings, the
// maker's web address and the shop's details. The file is the one named by the environment
// variable KELMORA_CONFIG, or kelmora/kelmora.ini in the user's XDG config
// folder. An absent value takes its default.
class QSettings;

class AppSettings {
public:
    static constexpr const char* ConfigFileVariable = "KELMORA_CONFIG";
    static constexpr const char* DefaultWebAddress = "https://www.kelmora.example/";

    static QString filePath();
    static ConnectionSettings connection();
    // What the reports, the graph and the day book's lists read with: the
    // connection settings, on the data source [connection] reading_data_source
    // names when it names one (a standby of the shop's server), else the
    // same. Nothing is ever stored through it.
    static ConnectionSettings readingConnection();
    static QString webAddress();
    static ShopDetails shopDetails();
    static ServerTimeouts serverTimeouts();

    // Writes the values into the settings file (the admin tool and the tests).
    static void store(const ConnectionSettings& settings);
    static void storeWebAddress(const QString& address);
    // Writes all of them in one go, and fails when the file did not take
    // them (a full file system, a file that cannot be replaced).
    static Outcome write(const ConnectionSettings& settings, const QString& webAddress);
    // Writes the connection settings alone, the rest of the file kept, and
    // fails when the file did not take them.
    static Outcome writeConnection(const ConnectionSettings& settings);
    // Writes the shop's details, checked first; the rest of the file kept.
    static Outcome writeShopDetails(const ShopDetails& details);

    // For the readers and writers of the file's other sections: the file
    // written out, or the error that it was not; and the refusal of a value
    // that cannot be read, with the key, the value and what it may be.
    static Outcome synced(QSettings& settings);
    static DataError refused(const QSettings& settings, const QString& key, const QString& value,
                             const QString& allowed);
};
