/*
 * Adds up payments by their kind, works out what an order still owes, and turns kinds and times
 * into stored text and back. adds() decides the sign of a kind for the sum in memory and for the
 * SQL one alike, so the two cannot disagree. A sum that fails ends the calculation at once and its
 * error goes up to the caller.
 */
#include "daybookvalues.h"

Result<Amount> PaidAndDue::paidBy(const QList<Payment>& payments)
{
    Amount paid;
    for (const Payment& payment : payments) {
        const Result<Amount> next = adds(payment.kind) ? paid.plus(payment.amount) : paid.minus(payment.amount);
        if (!next.ok())
            return next.error();
        paid = next.value();
    }
    return paid;
}

bool PaidAndDue::adds(PaymentKind kind)
{
    return kind != PaymentKind::Refund;
}

// The leading 0 lets each kind append its sign and its sum: with A, B and R as the sums of the
// three kinds, the text is "(0 + A + B - R)". The brackets keep it one term inside a larger
// expression.
QString PaidAndDue::paidSql(const std::function<QString(PaymentKind)>& sumOfKind)
{
    QString paid = QStringLiteral("0");
    for (PaymentKind kind : PaymentKinds)
        paid += (adds(kind) ? QStringLiteral(" + ") : QStringLiteral(" - ")) + sumOfKind(kind);
    return QStringLiteral("(%1)").arg(paid);
}

Result<PaidAndDue> PaidAndDue::of(const std::optional<Amount>& charges, const QList<Payment>& payments)
{
    const Result<Amount> paid = paidBy(payments);
    if (!paid.ok())
        return paid.error();
    PaidAndDue owed{paid.value(), {}};
    // Without charges the balance stays none, which is not the same as 0. Charges of 500 with an
    // advance of 300 and a refund of 100 leave 300 due.
    if (charges) {
        const Result<Amount> due = charges->minus(owed.paid);
        if (!due.ok())
            return due.error();
        owed.balanceDue = due.value();
    }
    return owed;
}

Result<QList<MethodTotal>> MethodTotal::of(const QList<Payment>& payments, const QStringList& shopMethods)
{
    QStringList methods;
    for (const Payment& payment : payments)
        methods << payment.method;
    methods.removeDuplicates();
    QList<MethodTotal> totals;
    for (const QString& method : PaymentMethods::ordered(shopMethods, methods)) {
        QList<Payment> byThis;
        for (const Payment& payment : payments) {
            if (payment.method.compare(method, Qt::CaseInsensitive) == 0)
                byThis << payment;
        }
        // A method without payments here gets no total, rather than a total of 0.
        if (byThis.isEmpty())
            continue;
        const Result<Amount> sum = PaidAndDue::paidBy(byThis);
        if (!sum.ok())
            return sum.error();
        totals << MethodTotal{method, sum.value()};
    }
    return totals;
}

QString DayBookText::kindName(PaymentKind kind)
{
    switch (kind) {
    case PaymentKind::Advance:
        return QStringLiteral("advance");
    case PaymentKind::Balance:
        return QStringLiteral("balance");
    case PaymentKind::Refund:
        return QStringLiteral("refund");
    }
    return {};
}

std::optional<PaymentKind> DayBookText::kindFromName(const QString& name)
{
    for (PaymentKind kind : PaymentKinds) {
        if (name.trimmed() == kindName(kind))
            return kind;
    }
    return std::nullopt;
}

QString DayBookText::timeText(const QDateTime& time)
{
    // The Z is plain text in the format, so the time must be in UTC before it is written.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> DayBookText::timeFromText(const QString& text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}
