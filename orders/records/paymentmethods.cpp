#include "paymentmethods.h"

#include "daybookstatement.h"
#include "sqlfailure.h"

#include <QSqlError>

#include <algorithm>

QStringList PaymentMethods::fixed()
{
    return {QLatin1String(Cash), QStringLiteral("card"), QStringLiteral("mobile wallet")};
}

Result<QStringList> PaymentMethods::read(Connection& connection)
{
    DayBookStatement statement(connection, QStringLiteral("select name from %1").arg(QLatin1String(Table)));
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QStringList names;
    while (statement.query().next())
        names << statement.query().value(0).toString().trimmed();
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    return ordered(names);
}

QStringList PaymentMethods::ordered(QStringList names)
{
    QStringList methods = fixed();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        if (!name.isEmpty() && !methods.contains(name, Qt::CaseInsensitive))
            methods << name;
    }
    return methods;
}
