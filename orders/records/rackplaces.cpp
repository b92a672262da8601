/*
 * Keeps an order's rack place in one column of the status table, which a database may lack. Both
 * readers look for the column first and answer with no rack when it is missing, so their selects
 * never name an unknown column. The writer makes no such check and fails on a database without the
 * column. Text from the counter passes through typed, which trims and measures it, and shown makes
 * the suffix for display.
 */
#include "rackplaces.h"

#include "blanks.h"
#include "connection.h"
#include "daybookschema.h"
#include "daybookstatement.h"
#include "fieldvalue.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
constexpr const char* Column = "rack";
}  // namespace

Result<bool> RackPlaces::available(Connection& connection)
{
    const QSqlRecord columns = connection.database().record(QLatin1String(DayBookSchema::StatusTable));
    // An empty record alone would make a failed lookup look like a missing column, so the error is
    // asked for first.
    if (connection.database().lastError().isValid())
        return sqlFailure(connection.database().lastError());
    return columns.contains(QLatin1String(Column));
}

Result<QString> RackPlaces::of(Connection& connection, qint64 receiptNo)
{
    const Result<bool> there = available(connection);
    if (!there.ok() || !there.value())
        return there.ok() ? Result<QString>(QString()) : Result<QString>(there.error());
    DayBookStatement statement(connection, QStringLiteral("select rack from order_status where receipt_no = @"));
    statement.bind(FieldValue::integer(receiptNo));
    const Result<bool> found = statement.runToFirstRow();
    if (!found.ok())
        return found.error();
    // No status row, a null rack and a blank one all come out as an empty string.
    const QString rack = found.value() ? statement.query().value(0).toString().trimmed() : QString();
    statement.query().finish();
    return rack;
}

Result<QHash<qint64, QString>> RackPlaces::ofWaiting(Connection& connection)
{
    const Result<bool> there = available(connection);
    if (!there.ok())
        return there.error();
    QHash<qint64, QString> racks;
    if (!there.value())
        return racks;
    DayBookStatement statement(connection, QStringLiteral("select receipt_no, rack from order_status where ready_on is not "
                                                          "null and collected_at is null and rack is not null"));
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    while (statement.query().next())
        racks.insert(statement.query().value(0).toLongLong(), statement.query().value(1).toString().trimmed());
    // next() returns false at the end and on a failure alike; without this a list cut short would
    // pass as complete.
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    return racks;
}

Outcome RackPlaces::store(Connection& connection, qint64 receiptNo, const QString& rack)
{
    DayBookStatement statement(connection, QStringLiteral("update order_status set rack = @ where receipt_no = @"));
    // An empty rack is stored as null, which the select of ofWaiting leaves out. The values are
    // bound in the order of the @ marks: rack, then receipt number.
    statement.bind(rack.isEmpty() ? FieldValue::null(ColumnKind::Text) : FieldValue::text(rack)).bind(FieldValue::integer(receiptNo));
    return statement.run();
}

std::optional<QString> RackPlaces::typed(const QString& text)
{
    const QString rack = TrimBlanks(text);
    // Measured after trimming, so blanks around 20 characters do no harm. Blank text gives an
    // empty rack, not nullopt.
    if (rack.size() > MaxLength)
        return std::nullopt;
    return rack;
}

QString RackPlaces::shown(const QString& rack)
{
    return rack.isEmpty() ? QString() : QStringLiteral(", rack ") + rack;
}
