#include "columnstore.h"


#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {
int widthFor(qint64 number)
{
    if (number >= std::numeric_limits<qint8>::min() && number <= std::numeric_limits<qint8>::max())
        return 1;
    if (number >= std::numeric_limits<qint16>::min() && number <= std::numeric_limits<qint16>::max())
        return 2;
    if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
        return 4;
    return 8;
}

void writeNumber(char* at, int width, qint64 number)
{
    switch (width) {
    case 1: {
        const auto narrow = qint8(number);
        std::memcpy(at, &narrow, 1);
        return;
    }
    case 2: {
        const auto narrow = qint16(number);
        std::memcpy(at, &narrow, 2);
        return;
    }
    case 4: {
        const auto narrow = qint32(number);
        std::memcpy(at, &narrow, 4);
        return;
    }
    }
    std::memcpy(at, &number, 8);
}
}  // namespace

void ColumnStore::widenFor(qint64 number)
{
    const int wanted = widthFor(number);
    if (wanted <= m_width)
        return;
    const std::size_t rows = m_numbers.size() / std::size_t(m_width);
    std::vector<char> wider(rows * std::size_t(wanted));
    wider.reserve(m_numbers.capacity() / std::size_t(m_width) * std::size_t(wanted));
    for (std::size_t row = 0; row < rows; ++row)
        writeNumber(wider.data() + row * std::size_t(wanted), wanted, this->number(row));
    m_numbers = std::move(wider);
    m_width = wanted;
}

void ColumnStore::putNumber(std::size_t row, qint64 number)
{
    widenFor(number);
    writeNumber(m_numbers.data() + row * std::size_t(m_width), m_width, number);
}

void ColumnStore::appendNull()
{
    m_nulls.push_back(true);
    if (m_kind == ColumnKind::Text) {
        m_texts.emplace_back(0, 0);
    } else {
        m_numbers.resize(m_numbers.size() + std::size_t(m_width));
    }
}

void ColumnStore::appendUnreadable(QString storedText)
{
    appendNull();
    m_unreadable.emplace(size() - 1, std::move(storedText));
}

void ColumnStore::appendNumber(qint64 number)
{
    m_nulls.push_back(false);
    widenFor(number);
    const std::size_t at = m_numbers.size();
    m_numbers.resize(at + std::size_t(m_width));
    writeNumber(m_numbers.data() + at, m_width, number);
}

void ColumnStore::appendText(QStringView text)
{
    m_nulls.push_back(false);
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray bytes = text.toUtf8();
        m_texts.push_back(storeBytes(bytes.constData(), bytes.size()));
        return;
    }
    // Most texts of a shop are ASCII: narrowed in place, no string made.
    const std::size_t start = m_textBuffer.size();
    m_textBuffer.resize(start + std::size_t(text.size()));
    std::transform(text.begin(), text.end(), m_textBuffer.begin() + qsizetype(start),
                   [](QChar unit) { return char(unit.unicode()); });
    m_texts.emplace_back(text.isEmpty() ? 0 : quint32(start), quint32(text.size()));
}

void ColumnStore::appendUtf8(const char* bytes, qsizetype length)
{
    const bool ascii = std::all_of(bytes, bytes + length, [](char byte) { return (uchar(byte) & 0x80) == 0; });
    if (!ascii) {
        appendText(QString::fromUtf8(bytes, length));
        return;
    }
    m_nulls.push_back(false);
    m_texts.push_back(storeBytes(bytes, length));
}

std::pair<quint32, quint32> ColumnStore::storeBytes(const char* bytes, qsizetype length)
{
    if (length == 0)
        return {0, 0};
    const auto start = quint32(m_textBuffer.size());
    m_textBuffer.insert(m_textBuffer.end(), bytes, bytes + length);
    return {start, quint32(length)};
}

ColumnStore ColumnStore::joined(std::vector<ColumnStore*> parts)
{
    if (parts.empty())
        return ColumnStore(QString(), ColumnKind::Text);
    ColumnStore whole(parts.front()->name(), parts.front()->kind());
    std::size_t rows = 0;
    std::size_t textBytes = 0;
    for (const ColumnStore* part : parts) {
        rows += part->size();
        textBytes += part->m_textBuffer.size();
        whole.m_width = std::max(whole.m_width, part->m_width);
    }
    whole.reserve(rows);
    whole.m_textBuffer.reserve(textBytes);
    for (ColumnStore* part : parts) {
        whole.appendStore(*part);
        *part = ColumnStore(part->name(), part->kind());
    }
    return whole;
}

void ColumnStore::appendStore(const ColumnStore& other)
{
    const std::size_t rows = other.size();
    for (const auto& [row, text] : other.m_unreadable)
        m_unreadable.emplace_hint(m_unreadable.end(), size() + row, text);
    m_nulls.insert(m_nulls.end(), other.m_nulls.begin(), other.m_nulls.end());
    if (m_kind == ColumnKind::Text) {
        const auto shift = quint32(m_textBuffer.size());
        m_textBuffer.insert(m_textBuffer.end(), other.m_textBuffer.begin(), other.m_textBuffer.end());
        for (const auto& [start, length] : other.m_texts)
            m_texts.emplace_back(length == 0 ? 0 : start + shift, length);
        return;
    }
    if (other.m_width > m_width) {
        widenFor(other.m_width == 8 ? std::numeric_limits<qint64>::max()
                                    : other.m_width == 4 ? qint64(std::numeric_limits<qint32>::max())
                                                         : qint64(std::numeric_limits<qint16>::max()));
    }
    if (other.m_width == m_width) {
        m_numbers.insert(m_numbers.end(), other.m_numbers.begin(), other.m_numbers.end());
        return;
    }
    const std::size_t at = m_numbers.size();
    m_numbers.resize(at + rows * std::size_t(m_width));
    for (std::size_t row = 0; row < rows; ++row)
        writeNumber(m_numbers.data() + at + row * std::size_t(m_width), m_width, other.number(row));
}

void ColumnStore::truncate(std::size_t rows)
{
    if (rows >= size())
        return;
    m_unreadable.erase(m_unreadable.lower_bound(rows), m_unreadable.end());
    m_nulls.resize(rows);
    if (m_kind == ColumnKind::Text) {
        m_texts.resize(rows);
        std::size_t end = 0;
        for (const auto& [start, length] : m_texts)
            end = std::max<std::size_t>(end, std::size_t(start) + length);
        m_textBuffer.resize(end);
    } else {
        m_numbers.resize(rows * std::size_t(m_width));
    }
}

void ColumnStore::squeeze()
{
    m_nulls.shrink_to_fit();
    m_numbers.shrink_to_fit();
    m_texts.shrink_to_fit();
    m_textBuffer.shrink_to_fit();
}

std::size_t ColumnStore::bytesUsed() const
{
    std::size_t unreadable = 0;
    for (const auto& [row, text] : m_unreadable)
        unreadable += sizeof(row) + sizeof(text) + std::size_t(text.size()) * sizeof(QChar);
    return m_nulls.capacity() / 8 + m_numbers.capacity() + m_texts.capacity() * sizeof(m_texts[0])
           + m_textBuffer.capacity() + unreadable;
}

void ColumnStore::reserve(std::size_t rows)
{
    m_nulls.reserve(rows);
    if (m_kind == ColumnKind::Text)
        m_texts.reserve(rows);
    else
        m_numbers.reserve(rows * std::size_t(m_width));
}

qint64 ColumnStore::numberOf(const FieldValue& value) const
{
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
        return std::bit_cast<qint64>(value.realValue());
    case ColumnKind::Text:
        break;
    }
    return 0;
}

std::pair<quint32, quint32> ColumnStore::storeText(const FieldValue& value)
{
    if (value.isNull())
        return {0, 0};
    const QByteArray bytes = value.textValue().toUtf8();
    return storeBytes(bytes.constData(), bytes.size());
}

void ColumnStore::append(const FieldValue& value)
{
    if (value.isUnreadable() && m_kind != ColumnKind::Text)
        appendUnreadable(value.textValue());
    else if (value.isNull())
        appendNull();
    else if (m_kind == ColumnKind::Text)
        appendText(value.textValue());
    else
        appendNumber(numberOf(value));
}

void ColumnStore::replace(std::size_t row, const FieldValue& value)
{
    m_unreadable.erase(row);
    if (value.isUnreadable() && m_kind != ColumnKind::Text)
        m_unreadable.emplace(row, value.textValue());
    m_nulls[row] = value.isNull();
    // A replaced text stays unused in the buffer until the set is closed.
    if (m_kind == ColumnKind::Text)
        m_texts[row] = storeText(value);
    else
        putNumber(row, numberOf(value));
}

double ColumnStore::real(std::size_t row) const
{
    return std::bit_cast<double>(number(row));
}

FieldValue ColumnStore::value(std::size_t row) const
{
    if (m_nulls[row]) {
        if (!m_unreadable.empty()) {
            if (const auto unreadable = m_unreadable.find(row); unreadable != m_unreadable.end())
                return FieldValue::unreadable(m_kind, unreadable->second);
        }
        return FieldValue::null(m_kind);
    }
    switch (m_kind) {
    case ColumnKind::Text:
        return FieldValue::text(text(row));
    case ColumnKind::Integer:
        return FieldValue::integer(number(row));
    case ColumnKind::Amount:
        return FieldValue::amount(Amount::fromUnits(number(row)));
    case ColumnKind::Date:
        return FieldValue::date(QDate::fromJulianDay(number(row)));
    case ColumnKind::Real:
        return FieldValue::real(real(row));
    }
    return FieldValue::null(m_kind);
}
