/*
 * Builds the cells of a record set and turns them into display text. Each factory fills at most
 * one payload field and leaves the others at their defaults, which the defaulted equality relies
 * on because it compares all fields. The kind says which field counts; an amount shares the
 * integer field, held there as its units.
 */
#include "fieldvalue.h"

#include "valuerules.h"

FieldValue FieldValue::null(ColumnKind kind)
{
    return FieldValue(kind, true);
}

FieldValue FieldValue::text(QString content)
{
    FieldValue value(ColumnKind::Text, false);
    value.m_text = std::move(content);
    return value;
}

FieldValue FieldValue::integer(qint64 content)
{
    FieldValue value(ColumnKind::Integer, false);
    value.m_integer = content;
    return value;
}

FieldValue FieldValue::amount(Amount content)
{
    FieldValue value(ColumnKind::Amount, false);
    value.m_integer = content.units();
    return value;
}

FieldValue FieldValue::date(QDate content)
{
    FieldValue value(ColumnKind::Date, false);
    value.m_date = content;
    return value;
}

FieldValue FieldValue::real(double content)
{
    FieldValue value(ColumnKind::Real, false);
    value.m_real = content;
    return value;
}

FieldValue FieldValue::unreadable(ColumnKind kind, QString storedText)
{
    // Marked null as well, so code that asks only isNull() sees no usable value. The text methods
    // therefore check the unreadable mark too, or the stored text would be lost.
    FieldValue value(kind, true);
    value.m_unreadable = true;
    value.m_text = std::move(storedText);
    return value;
}

Result<QString> FieldValue::toText() const
{
    if (m_null && !m_unreadable)
        return DataError{ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null")};
    return toTextOrEmpty();
}

QString FieldValue::toTextOrEmpty() const
{
    if (m_unreadable)
        return m_text;
    if (m_null)
        return {};
    switch (m_kind) {
    case ColumnKind::Text:
        return m_text;
    case ColumnKind::Integer:
        return QString::number(m_integer);
    case ColumnKind::Amount:
        return amountValue().toText();
    case ColumnKind::Date:
        return DateToText(m_date);
    case ColumnKind::Real:
        return PlainNumberText(m_real);
    }
    return {};
}
