/*
 * Merges two sources of payment methods into one list without repeats. read() collects the names
 * from the shop's settings and, where the table exists, from the database, and ordered() joins
 * them; names are compared without regard to case, and the spelling met first is kept.
 */
#include "paymentmethods.h"

#include "connection.h"
#include "daybookstatement.h"
#include "shopsettings.h"
#include "sqlfailure.h"

#include <QSqlError>

#include <algorithm>

QStringList PaymentMethods::fixed()
{
    return QString::fromLatin1(ShopSettings::DefaultPaymentMethods).split(QLatin1Char(','));
}

Result<QStringList> PaymentMethods::read(Connection& connection)
{
    const Result<ShopSettings> shop = ShopSettings::read(connection);
    if (!shop.ok())
        return shop.error();
    // Read afresh: another counter may have added the table since. The
    // database's last error may be an earlier statement's (a listing that
    // succeeds does not clear it), so it says nothing here.
    const QStringList present = connection.database().tables();
    QStringList names;
    if (present.contains(QLatin1String(Table), Qt::CaseInsensitive)) {
        DayBookStatement statement(connection, QStringLiteral("select name from %1").arg(QLatin1String(Table)));
        if (const Outcome ran = statement.run(); !ran.ok())
            return ran.error();
        while (statement.query().next())
            names << statement.query().value(0).toString().trimmed();
        // next() is false at the end and on failure alike; the error tells a full list from one
        // cut short.
        if (statement.query().lastError().isValid())
            return sqlFailure(statement.query().lastError());
    }
    return ordered(shop.value().paymentMethods(), names);
}

QStringList PaymentMethods::ordered(const QStringList& first, QStringList names)
{
    QStringList methods;
    for (const QString& name : first) {
        if (!name.trimmed().isEmpty() && !methods.contains(name.trimmed(), Qt::CaseInsensitive))
            methods << name.trimmed();
    }
    // These names are expected trimmed, as read() gives them. With cash and card first, "voucher",
    // "Cash" and "bank" give cash, card, bank, voucher.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        if (!name.isEmpty() && !methods.contains(name, Qt::CaseInsensitive))
            methods << name;
    }
    return methods;
}

QString PaymentMethods::shown(const QString& method)
{
    // front() needs at least one character.
    if (method.isEmpty())
        return method;
    return method.front().toUpper() + method.mid(1);
}

QStringList PaymentMethods::ordered(QStringList names)
{
    return ordered(fixed(), std::move(names));
}
