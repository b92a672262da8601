#include "tablerows.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "streamingconnection.h"
#include "valueconversion.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
Outcome readRows(QSqlDatabase& database, const Dialect& dialect, const QString& table,
                 const std::vector<TableRows::Column>& columns,
                 const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    QStringList names;
    for (const TableRows::Column& column : columns)
        names << dialect.quoted(column.name);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(QStringLiteral("select %1 from %2").arg(names.join(QLatin1String(", ")), dialect.quoted(table))))
        return sqlFailure(query.lastError());
    std::vector<FieldValue> row;
    qint64 number = 0;
    while (query.next()) {
        ++number;
        row.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Result<FieldValue> value = ValueConversion::fromDriver(query.value(int(i)), columns[i].kind);
            if (!value.ok())
                return DataError{value.error().number,
                                 QStringLiteral("The table %1, row %2, column %3 holds a value that does not read "
                                                "as its kind: %4")
                                     .arg(table)
                                     .arg(number)
                                     .arg(columns[i].name, value.error().description)};
            row.push_back(value.value());
        }
        if (const Outcome taken = take(row); !taken.ok())
            return taken;
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return {};
}
}  // namespace

Result<qint64> TableRows::count(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
}

Outcome TableRows::forEach(Connection& connection, const QString& table, const std::vector<Column>& columns,
                           const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    StreamingConnection streaming(connection.database().connectionName(), connection.dialect().readPlan().streamingOptions);
    if (const Outcome opened = streaming.opened(); !opened.ok())
        return opened;
    return readRows(streaming.database(), connection.dialect(), table, columns, take);
}

Outcome TableRows::forEachOnItself(Connection& connection, const QString& table, const std::vector<Column>& columns,
                                   const std::function<Outcome(const std::vector<FieldValue>&)>& take)
{
    return readRows(connection.database(), connection.dialect(), table, columns, take);
}

quint64 TableRows::checksum(const std::vector<FieldValue>& row)
{
    QString text;
    for (const FieldValue& value : row) {
        text += value.isNull() ? QStringLiteral("\x01") : value.toTextOrEmpty();
        text += QChar(0x1f);
    }
    return qHashBits(text.constData(), std::size_t(text.size()) * sizeof(QChar), 0);
}
