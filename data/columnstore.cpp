/*
 * Keeps one column's cells in parallel arrays indexed by row: a Null flag for every row, plus
 * either a 64-bit number or a slice of the shared text buffer, depending on the column's kind.
 * Appending and replacing encode a cell through the same two helpers, and reading it back decodes
 * by the same kind, so the two switches must stay in step.
 */
#include "columnstore.h"

#include <bit>

void ColumnStore::reserve(std::size_t rows)
{
    m_nulls.reserve(rows);
    if (m_kind == ColumnKind::Text)
        m_texts.reserve(rows);
    else
        m_numbers.reserve(rows);
}

qint64 ColumnStore::numberOf(const FieldValue& value) const
{
    // A Null still takes a slot, stored as 0, so that rows stay aligned; only the flag tells it
    // from a real 0.
    if (value.isNull())
        return 0;
    switch (m_kind) {
    case ColumnKind::Integer:
        return value.integerValue();
    case ColumnKind::Amount:
        return value.amountValue().units();
    case ColumnKind::Date:
        return value.dateValue().toJulianDay();
    case ColumnKind::Real:
        // The bits are kept, not the rounded number: a conversion would turn 1.5 into 1.
        return std::bit_cast<qint64>(value.realValue());
    case ColumnKind::Text:
        break;
    }
    return 0;
}

std::pair<quint32, quint32> ColumnStore::storeText(const FieldValue& value)
{
    // Null and empty text share the slice {0, 0} and add nothing to the buffer.
    if (value.isNull() || value.textValue().isEmpty())
        return {0, 0};
    const QString text = value.textValue();
    // The slice starts at the old end of the buffer: after "abc", storing "de" gives {3, 2}.
    const auto start = quint32(m_textBuffer.size());
    m_textBuffer.append(text);
    return {start, quint32(text.size())};
}

void ColumnStore::append(const FieldValue& value)
{
    m_nulls.push_back(value.isNull());
    if (m_kind == ColumnKind::Text)
        m_texts.push_back(storeText(value));
    else
        m_numbers.push_back(numberOf(value));
}

// The row must have been appended already, as the subscripts check no range.
void ColumnStore::replace(std::size_t row, const FieldValue& value)
{
    m_nulls[row] = value.isNull();
    // A replaced text stays unused in the buffer until the set is closed.
    if (m_kind == ColumnKind::Text)
        m_texts[row] = storeText(value);
    else
        m_numbers[row] = numberOf(value);
}

double ColumnStore::real(std::size_t row) const
{
    return std::bit_cast<double>(m_numbers[row]);
}

QStringView ColumnStore::textView(std::size_t row) const
{
    const auto [start, length] = m_texts[row];
    return QStringView(m_textBuffer).mid(start, length);
}

FieldValue ColumnStore::value(std::size_t row) const
{
    if (m_nulls[row])
        return FieldValue::null(m_kind);
    switch (m_kind) {
    case ColumnKind::Text:
        // The copy lets the value outlive later changes to the buffer.
        return FieldValue::text(textView(row).toString());
    case ColumnKind::Integer:
        return FieldValue::integer(m_numbers[row]);
    case ColumnKind::Amount:
        return FieldValue::amount(Amount::fromUnits(m_numbers[row]));
    case ColumnKind::Date:
        return FieldValue::date(QDate::fromJulianDay(m_numbers[row]));
    case ColumnKind::Real:
        return FieldValue::real(real(row));
    }
    return FieldValue::null(m_kind);
}
