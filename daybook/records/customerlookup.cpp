#include "customerlookup.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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
}  // namespace

Result<QList<KnownCustomer>> CustomerLookup::byPhoneBeginning(Connection& connection, const QString& typed)
{
    const QString beginning = typed.trimmed();
    if (beginning.isEmpty())
        return QList<KnownCustomer>();
    const Dialect& dialect = connection.dialect();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("select cust_name, address, phone, order_date from customer where %1 order by phone limit %2")
                .arg(dialect.beginsWith(QStringLiteral("phone")))
                .arg(OrdersRead)))
        return sqlFailure(query.lastError());
    query.addBindValue(dialect.beginsWithParameter(beginning));
    if (!query.exec())
        return sqlFailure(query.lastError());
    QList<KnownCustomer> customers;
    QSet<QString> seen;
    QHash<QString, QDate> lastRead;
    int ordersRead = 0;
    while (query.next()) {
        ++ordersRead;
        KnownCustomer customer{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), {}};
        if (customer.name.trimmed().isEmpty())
            continue;
        const QString key = customerKey(customer.phone, customer.name);
        const QDate date = dateOf(query.value(3));
        if (date.isValid() && (!lastRead.contains(key) || lastRead[key] < date))
            lastRead.insert(key, date);
        const QString withAddress = key + QChar(0x1f) + customer.address;
        if (customers.size() < MostOffered && !seen.contains(withAddress)) {
            seen.insert(withAddress);
            customers << customer;
        }
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    if (customers.isEmpty())
        return customers;
    // Fewer orders than were asked for are all the orders of these phones,
    // since each of them begins with the text: their dates are all read.
    if (ordersRead < OrdersRead) {
        for (KnownCustomer& customer : customers)
            customer.lastOrderDate = lastRead.value(customerKey(customer.phone, customer.name));
        return customers;
    }
    if (const Outcome dated = readLastOrderDates(connection, customers); !dated.ok())
        return dated.error();
    return customers;
}
