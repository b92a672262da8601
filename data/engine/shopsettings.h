#pragma once

#include "dataerror.h"
#include "settings.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <utility>

class Connection;

// How a charge the program works out is rounded: to the paisa (0.01) or to
// the whole rupee.
enum class ChargeRounding { Paisa, Rupee };

// The shop's own settings, which every counter of the shop shares: kept in
// the shop's database (a table of the program's own, one row a setting), so
// that a second counter prints the same receipt header and counts the same
// days as the first. A database without the table (made elsewhere, or before
// the table was added) works as it always did: the shop's details come from
// the counter's settings file ([shop], settings.h) and the day is the
// computer's. Within the table, a setting it does not hold takes the same
// value as without the table. How a counter prints (paper, copies) stays in
// its settings file.
class ShopSettings {
public:
    static constexpr const char* Table = "shop_setting";
    // The settings' names in the table.
    static constexpr const char* NameKey = "name";
    static constexpr const char* AddressKey = "address";
    static constexpr const char* PhoneKey = "phone";
    static constexpr const char* ReceiptFooterKey = "receipt_footer";
    static constexpr const char* TimeZoneKey = "time_zone";          // an IANA id: "Asia/Karachi"
    static constexpr const char* RoundingKey = "rounding";           // "paisa" or "rupee"
    static constexpr const char* PaymentMethodsKey = "payment_methods";  // names, separated by commas
    static constexpr const char* DefaultPaymentMethods = "cash,card,mobile wallet";
    // How many connections of its own a counter reads a table with on a
    // server, beside the one it works on: every counter's add up against
    // what the server allows (a whole number from 1 to MostReadingConnections).
    static constexpr const char* ReadingConnectionsKey = "reading_connections";
    static constexpr int DefaultReadingConnections = 4;
    static constexpr int MostReadingConnections = 16;
    // The longest value the table's column holds.
    static constexpr qsizetype MaxValueLength = 1000;

    // The settings without a database: the settings file's details and the
    // defaults (the computer's time zone, rounding to the paisa).
    ShopSettings();

    // The shop's settings as above; a stored value that does not read as
    // its kind (a time zone no one knows, a rounding of another name) fails
    // with what it holds and how to set it.
    static Result<ShopSettings> read(Connection& connection);
    // Whether the database holds the table; read afresh.
    static Result<bool> isInstalled(Connection& connection);
    // Creates the table when it is missing.
    static Outcome install(Connection& connection);
    // Writes the values by name, each checked first, in one transaction; the
    // settings not named stay as they are. A database without the table is
    // refused (kelmora-admin upgrade adds it).
    static Outcome write(Connection& connection, const QList<std::pair<QString, QString>>& values);
    // Whether the value can be stored under that name: the details as a
    // receipt line (ShopDetails::check), a time zone by its IANA id, the
    // rounding by its name, any other within the column's length.
    static Outcome check(const QString& name, const QString& value);

    // The values the shop's receipts and reports print.
    ShopDetails details() const;
    QTimeZone timeZone() const { return m_timeZone; }
    ChargeRounding rounding() const { return m_rounding; }
    // The names of the payment methods, in their order, blanks trimmed.
    QStringList paymentMethods() const;
    // The reading connections a counter may hold on a server, as stored:
    // the default where the table does not hold them or the value does not
    // read as their number (a budget never keeps a screen from opening).
    int readingConnections() const;
    // The same setting alone, read afresh.
    static int readingConnections(Connection& connection);
    // A setting as stored; empty when the table does not hold it (for
    // settings this class does not read itself).
    QString value(const QString& name) const { return m_stored.value(name); }
    // Whether the values came from the shop's database.
    bool fromDatabase() const { return m_fromDatabase; }

    // The shop's day at that moment.
    QDate dayOf(const QDateTime& moment) const;
    QDate today() const { return dayOf(QDateTime::currentDateTimeUtc()); }
    // The moments that bound the shop's day, in UTC: its first and the
    // first of the next day.
    std::pair<QDateTime, QDateTime> dayBounds(const QDate& day) const;
    // The moment as the shop's clock shows it.
    QDateTime shopTime(const QDateTime& moment) const { return moment.toTimeZone(m_timeZone); }

    // "paisa", "rupee".
    static QString roundingText(ChargeRounding rounding);

private:
    QHash<QString, QString> m_stored;
    ShopDetails m_fileDetails;
    QTimeZone m_timeZone;
    ChargeRounding m_rounding = ChargeRounding::Paisa;
    bool m_fromDatabase = false;
};
