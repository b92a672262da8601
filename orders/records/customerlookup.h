#pragma once

#include "dataerror.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Connection;

// A customer of earlier orders, as the order screen offers them while a
// phone number is typed.
struct KnownCustomer {
    QString name;
    QString address;
    QString phone;
    QDate lastOrderDate;

    friend bool operator==(const KnownCustomer&, const KnownCustomer&) = default;
};

namespace CustomerLookup {
constexpr int MostOffered = 12;
// The customers whose phone begins with the typed text, each name, address
// and phone once, in phone order, at most MostOffered, with the date of the
// customer's last order (by phone and name). When the text begins the
// phones of very many orders, the customers offered are some of them, not
// necessarily the first. One statement, or two when the text begins the
// phones of many orders; the phone column's index serves both, so that the
// offer keeps up with the typing on a million orders. When no phone begins
// with the text, the phones that are the same number written another way
// are offered ("0301555" and "+92 301" find "0301-5550101" with the shop's
// country prefix 92; a shop without the prefix set finds phones only as
// typed), found by one statement over the whole table.
Result<QList<KnownCustomer>> byPhoneBeginning(Connection& connection, const QString& typed);

// The same while one phone number is typed: a read that held every order
// whose phone begins with the text serves each longer text typed after it,
// picked out of what was read without asking the database again, so that
// the typing goes on without a pause where the phone has no index.
class PhoneTyping {
public:
    Result<QList<KnownCustomer>> offerFor(Connection& connection, const QString& typed);
    // Forgets what was read: the next text asks the database.
    void clear();

private:
    // The orders whose phones are the typed number written another way.
    Result<QList<KnownCustomer>> byDigits(Connection& connection, const QString& typed);

    QString m_beginning;            // of the last read that held every match; empty: none
    QList<KnownCustomer> m_orders;  // its orders, one each, in phone order
    std::optional<QString> m_prefix;     // the shop's country prefix, once read
    QString m_digits;                    // of the last read by digits that held every match
    QList<KnownCustomer> m_digitOrders;  // its orders
};
}  // namespace CustomerLookup
