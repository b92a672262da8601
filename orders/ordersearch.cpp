#include "ordersearch.h"

#include "blanks.h"
#include "filterparser.h"
#include "valuerules.h"

#include <QRegularExpression>

namespace {
QString columnOf(OrderSearchField field)
{
    switch (field) {
    case OrderSearchField::ReceiptNumber:
        return QStringLiteral("receipt_no");
    case OrderSearchField::CustomerName:
        return QStringLiteral("cust_name");
    case OrderSearchField::Address:
        return QStringLiteral("address");
    case OrderSearchField::Phone:
        return QStringLiteral("phone");
    case OrderSearchField::OrderDate:
        return QStringLiteral("order_date");
    case OrderSearchField::DeliveryDate:
        return QStringLiteral("deliv_date");
    }
    return {};
}

std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
}  // namespace

QString OrderSearchFilter(OrderSearchField field, const QString& typed)
{
    const QString value = TrimBlanks(typed);
    const QString column = columnOf(field);
    switch (field) {
    case OrderSearchField::ReceiptNumber:
        if (const std::optional<qint64> number = wholeNumber(value))
            return column + QStringLiteral(" = ") + QString::number(*number);
        return FilterNothingCondition(column);
    case OrderSearchField::CustomerName:
    case OrderSearchField::Address:
    case OrderSearchField::Phone:
        return column + QStringLiteral(" like ")
               + FilterTextLiteral(QLatin1Char('*') + value + QLatin1Char('*'));
    case OrderSearchField::OrderDate:
    case OrderSearchField::DeliveryDate:
        if (const std::optional<QDate> date = DateFromText(value))
            return column + QStringLiteral(" = ") + FilterDateLiteral(*date);
        return FilterNothingCondition(column);
    }
    return FilterNothingCondition(column);
}
