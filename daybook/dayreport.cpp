/*
 * Turns the lists of one day into a single row of named figures and hands it to the report engine.
 * Sums that can fail are made first, so a report is shown with all its figures or not at all.
 */
#include "dayreport.h"

#include "reportengine.h"

#include <QLocale>

Result<ReportRows> DayReport::rows(const DayLists& lists, const QDate& today)
{
    const Result<Amount> takenCharges = DayLists::chargesOf(lists.taken);
    if (!takenCharges.ok())
        return takenCharges.error();
    const Result<Amount> collectedCharges = DayLists::chargesOf(lists.collected);
    if (!collectedCharges.ok())
        return collectedCharges.error();
    // Stays a count of payments, not of orders: two payments of one deleted order count as 2.
    qint64 ofDeleted = 0;
    for (const Payment& payment : lists.takings.payments)
        ofDeleted += payment.orderDeleted ? 1 : 0;

    // The names become the row's columns, so the report file has to use the same ones. The weekday
    // is in English whatever the system's language, and without payments of deleted orders that
    // figure is a null of integer kind, not a 0.
    const std::pair<const char*, FieldValue> figures[] = {
        {"day", FieldValue::date(lists.day)},
        {"weekday", FieldValue::text(QLocale(QLocale::English).dayName(lists.day.dayOfWeek()))},
        {"advances", FieldValue::amount(lists.takings.advance)},
        {"balances", FieldValue::amount(lists.takings.balance)},
        {"refunds", FieldValue::amount(lists.takings.refund)},
        {"takings", FieldValue::amount(lists.takings.total)},
        {"payments", FieldValue::integer(lists.takings.payments.size())},
        {"deleted_payments", ofDeleted > 0 ? FieldValue::integer(ofDeleted) : FieldValue::null(ColumnKind::Integer)},
        {"taken", FieldValue::integer(lists.taken.size())},
        {"taken_charges", FieldValue::amount(takenCharges.value())},
        {"collected", FieldValue::integer(lists.collected.size())},
        {"collected_charges", FieldValue::amount(collectedCharges.value())},
        {"due", FieldValue::integer(lists.due.size())},
        {"waiting", FieldValue::integer(lists.ready.size())},
        {"longest_wait", FieldValue::integer(DayLists::longestWait(lists.ready, today))},
    };
    ReportRows rows;
    std::vector<FieldValue> row;
    // Name, kind and value are added together, which keeps the three lists equally long and in one
    // order.
    for (const auto& [column, value] : figures) {
        rows.columns << QLatin1String(column);
        rows.kinds.push_back(value.kind());
        row.push_back(value);
    }
    rows.rows.push_back(row);
    return rows;
}

Outcome DayReport::show(const DayLists& lists, const QDate& today, QWidget* parent)
{
    const Result<ReportRows> figures = rows(lists, today);
    // Leaves before the engine is made, so a failed sum opens no report window.
    if (!figures.ok())
        return figures.error();
    ReportEngine engine(QLatin1String(FileName), QLatin1String(WindowTitle), parent);
    return engine.showRows(figures.value());
}
