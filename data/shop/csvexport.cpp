#include "csvexport.h"

#include "connection.h"
#include "dialect.h"
#include "schema.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QAtomicInteger>
#include <QIODevice>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace {
constexpr const char* NeverExported = "security";
constexpr qint64 RowsPerProgress = 1000;
const QString LineEnd = QStringLiteral("\r\n");

QString uniqueExportName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-export-%1").arg(++counter);
}

bool runsAsFormula(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

QString quotedWhenNeeded(QString text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString textField(const QString& text)
{
    return quotedWhenNeeded(runsAsFormula(text) ? QLatin1Char('\'') + text : text);
}

bool writeLine(QIODevice& device, const QStringList& fields)
{
    const QByteArray line = (fields.join(QLatin1Char(',')) + LineEnd).toUtf8();
    return device.write(line) == line.size();
}

Result<qint64> rowCount(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
}

DataError unwritable(const QIODevice& device)
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The file cannot be written: %1").arg(device.errorString())};
}

Result<qint64> writeRows(QSqlDatabase& database, const QString& table, qint64 total, QIODevice& device,
                         const CsvExport::Progress& progress)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(QStringLiteral("select * from ") + table))
        return sqlFailure(query.lastError());
    const TableSpec* spec = Schema::table(table);
    const QSqlRecord record = query.record();
    QStringList names;
    std::vector<ColumnKind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        const ColumnSpec* column = spec ? spec->column(record.fieldName(i)) : nullptr;
        kinds.push_back(column ? column->kind : ValueConversion::kindOfDriverType(record.field(i).metaType()));
    }
    QStringList header;
    for (const QString& name : names)
        header << textField(name);
    if (!writeLine(device, header))
        return unwritable(device);

    qint64 written = 0;
    QStringList fields;
    while (query.next()) {
        fields.clear();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Result<FieldValue> value = ValueConversion::fromDriver(query.value(int(i)), kinds[i]);
            if (!value.ok())
                return DataError{value.error().number, QStringLiteral("Row %1, column %2: %3")
                                                           .arg(written + 1)
                                                           .arg(names[i], value.error().description)};
            fields << CsvExport::field(value.value());
        }
        if (!writeLine(device, fields))
            return unwritable(device);
        if (++written % RowsPerProgress == 0 && progress)
            progress(written, total);
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    if (progress)
        progress(written, total);
    return written;
}
}  // namespace

QStringList CsvExport::tables()
{
    QStringList names;
    for (const TableSpec& spec : Schema::tables()) {
        if (QLatin1String(spec.name) != QLatin1String(NeverExported))
            names << QLatin1String(spec.name);
    }
    return names;
}

Outcome CsvExport::checkTable(const QString& table)
{
    if (table == QLatin1String(NeverExported))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The security table holds the shop's password; it is never exported.")};
    if (!tables().contains(table))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("There is no table %1 to export; the tables are %2.")
                                                           .arg(table, tables().join(QLatin1String(", ")))};
    return {};
}

QString CsvExport::field(const FieldValue& value)
{
    if (value.isNull())
        return {};
    if (value.kind() == ColumnKind::Text)
        return textField(value.textValue());
    return quotedWhenNeeded(value.toTextOrEmpty());
}

Result<qint64> CsvExport::write(Connection& connection, const QString& table, QIODevice& device, const Progress& progress)
{
    if (const Outcome checked = checkTable(table); !checked.ok())
        return checked.error();
    const Result<qint64> total = rowCount(connection, table);
    if (!total.ok())
        return total.error();
    // A connection of its own that streams the rows, so that a large table
    // is never held whole in memory by the driver.
    const QString name = uniqueExportName();
    Result<qint64> written = qint64(0);
    {
        QSqlDatabase streaming = QSqlDatabase::cloneDatabase(connection.database(), name);
        streaming.setDatabaseName(streaming.databaseName() + QLatin1Char(';') + connection.dialect().streamingOptions());
        if (!streaming.open())
            written = sqlFailure(streaming.lastError());
        else
            written = writeRows(streaming, table, total.value(), device, progress);
        streaming.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}
