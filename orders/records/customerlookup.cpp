#include "customerlookup.h"

#include "connection.h"
#include "customermessages.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {
// Orders read in phone order before the distinct customers are picked out:
// a customer with many orders takes several of them.
constexpr int OrdersRead = 400;

// A customer's orders are told apart by phone and name; their address may
// have changed between them.
QString customerKey(const QString& phone, const QString& name)
{
    return phone + QChar(0x1f) + name;
}

QDate dateOf(const QVariant& stored)
{
    const Result<FieldValue> date = ValueConversion::fromDriver(stored, ColumnKind::Date);
    return date.ok() && !date.value().isNull() ? date.value().dateValue() : QDate();
}

// The orders read, as the offer lists them.
QList<KnownCustomer> inPhoneOrder(QList<KnownCustomer> orders)
{
    std::sort(orders.begin(), orders.end(), [](const KnownCustomer& a, const KnownCustomer& b) {
        return std::tie(a.phone, a.name, a.address) < std::tie(b.phone, b.name, b.address);
    });
    return orders;
}

// The last order date of each customer offered, over all their orders, in
// one statement: the phones' index finds them.
Outcome readLastOrderDates(Connection& connection, QList<KnownCustomer>& customers)
{
    QStringList phones;
    for (const KnownCustomer& customer : customers) {
        if (!phones.contains(customer.phone))
            phones << customer.phone;
    }
    QStringList marks(phones.size(), QStringLiteral("?"));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select phone, cust_name, max(order_date) from customer where phone in (%1) "
                                      "group by phone, cust_name")
                           .arg(marks.join(QLatin1Char(',')))))
        return sqlFailure(query.lastError());
    for (const QString& phone : phones)
        query.addBindValue(phone);
    if (!query.exec())
        return sqlFailure(query.lastError());
    QHash<QString, QDate> last;
    while (query.next())
        last.insert(customerKey(query.value(0).toString(), query.value(1).toString()), dateOf(query.value(2)));
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    for (KnownCustomer& customer : customers)
        customer.lastOrderDate = last.value(customerKey(customer.phone, customer.name));
    return {};
}
// Every order read whose phone begins with the text, one KnownCustomer each
// with that order's date, in phone order; at most OrdersRead of them.
Result<QList<KnownCustomer>> readOrders(Connection& connection, const QString& beginning)
{
    const Dialect& dialect = connection.dialect();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // No order asked of the engine: sorting every match of a short beginning
    // would cost as much as reading them all (PostgreSQL's pattern index
    // does not give the column's own order), while the first ones found
    // end the read at once, with the index or without. The orders read are
    // sorted here; when they are all the matches, the customers offered are
    // the first ones in phone order.
    if (!query.prepare(QStringLiteral("select cust_name, address, phone, order_date from customer where %1 limit %2")
                           .arg(dialect.beginsWith(QStringLiteral("phone")))
                           .arg(OrdersRead)))
        return sqlFailure(query.lastError());
    query.addBindValue(dialect.beginsWithParameter(beginning));
    if (!query.exec())
        return sqlFailure(query.lastError());
    QList<KnownCustomer> orders;
    while (query.next()) {
        orders << KnownCustomer{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                dateOf(query.value(3))};
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    return inPhoneOrder(std::move(orders));
}

// Every order read whose phone, written in any way, is the number typed
// written in another ("0301555" and "+92 301" for a stored "0301-5550101"):
// the engine picks out the phones that hold the number's national digits in
// one statement, without the phones' index, and each is compared here as
// the digits it is sent to. In phone order; at most OrdersRead of them.
Result<QList<KnownCustomer>> readOrdersByDigits(Connection& connection, const QString& typed, const QString& prefix)
{
    QString national = CustomerMessages::normalisedPhone(typed, prefix);
    if (!prefix.isEmpty() && national.startsWith(prefix))
        national = national.mid(prefix.size());
    while (national.startsWith(u'0'))
        national.remove(0, 1);
    if (national.isEmpty())
        return QList<KnownCustomer>();
    QString digits = QStringLiteral("cast(phone as varchar(255))");
    for (const char* sign : {" ", "-", "(", ")", ".", "+", "/"})
        digits = QStringLiteral("replace(%1, '%2', '')").arg(digits, QLatin1String(sign));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select cust_name, address, phone, order_date from customer where %1 like ? limit %2")
                           .arg(digits)
                           .arg(OrdersRead)))
        return sqlFailure(query.lastError());
    query.addBindValue(QStringLiteral("%") + national + QStringLiteral("%"));
    if (!query.exec())
        return sqlFailure(query.lastError());
    const QString wanted = CustomerMessages::normalisedPhone(typed, prefix);
    QList<KnownCustomer> orders;
    while (query.next()) {
        const QString phone = query.value(2).toString();
        if (CustomerMessages::normalisedPhone(phone, prefix).startsWith(wanted))
            orders << KnownCustomer{query.value(0).toString(), query.value(1).toString(), phone, dateOf(query.value(3))};
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    return inPhoneOrder(std::move(orders));
}

// The customers of the orders, each name, address and phone once, the
// first MostOffered; with their last order dates when the orders are all
// those of their phones.
QList<KnownCustomer> customersOf(const QList<KnownCustomer>& orders, bool allOrders)
{
    QList<KnownCustomer> customers;
    QSet<QString> seen;
    QHash<QString, QDate> last;
    for (const KnownCustomer& order : orders) {
        if (order.name.trimmed().isEmpty())
            continue;
        const QString key = customerKey(order.phone, order.name);
        if (order.lastOrderDate.isValid() && (!last.contains(key) || last[key] < order.lastOrderDate))
            last.insert(key, order.lastOrderDate);
        const QString withAddress = key + QChar(0x1f) + order.address;
        if (customers.size() < CustomerLookup::MostOffered && !seen.contains(withAddress)) {
            seen.insert(withAddress);
            customers << KnownCustomer{order.name, order.address, order.phone, {}};
        }
    }
    if (allOrders) {
        for (KnownCustomer& customer : customers)
            customer.lastOrderDate = last.value(customerKey(customer.phone, customer.name));
    }
    return customers;
}
}  // namespace

Result<QList<KnownCustomer>> CustomerLookup::byPhoneBeginning(Connection& connection, const QString& typed)
{
    return PhoneTyping().offerFor(connection, typed);
}

void CustomerLookup::PhoneTyping::clear()
{
    m_beginning.clear();
    m_orders.clear();
}

Result<QList<KnownCustomer>> CustomerLookup::PhoneTyping::byDigits(Connection& connection, const QString& typed)
{
    if (!m_prefix) {
        const Result<ShopSettings> shop = ShopSettings::read(connection);
        if (!shop.ok())
            return shop.error();
        m_prefix = CustomerMessages::normalisedPhone(shop.value().value(QLatin1String(CustomerMessages::CountryPrefixKey)), {});
    }
    // A shop that set no country prefix finds phones as typed, as always.
    if (m_prefix->isEmpty())
        return QList<KnownCustomer>();
    const QString digits = CustomerMessages::normalisedPhone(typed, *m_prefix);
    // Fewer orders than were asked for are every match of these digits, and
    // serve the digits typed after them.
    if (!m_digits.isEmpty() && digits.startsWith(m_digits)) {
        QList<KnownCustomer> orders;
        for (const KnownCustomer& order : std::as_const(m_digitOrders)) {
            if (CustomerMessages::normalisedPhone(order.phone, *m_prefix).startsWith(digits))
                orders << order;
        }
        return orders;
    }
    Result<QList<KnownCustomer>> read = readOrdersByDigits(connection, typed, *m_prefix);
    if (!read.ok())
        return read.error();
    m_digits = read.value().size() < OrdersRead ? digits : QString();
    m_digitOrders = m_digits.isEmpty() ? QList<KnownCustomer>() : read.value();
    return read;
}

Result<QList<KnownCustomer>> CustomerLookup::PhoneTyping::offerFor(Connection& connection, const QString& typed)
{
    const QString beginning = typed.trimmed();
    if (beginning.isEmpty())
        return QList<KnownCustomer>();
    QList<KnownCustomer> orders;
    bool allOrders = true;
    if (!m_beginning.isEmpty() && beginning.startsWith(m_beginning)) {
        for (const KnownCustomer& order : std::as_const(m_orders)) {
            if (order.phone.startsWith(beginning))
                orders << order;
        }
    } else {
        clear();
        Result<QList<KnownCustomer>> read = readOrders(connection, beginning);
        if (!read.ok())
            return read.error();
        orders = std::move(read.value());
        // Fewer orders than were asked for are all the orders of these
        // phones, since each of them begins with the text.
        allOrders = orders.size() < OrdersRead;
        if (allOrders) {
            m_beginning = beginning;
            m_orders = orders;
        }
    }
    QList<KnownCustomer> customers = customersOf(orders, allOrders);
    if (customers.isEmpty()) {
        // None begins with the text as typed: the number may be written
        // another way.
        Result<QList<KnownCustomer>> written = byDigits(connection, beginning);
        if (!written.ok())
            return written.error();
        return customersOf(written.value(), true);
    }
    if (!allOrders && !customers.isEmpty()) {
        if (const Outcome dated = readLastOrderDates(connection, customers); !dated.ok())
            return dated.error();
    }
    return customers;
}
