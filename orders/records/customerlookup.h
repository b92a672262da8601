#pragma once

#include "dataerror.h"

#include <QDate>
#include <QList>
#include <QString>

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
// offer keeps up with the typing on a million orders.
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
    QString m_beginning;            // of the last read that held every match; empty: none
    QList<KnownCustomer> m_orders;  // its orders, one each, in phone order
};
}  // namespace CustomerLookup
