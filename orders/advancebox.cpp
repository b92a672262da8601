/*
 * Shows, checks and stores the advance typed with a new order. start and stop switch the caption,
 * box and method list together through m_on, and while that is off, rejection and
 * writeWithNewOrder do nothing. Both read the typed text afresh against the charges, so no parsed
 * amount is kept between the check and the store.
 */
#include "advancebox.h"

#include "daybook.h"
#include "errornumbers.h"
#include "paymentmethods.h"
#include "recordset.h"
#include "typedadvance.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

AdvanceBox::AdvanceBox(QLabel* caption, QLineEdit* box, QComboBox* method, ConnectionOf connection, QObject* parent)
    : QObject(parent), m_caption(caption), m_box(box), m_method(method), m_connection(std::move(connection))
{
    stop();
}

void AdvanceBox::start(bool withDayBook, const QStringList& methods)
{
    m_on = withDayBook;
    m_box->clear();
    m_method->clear();
    // With no methods given, as from stop, cash alone is offered. The item's text is for the eye;
    // its data keeps the method itself, which writeWithNewOrder stores.
    for (const QString& method : methods.isEmpty() ? QStringList{QLatin1String(PaymentMethods::Cash)} : methods)
        m_method->addItem(PaymentMethods::shown(method), method);
    m_method->setCurrentIndex(0);
    m_caption->setVisible(m_on);
    m_box->setVisible(m_on);
    m_method->setVisible(m_on);
}

void AdvanceBox::stop()
{
    start(false);
}

std::optional<QString> AdvanceBox::rejection(const QString& typedCharges) const
{
    if (!m_on)
        return std::nullopt;
    const TypedAdvance advance = TypedAdvance::read(m_box->text(), typedCharges);
    switch (advance.verdict) {
    case TypedAdvance::Verdict::NotAnAmount:
        return QLatin1String(AdvanceMessage);
    case TypedAdvance::Verdict::AboveCharges:
        return QStringLiteral("The advance of Rs.%1 is more than the charges of Rs.%2. An advance is at most the "
                              "charges.")
            .arg(m_box->text().trimmed(), typedCharges.trimmed());
    // Both pass here, but only Taken makes writeWithNewOrder store anything.
    case TypedAdvance::Verdict::NoAdvance:
    case TypedAdvance::Verdict::Taken:
        break;
    }
    return std::nullopt;
}

Outcome AdvanceBox::writeWithNewOrder(RecordSet& set, const QString& typedCharges) const
{
    if (!m_on)
        return {};
    const TypedAdvance typed = TypedAdvance::read(m_box->text(), typedCharges);
    if (typed.verdict != TypedAdvance::Verdict::Taken)
        return {};
    // Captured by value below, so the callback stores the same amount that the messages name. The
    // time is UTC.
    const OrderAdvance advance{typed.amount, QDateTime::currentDateTimeUtc(), m_method->currentData().toString()};
    const QString taken = QStringLiteral("the advance of Rs.%1").arg(advance.amount.toText());
    return set.writeWithNewRow(
        [connection = m_connection, advance](const RecordSet::StoredField& field) -> Outcome {
            // The advance is filed under the order's receipt number, so that is read from the
            // stored row first; a failure goes back to the record set.
            const Result<FieldValue> receiptNo = field(QStringLiteral("receipt_no"));
            if (!receiptNo.ok())
                return receiptNo.error();
            if (receiptNo.value().isNull() || receiptNo.value().kind() != ColumnKind::Integer)
                return DataError{ErrorNumber::DatabaseFailure,
                                 QStringLiteral("The new order has no receipt number to take its advance on.")};
            return DayBook(connection()).storeAdvanceOfNewOrder(receiptNo.value().integerValue(), advance);
        },
        taken + QStringLiteral(" is stored with it, so it must not be taken again"),
        QStringLiteral("neither was ") + taken);
}
