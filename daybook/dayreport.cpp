/*
 * Turns a day's lists into the single row of figures that the day report prints. show opens a
 * connection, asAtTheDaysEnd puts the due and waiting lists back to how they stood when the day
 * ended, rows turns the lists and the day's close into named fields, and the report engine shows
 * them. Each step that can fail returns its error at once, so no report appears with some of its
 * figures missing. A day without a close still gets a report, with the close's fields null.
 */
#include "dayreport.h"

#include "connection.h"
#include "reportengine.h"
#include "reportvalues.h"
#include "settings.h"
#include "shopsettings.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {
QString money(Amount amount)
{
    return ReportValues::amountText(amount, ReportFormat::Money, 2);
}

// The name must not be empty, since its first letter is replaced in place.
QString kindCaption(PaymentKind kind)
{
    QString name = DayBookText::kindName(kind);
    name[0] = name[0].toUpper();
    return name;
}

// One line of a list of orders: "12  Ali Khan".
QString orderLine(const DayBookOrder& order)
{
    return QStringLiteral("%1  %2").arg(order.receiptNo).arg(order.deleted ? QStringLiteral("(deleted)") : order.name);
}

// No lines give a null field rather than an empty text. The null still carries the Text kind,
// because rows() takes each column's kind from its value.
FieldValue linesOf(const QStringList& lines)
{
    return lines.isEmpty() ? FieldValue::null(ColumnKind::Text) : FieldValue::text(lines.join(u'\n'));
}

QStringList ordersText(const QList<OrderBalance>& orders)
{
    QStringList lines;
    for (const OrderBalance& order : orders)
        lines << orderLine(order.order);
    return lines;
}

// The end itself is outside the day: an order collected exactly at it counts as not yet collected.
// So does one whose collection time is missing or invalid.
bool collectedBy(const DayBookOrder& order, const QDateTime& end)
{
    return order.collectedAt && order.collectedAt->isValid() && *order.collectedAt < end;
}
}  // namespace

// Rebuilds the due and waiting lists for the end of lists.day; taken, collected and takings pass
// through unchanged. lists is a copy, so the caller's own lists stay as they were.
Result<DayLists> DayReport::asAtTheDaysEnd(const DayBook& book, DayLists lists, const QDate& today)
{
    const Result<ShopSettings> shop = book.shop();
    if (!shop.ok())
        return shop.error();
    const QDateTime end = shop.value().dayBounds(lists.day).second;
    // An order collected after the day's end was waiting or due at it: the
    // collections of the later days up to today bring those back.
    const Result<QList<DayBookOrder>> collected = book.collectedFrom(lists.day.addDays(1), today);
    if (!collected.ok())
        return collected.error();
    const QList<DayBookOrder>& laterCollected = collected.value();
    QList<DayBookOrder> ready;
    QList<DayBookOrder> due;
    // Receipt numbers already in the due list, so that an order brought back below doesn't appear
    // there twice.
    QSet<qint64> dueSeen;
    for (const OrderBalance& order : lists.due) {
        due << order.order;
        dueSeen << order.order.receiptNo;
    }
    for (const OrderBalance& order : lists.ready)
        ready << order.order;
    // For the report of 12/23, an order ready on 12/20 and collected on 12/24 was still waiting,
    // so it is put back. If its delivery date is 12/23, it goes back among the due ones as well.
    for (const DayBookOrder& order : laterCollected) {
        if (collectedBy(order, end))
            continue;
        // Added without looking at its ready date; the filter below drops it if it wasn't ready by
        // the day.
        ready << order;
        if (order.delivDate == lists.day && !dueSeen.contains(order.receiptNo)) {
            due << order;
            dueSeen << order.receiptNo;
        }
    }
    // Ready on or before the day, the longest waiting first; due in receipt order.
    ready.erase(std::remove_if(ready.begin(), ready.end(),
                               [&](const DayBookOrder& order) {
                                   // Drops orders without a valid ready date and those made ready
                                   // after the day. The sort below reads readyOn without checking
                                   // it, so this must run first.
                                   return !order.readyOn || !order.readyOn->isValid() || *order.readyOn > lists.day;
                               }),
                ready.end());
    std::stable_sort(ready.begin(), ready.end(), [](const DayBookOrder& a, const DayBookOrder& b) {
        // The date decides and the receipt number breaks ties: number 15 ready on 12/20 comes
        // before number 9 ready on 12/21.
        return std::pair(*a.readyOn, a.receiptNo) < std::pair(*b.readyOn, b.receiptNo);
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const DayBookOrder& a, const DayBookOrder& b) { return a.receiptNo < b.receiptNo; });
    // The orders brought back came without balances, so both lists are looked up anew after
    // filtering and sorting.
    const Result<QList<OrderBalance>> readyBalances = book.balancesOf(ready);
    if (!readyBalances.ok())
        return readyBalances.error();
    const Result<QList<OrderBalance>> dueBalances = book.balancesOf(due);
    if (!dueBalances.ok())
        return dueBalances.error();
    lists.ready = readyBalances.value();
    lists.due = dueBalances.value();
    return lists;
}

// Gives one row with a column for each figure. Lists are packed into a single text field, one line
// to an entry, and times are shown in the given zone.
Result<ReportRows> DayReport::rows(const DayLists& lists, const std::optional<StoredClose>& close,
                                   const QTimeZone& zone)
{
    // Both sums of charges can fail, so they are checked before any field is built.
    const Result<Amount> takenCharges = DayLists::chargesOf(lists.taken);
    if (!takenCharges.ok())
        return takenCharges.error();
    const Result<Amount> collectedCharges = DayLists::chargesOf(lists.collected);
    if (!collectedCharges.ok())
        return collectedCharges.error();
    qint64 ofDeleted = 0;
    QStringList payments;
    for (const Payment& payment : lists.takings.payments) {
        ofDeleted += payment.orderDeleted ? 1 : 0;
        // The last four texts are filled in by one call, so a "%" and digit in a customer's name
        // isn't taken for a place to fill. A deleted order still shows the customer's name if the
        // payment has it. A refund of 150 gets a minus sign before its amount.
        payments << QStringLiteral("%1  No. %2  %3  %4  %5  %6")
                        .arg(payment.paidAt.toTimeZone(zone).toString(QStringLiteral("HH:mm")))
                        .arg(payment.receiptNo)
                        .arg(payment.orderDeleted && payment.customerName.isEmpty() ? QStringLiteral("(deleted)")
                                                                                    : payment.customerName,
                             kindCaption(payment.kind), payment.method,
                             (payment.kind == PaymentKind::Refund ? QStringLiteral("-") : QString())
                                 + money(payment.amount));
    }
    const auto methodLines = [](const QList<MethodTotal>& totals) {
        QStringList lines;
        for (const MethodTotal& total : totals)
            lines << QStringLiteral("%1  %2").arg(total.method, money(total.total));
        return lines;
    };

    // Worked out ahead of the table because it can fail. It stays empty when the day has no close.
    std::optional<Amount> difference;
    if (close) {
        const Result<Amount> found = close->difference();
        if (!found.ok())
            return found.error();
        difference = found.value();
    }
    // Reads a figure from the close, or gives a null amount when there is none, so the column
    // exists with the same kind either way.
    const auto ofClose = [&](auto value) {
        return close ? FieldValue::amount(value(*close)) : FieldValue::null(ColumnKind::Amount);
    };

    // The longest wait is counted up to the day of the report and not up to today, to agree with
    // the waiting list as it stood then. The weekday is in English whatever the system's language.
    const std::pair<const char*, FieldValue> figures[] = {
        {"day", FieldValue::date(lists.day)},
        {"day_name", FieldValue::text(lists.day.toString(Qt::ISODate))},
        {"weekday", FieldValue::text(QLocale(QLocale::English).dayName(lists.day.dayOfWeek()))},
        {"closed_at", close ? FieldValue::text(QLocale::c().toString(close->closedAt.toTimeZone(zone),
                                                                      QStringLiteral("MM/dd/yyyy HH:mm")))
                            : FieldValue::null(ColumnKind::Text)},
        {"opening_float", ofClose([](const StoredClose& c) { return c.figures.openingFloat; })},
        {"close_cash", ofClose([](const StoredClose& c) { return c.figures.cash; })},
        {"expected", ofClose([](const StoredClose& c) { return c.figures.expected; })},
        {"counted", ofClose([](const StoredClose& c) { return c.counted; })},
        {"difference", difference ? FieldValue::amount(*difference) : FieldValue::null(ColumnKind::Amount)},
        {"close_methods", close ? linesOf(methodLines(close->figures.byMethod)) : FieldValue::null(ColumnKind::Text)},
        {"payment_lines", linesOf(payments)},
        {"advances", FieldValue::amount(lists.takings.advance)},
        {"balances", FieldValue::amount(lists.takings.balance)},
        {"refunds", FieldValue::amount(lists.takings.refund)},
        {"takings", FieldValue::amount(lists.takings.total)},
        {"payments", FieldValue::integer(lists.takings.payments.size())},
        {"deleted_payments", ofDeleted > 0 ? FieldValue::integer(ofDeleted) : FieldValue::null(ColumnKind::Integer)},
        {"by_method", linesOf(methodLines(lists.takings.byMethod))},
        {"taken", FieldValue::integer(lists.taken.size())},
        {"taken_charges", FieldValue::amount(takenCharges.value())},
        {"taken_list", linesOf(ordersText(lists.taken))},
        {"collected", FieldValue::integer(lists.collected.size())},
        {"collected_charges", FieldValue::amount(collectedCharges.value())},
        {"collected_list", linesOf(ordersText(lists.collected))},
        {"due", FieldValue::integer(lists.due.size())},
        {"due_list", linesOf(ordersText(lists.due))},
        {"waiting", FieldValue::integer(lists.ready.size())},
        {"waiting_list", linesOf(ordersText(lists.ready))},
        {"longest_wait", FieldValue::integer(DayLists::longestWait(lists.ready, lists.day))},
    };
    ReportRows rows;
    std::vector<FieldValue> row;
    // Column name, kind and value are added together, so the same position in all three belongs to
    // the same figure.
    for (const auto& [column, value] : figures) {
        rows.columns << QLatin1String(column);
        rows.kinds.push_back(value.kind());
        row.push_back(value);
    }
    rows.appendRow(row);
    return rows;
}

Outcome DayReport::show(const DayLists& lists, const QDate& today, QWidget* parent)
{
    Connection connection;
    if (const Outcome opened = connection.open(AppSettings::readingConnection()); !opened.ok())
        return opened;
    const DayBook book(connection);
    const Result<ShopSettings> shop = book.shop();
    if (!shop.ok())
        return shop.error();
    // today sets how far ahead later collections are searched; the report itself speaks of
    // lists.day.
    const Result<DayLists> dayEnd = asAtTheDaysEnd(book, lists, today);
    if (!dayEnd.ok())
        return dayEnd.error();
    // An empty optional is not an error: it means no close was found for the day, and rows() then
    // leaves those fields null.
    const Result<std::optional<StoredClose>> close = DayClose(connection).closeOf(lists.day);
    if (!close.ok())
        return close.error();
    const Result<ReportRows> figures = rows(dayEnd.value(), close.value(), shop.value().timeZone());
    if (!figures.ok())
        return figures.error();
    ReportEngine engine(QLatin1String(FileName), QLatin1String(WindowTitle), parent);
    engine.setShop(shop.value());
    return engine.showRows(figures.value());
}
