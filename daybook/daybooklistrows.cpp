/*
 * Builds the captions and cells of the day book's lists from orders and payments. For the order
 * lists, one array of fields per list drives both captions and cells, so a cell always stands
 * under its own caption. Takings has no such array: its six captions and its six cells are written
 * out separately and must keep the same order. Each cell pairs the text shown with a key to sort
 * by, and missing dates, amounts and day counts share one lowest key. Nothing is kept between
 * calls; the caller passes in the day that waiting times are counted to.
 */
#include "daybooklistrows.h"

#include "daylists.h"
#include "owedorders.h"
#include "paymentmethods.h"
#include "rackplaces.h"
#include "valuerules.h"

#include <limits>
#include <span>

namespace {
using Cell = DayBookListModel::Cell;
using Column = DayBookListModel::Column;

// What a column of an order list can show. A new value needs a row in Fields and a case in cellOf:
// without the row it would take the Receipt caption, without the case its cells would be blank.
enum class Field { Receipt, Customer, Phone, Ordered, Delivery, ReadyOn, DaysWaited, CollectedAt, DaysSinceCollection, Status, Charges, Paid, BalanceDue };

// An order's place in a sorted column when it has no value there.
constexpr qlonglong NoValue = std::numeric_limits<qlonglong>::min();

// The key is the day number, since the month-first text would put 01/02/2024 before 12/31/2023. An
// invalid date has empty text and the lowest key, so undated orders gather at one end.
Cell dateCell(const QDate& date)
{
    return {DateToText(date), date.isValid() ? QVariant(date.toJulianDay()) : QVariant(NoValue)};
}

// A missing amount is not a zero: it stays blank and sorts below even negative amounts. The key is
// the whole number of units, so 9 comes before 10, which a comparison of texts would reverse.
Cell amountCell(const std::optional<Amount>& amount)
{
    if (!amount)
        return {QString(), NoValue};
    return {amount->toText(), qlonglong(amount->units())};
}

Cell numberCell(qint64 number)
{
    return {QString::number(number), qlonglong(number)};
}

struct FieldDesign {
    Field field;
    const char* caption;
    bool number;
};

// Found by field and not by position: the rows do not follow the order of the enum, as the last
// one shows.
constexpr FieldDesign Fields[] = {
    {Field::Receipt, "Receipt", true},        {Field::Customer, "Customer", false},
    {Field::Phone, "Phone", false},           {Field::Ordered, "Ordered", false},
    {Field::Delivery, "Delivery", false},     {Field::ReadyOn, "Ready on", false},
    {Field::DaysWaited, "Days waited", true}, {Field::CollectedAt, "Collected at", false},
    {Field::Status, "Status", false},         {Field::Charges, "Charges", true},
    {Field::Paid, "Paid", true},              {Field::BalanceDue, "Balance due", true},
    {Field::DaysSinceCollection, "Days since collection", true},
};

const FieldDesign& designOf(Field field)
{
    for (const FieldDesign& design : Fields) {
        if (design.field == field)
            return design;
    }
    return Fields[0];
}

// In this and the arrays below, the order of the fields is the order of the columns from left to
// right.
constexpr Field DueFields[] = {Field::Receipt, Field::Customer, Field::Phone, Field::Ordered,
                               Field::Status, Field::Charges, Field::BalanceDue};
constexpr Field ReadyFields[] = {Field::Receipt, Field::Customer, Field::Phone, Field::ReadyOn,
                                 Field::DaysWaited, Field::Charges, Field::BalanceDue};
constexpr Field TakenFields[] = {Field::Receipt, Field::Customer, Field::Phone, Field::Delivery,
                                 Field::Status, Field::Charges, Field::Paid};
constexpr Field CollectedFields[] = {Field::Receipt, Field::Customer, Field::CollectedAt, Field::Charges,
                                     Field::Paid, Field::BalanceDue};
constexpr Field CustomerFields[] = {Field::Receipt, Field::Customer, Field::Phone, Field::Ordered,
                                    Field::Delivery, Field::Status, Field::Charges, Field::BalanceDue};
constexpr Field OwedFields[] = {Field::Receipt, Field::Customer,           Field::Phone, Field::Ordered, Field::Status,
                                Field::DaysSinceCollection, Field::Charges, Field::Paid,  Field::BalanceDue};

// The spans point at the constant arrays above, so they stay valid after the call. Takings gives
// an empty span, as its rows come from payments and not from orders.
std::span<const Field> fieldsOf(DayBookList list)
{
    switch (list) {
    case DayBookList::Due:
        return DueFields;
    case DayBookList::Ready:
        return ReadyFields;
    case DayBookList::Taken:
        return TakenFields;
    case DayBookList::Collected:
        return CollectedFields;
    case DayBookList::Customer:
        return CustomerFields;
    case DayBookList::Owed:
        return OwedFields;
    case DayBookList::Takings:
        break;
    }
    return {};
}

// The day passed in matters only to the two day counts; the other cells depend on the order and
// its balance alone.
Cell cellOf(Field field, const OrderBalance& balance, const QDate& today)
{
    const DayBookOrder& order = balance.order;
    switch (field) {
    case Field::Receipt:
        return numberCell(order.receiptNo);
    case Field::Customer: {
        const QString name = DayBookListRows::customerText(order.name, order.deleted);
        // Folding the case sorts "anna" beside "Anna". The key is made from the text shown, so
        // deleted orders sort together and not by a name that is hidden.
        return {name, name.toCaseFolded()};
    }
    case Field::Phone:
        return {order.phone, order.phone};
    case Field::Ordered:
        return dateCell(order.orderDate);
    case Field::Delivery:
        return dateCell(order.delivDate);
    case Field::ReadyOn: {
        // A missing ready date becomes an invalid one, which dateCell turns into the lowest key.
        // The rack is added to the text only, so orders ready on the same day tie whatever their
        // rack.
        Cell cell = dateCell(order.readyOn.value_or(QDate()));
        cell.text += RackPlaces::shown(order.rack);
        return cell;
    }
    case Field::DaysWaited:
        return numberCell(DayLists::daysWaited(order, today));
    case Field::CollectedAt:
        // The text stops at the minute but the key counts seconds, so two collections within one
        // minute still sort in the order they happened.
        return {order.collectedAt ? DayBookListRows::shopTimeText(*order.collectedAt) : QString(),
                order.collectedAt ? QVariant(order.collectedAt->toSecsSinceEpoch()) : QVariant(NoValue)};
    case Field::DaysSinceCollection: {
        // No count gives a blank cell and not a 0, which would read as collected today.
        const std::optional<int> days = OwedOrders::daysSinceCollection(order, today);
        return days ? numberCell(*days) : Cell{QString(), NoValue};
    }
    case Field::Status:
        // The text is its own key, so the column groups as Collected, Not ready, Ready.
        return {DayBookListRows::statusText(order), DayBookListRows::statusText(order)};
    case Field::Charges:
        return amountCell(order.charges);
    case Field::Paid:
        return amountCell(balance.paid);
    case Field::BalanceDue:
        return amountCell(balance.balanceDue);
    }
    return {};
}
}  // namespace

QList<Column> DayBookListRows::columns(DayBookList list)
{
    if (list == DayBookList::Takings)
        return {{QStringLiteral("Time"), false},
                {QStringLiteral("Receipt"), true},
                {QStringLiteral("Customer"), false},
                {QStringLiteral("Kind"), false},
                {QStringLiteral("Method"), false},
                {QStringLiteral("Amount"), true}};
    QList<Column> columns;
    for (Field field : fieldsOf(list)) {
        const FieldDesign& design = designOf(field);
        columns << Column{QString::fromLatin1(design.caption), design.number};
    }
    return columns;
}

// Rows come out in the order of the orders given. Each also carries its receipt number apart from
// the cells, so it can be traced to its order whatever columns the list has.
QList<DayBookListModel::Row> DayBookListRows::orderRows(DayBookList list, const QList<OrderBalance>& orders,
                                                        const QDate& today)
{
    QList<DayBookListModel::Row> rows;
    for (const OrderBalance& balance : orders) {
        DayBookListModel::Row row{balance.order.receiptNo, {}};
        for (Field field : fieldsOf(list))
            row.cells << cellOf(field, balance, today);
        rows << row;
    }
    return rows;
}

QList<DayBookListModel::Row> DayBookListRows::paymentRows(const QList<Payment>& payments)
{
    QList<DayBookListModel::Row> rows;
    for (const Payment& payment : payments) {
        // A refund stands as money going out, so that the column adds up
        // to the takings.
        const qint64 units = payment.kind == PaymentKind::Refund ? -payment.amount.units() : payment.amount.units();
        const QString customer = customerText(payment.customerName, payment.orderDeleted);
        // The amount is rebuilt from the signed units so that text and key agree: a refund of 20
        // shows as minus 20 and sorts below the money taken in. The time shows only hours and
        // minutes, but its key counts seconds since the epoch, so payments of different days do
        // not mix.
        rows << DayBookListModel::Row{payment.receiptNo,
                                      {{payment.paidAt.toString(QStringLiteral("hh:mm")),
                                        payment.paidAt.toSecsSinceEpoch()},
                                       numberCell(payment.receiptNo),
                                       {customer, customer.toCaseFolded()},
                                       {kindText(payment.kind), kindText(payment.kind)},
                                       {PaymentMethods::shown(payment.method), PaymentMethods::shown(payment.method).toCaseFolded()},
                                       {Amount::fromUnits(units).toText(), qlonglong(units)}}};
    }
    return rows;
}

// Collection is tested first, because a collected order may still hold its ready date and would
// otherwise show as Ready. The rack is added only to the Ready text.
QString DayBookListRows::statusText(const DayBookOrder& order, bool withRack)
{
    if (order.collectedAt)
        return QStringLiteral("Collected ") + shopTimeText(*order.collectedAt);
    if (order.readyOn)
        return QStringLiteral("Ready ") + DateToText(*order.readyOn) + (withRack ? RackPlaces::shown(order.rack) : QString());
    return QStringLiteral("Not ready");
}

// A deleted order shows the placeholder even when a name is still at hand.
QString DayBookListRows::customerText(const QString& name, bool deleted)
{
    return deleted ? QStringLiteral("(order deleted)") : name;
}

QString DayBookListRows::kindText(PaymentKind kind)
{
    switch (kind) {
    case PaymentKind::Advance:
        return QStringLiteral("Advance");
    case PaymentKind::Balance:
        return QStringLiteral("Balance");
    case PaymentKind::Refund:
        return QStringLiteral("Refund");
    }
    return {};
}

// Writes the date and clock the value already carries, without changing zone, so the caller must
// pass a time in the shop's zone. Five past three in the afternoon reads 15:05.
QString DayBookListRows::shopTimeText(const QDateTime& time)
{
    return DateToText(time.date()) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm"));
}
