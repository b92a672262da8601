#include "customerlookup.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Orders read in phone order before the distinct customers are picked out:
// a customer with many orders takes several of them.
constexpr int OrdersRead = 400;

Result<QDate> lastOrderDate(Connection& connection, const KnownCustomer& customer)
{
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral("select max(order_date) from customer where phone = ? and cust_name = ?")))
        return sqlFailure(query.lastError());
    query.addBindValue(customer.phone);
    query.addBindValue(customer.name);
    if (!query.exec())
        return sqlFailure(query.lastError());
    if (!query.next())
        return QDate();
    const Result<FieldValue> date = ValueConversion::fromDriver(query.value(0), ColumnKind::Date);
    return date.ok() && !date.value().isNull() ? date.value().dateValue() : QDate();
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
    if (!query.prepare(QStringLiteral("select cust_name, address, phone from customer where %1 order by phone limit %2")
                           .arg(dialect.beginsWith(QStringLiteral("phone")))
                           .arg(OrdersRead)))
        return sqlFailure(query.lastError());
    query.addBindValue(dialect.beginsWithParameter(beginning));
    if (!query.exec())
        return sqlFailure(query.lastError());
    QList<KnownCustomer> customers;
    QSet<QString> seen;
    while (query.next() && customers.size() < MostOffered) {
        KnownCustomer customer{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), {}};
        const QString key = customer.phone + QChar(0x1f) + customer.name + QChar(0x1f) + customer.address;
        if (customer.name.trimmed().isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        customers << customer;
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    for (KnownCustomer& customer : customers) {
        const Result<QDate> last = lastOrderDate(connection, customer);
        if (!last.ok())
            return last.error();
        customer.lastOrderDate = last.value();
    }
    return customers;
}
