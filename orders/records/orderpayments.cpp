/*
 * Works out up to three payment columns for a report's rows and appends them. The receipt number
 * is the key: a first pass over the rows collects the orders, the day book is asked once for all
 * their balances and, if wanted, their payments, and a second pass looks each row up again to fill
 * the new columns. Both passes read the number through receiptOf, so a row finds the answer it
 * asked for. The rows are changed only after the reads have succeeded.
 */
#include "orderpayments.h"

#include "daybook.h"
#include "daybookschema.h"
#include "reportquery.h"

#include <QHash>

#include <cmath>

namespace {
// The receipt number as a key, whatever kind the column was read as; nothing when it is not a
// whole number, so an Amount of 1204 gives 1204 and one of 1204.5 gives none.
std::optional<qint64> receiptOf(const FieldValue& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.kind()) {
    case ColumnKind::Integer:
        return value.integerValue();
    case ColumnKind::Amount:
        if (value.amountValue().units() % Amount::UnitsPerWhole == 0)
            return value.amountValue().units() / Amount::UnitsPerWhole;
        return std::nullopt;
    case ColumnKind::Real:
        // Below 9e15 a double still holds each whole number exactly (the limit is 2^53, about
        // 9.007e15); the comparison also turns away infinity, and NaN fails the equality.
        if (std::trunc(value.realValue()) == value.realValue() && std::abs(value.realValue()) < 9e15)
            return qint64(value.realValue());
        return std::nullopt;
    case ColumnKind::Text: {
        bool whole = false;
        const qint64 number = value.textValue().trimmed().toLongLong(&whole);
        return whole ? std::optional<qint64>(number) : std::nullopt;
    }
    case ColumnKind::Date:
        break;
    }
    return std::nullopt;
}

// The charges as an Amount, by way of the checked conversions: a price that is null, a date or
// outside what they accept leaves the order without charges rather than stopping the report.
std::optional<Amount> chargesOf(const FieldValue& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.kind()) {
    case ColumnKind::Amount:
        return value.amountValue();
    case ColumnKind::Integer: {
        const Result<Amount> amount = Amount::fromDecimalText(QString::number(value.integerValue()));
        return amount.ok() ? std::optional<Amount>(amount.value()) : std::nullopt;
    }
    case ColumnKind::Real: {
        const Result<Amount> amount = Amount::fromDouble(value.realValue());
        return amount.ok() ? std::optional<Amount>(amount.value()) : std::nullopt;
    }
    case ColumnKind::Text: {
        const Result<Amount> amount = Amount::fromDecimalText(value.textValue().trimmed());
        return amount.ok() ? std::optional<Amount>(amount.value()) : std::nullopt;
    }
    case ColumnKind::Date:
        break;
    }
    return std::nullopt;
}

// How the order was paid: each method that brought something, with its
// amount when there were several.
FieldValue methodsText(const QList<MethodTotal>& totals)
{
    QStringList methods;
    QStringList withAmounts;
    // A method whose total is zero is not named: card 250 with cash 0 reads "card", without an
    // amount because one method is left.
    for (const MethodTotal& total : totals) {
        if (total.total == Amount())
            continue;
        methods << total.method;
        withAmounts << QStringLiteral("%1 Rs.%2").arg(total.method, total.total.toText());
    }
    if (methods.isEmpty())
        return FieldValue::null(ColumnKind::Text);
    return FieldValue::text(methods.size() == 1 ? methods.front() : withAmounts.join(QStringLiteral(", ")));
}

// How each of the orders was paid, by its receipt number.
Outcome readMethods(const DayBook& book, const QList<DayBookOrder>& orders, QHash<qint64, FieldValue>& paidBy)
{
    // The shop's own list of methods goes into the totals below, so settings that cannot be read
    // stop the report here.
    const Result<ShopSettings> shop = book.shop();
    if (!shop.ok())
        return shop.error();
    QList<qint64> receiptNos;
    for (const DayBookOrder& order : orders)
        receiptNos << order.receiptNo;
    const Result<QHash<qint64, QList<Payment>>> payments = book.paymentsOf(receiptNos);
    if (!payments.ok())
        return payments.error();
    for (auto each = payments.value().cbegin(); each != payments.value().cend(); ++each) {
        const Result<QList<MethodTotal>> totals = MethodTotal::of(each.value(), shop.value().paymentMethods());
        if (!totals.ok())
            return totals.error();
        paidBy.insert(each.key(), methodsText(totals.value()));
    }
    return {};
}
}  // namespace

Outcome OrderPayments::addColumns(Connection& connection, const QStringList& printedColumns, ReportRows& rows)
{
    QStringList wanted;
    for (const char* column : {PaidColumn, BalanceColumn, MethodsColumn}) {
        const QString name = QLatin1String(column);
        // A column the rows have already is left alone, so a second call adds nothing.
        if (printedColumns.contains(name, Qt::CaseInsensitive) && rows.columnIndex(name) < 0)
            wanted << name;
    }
    if (wanted.isEmpty())
        return {};

    // Both stay empty without a day book or a receipt_no column; the code goes on regardless, and
    // the columns are added with Null in each row.
    QHash<qint64, OrderBalance> balances;
    QHash<qint64, FieldValue> paidBy;
    const int receiptColumn = rows.columnIndex(QStringLiteral("receipt_no"));
    const int priceColumn = rows.columnIndex(QStringLiteral("price"));
    const Result<bool> installed = DayBookSchema::isInstalled(connection);
    if (!installed.ok())
        return installed.error();
    if (installed.value() && receiptColumn >= 0) {
        QList<DayBookOrder> orders;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::optional<qint64> receiptNo = receiptOf(rows.value(row, receiptColumn));
            // The row is left out of the question but still gets its Null values below.
            if (!receiptNo)
                continue;
            DayBookOrder order;
            order.receiptNo = *receiptNo;
            if (priceColumn >= 0)
                order.charges = chargesOf(rows.value(row, priceColumn));
            orders << order;
        }
        const DayBook book(connection);
        const Result<QList<OrderBalance>> found = book.balancesOf(orders);
        if (!found.ok())
            return found.error();
        for (const OrderBalance& balance : found.value())
            balances.insert(balance.order.receiptNo, balance);
        if (wanted.contains(QLatin1String(MethodsColumn))) {
            if (const Outcome read = readMethods(book, orders, paidBy); !read.ok())
                return read;
        }
    }

    // One list per wanted column, each given exactly one value per row.
    std::vector<std::vector<FieldValue>> added(std::size_t(wanted.size()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::optional<qint64> receiptNo = receiptColumn >= 0 ? receiptOf(rows.value(row, receiptColumn)) : std::nullopt;
        // constEnd stands for both no number and no such order; paid is tested before found is
        // read, which keeps the end iterator from being dereferenced.
        const auto found = receiptNo ? balances.constFind(*receiptNo) : balances.constEnd();
        const bool paid = found != balances.constEnd() && found->hasPayments;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            std::vector<FieldValue>& values = added[std::size_t(i)];
            if (wanted[i] == QLatin1String(MethodsColumn)) {
                values.push_back(paid ? paidBy.value(found->order.receiptNo, FieldValue::null(ColumnKind::Text))
                                      : FieldValue::null(ColumnKind::Text));
            } else if (!paid) {
                values.push_back(FieldValue::null(ColumnKind::Amount));
            } else if (wanted[i] == QLatin1String(PaidColumn)) {
                values.push_back(FieldValue::amount(found->paid));
            } else {
                // A balance that is not known prints as Null, not as 0.
                values.push_back(found->balanceDue ? FieldValue::amount(*found->balanceDue) : FieldValue::null(ColumnKind::Amount));
            }
        }
    }
    for (qsizetype i = 0; i < wanted.size(); ++i)
        rows.addColumn(wanted[i], wanted[i] == QLatin1String(MethodsColumn) ? ColumnKind::Text : ColumnKind::Amount,
                       added[std::size_t(i)]);
    return {};
}
