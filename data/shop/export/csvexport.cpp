/*
 * Exports one table in steps, each of which ends the export when it fails: the name is checked,
 * the rows are counted, a reading plan is made, and the writer carries that plan out to the
 * device. The names allowed are those of the schema less one, and the same list serves the check
 * and its message.
 */
#include "csvexport.h"

#include "connection.h"
#include "csvtablewriter.h"
#include "dialect.h"
#include "schema.h"
#include "sqlfailure.h"
#include "tablereader.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {
constexpr const char* NeverExported = "security";

Result<qint64> rowCount(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // A table name cannot be a bound parameter, so it goes into the statement as text, quoted by
    // the dialect; write() has checked it against the schema by then.
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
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
    // Tested first so that this table gets its own reason; the test below would refuse it too, but
    // as a table that does not exist.
    if (table == QLatin1String(NeverExported))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The security table holds the shop's password; it is never exported.")};
    if (!tables().contains(table))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("There is no table %1 to export; the tables are %2.")
                                                           .arg(table, tables().join(QLatin1String(", ")))};
    return {};
}

Result<qint64> CsvExport::write(Connection& connection, const QString& table, QIODevice& device, const Progress& progress,
                                FormulaGuard guard)
{
    if (const Outcome checked = checkTable(table); !checked.ok())
        return checked.error();
    const Result<qint64> total = rowCount(connection, table);
    if (!total.ok())
        return total.error();
    // Several connections of their own that stream the rows, so that a large
    // table is never held whole in memory.
    const TableSpec* spec = Schema::table(table);
    TableReader reader(connection);
    // Ranges small enough for a few of them to wait in memory to be written.
    reader.setMaxStreams(std::numeric_limits<int>::max());
    const Result<TableReader::Plan> plan =
        reader.plan(table, QString(), [spec](const QString& name, ColumnKind driverKind) {
            // The schema's kind wins over the one the driver reports, and the kind decides how a
            // field is written; a column the schema does not list keeps the driver's kind.
            const ColumnSpec* column = spec ? spec->column(name) : nullptr;
            return column ? column->kind : driverKind;
        });
    if (!plan.ok())
        return plan.error();
    return CsvTableWriter(device, total.value(), progress, guard).write(plan.value());
}
