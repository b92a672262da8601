/*
 * Keeps one column in memory in packed form: numbers at 1, 2, 4 or 8 bytes a row, as the widest so
 * far needs, and texts as UTF-8 bytes with a start and a length per row. Rows go to a bulk part
 * and, once the store is sealed, to a tail part; text starts count through the bulk's bytes and on
 * into the tail's. A Null takes its place like any value, so a row number leads straight to its
 * value. Stored texts that did not read as the column's kind are kept aside in m_unreadable.
 */
#include "columnstore.h"


#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {
// The narrowest width that holds number: 127 and -128 take 1 byte, 128 takes 2, 32768 takes 4.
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

// The number must fit the width, or the cast cuts it; the callers widen first. With memcpy, at
// need not be aligned.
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

// Every number of both parts rewritten at the wider width; at most three
// times in a column's life.
void ColumnStore::widenFor(qint64 number)
{
    const int wanted = widthFor(number);
    if (wanted <= m_width)
        return;
    const auto widen = [&](std::vector<char>& numbers) {
        const std::size_t rows = numbers.size() / std::size_t(m_width);
        std::vector<char> wider(rows * std::size_t(wanted));
        // Carries the room reserved over in rows: 1000 bytes at width 1 become 4000 at width 4.
        wider.reserve(numbers.capacity() / std::size_t(m_width) * std::size_t(wanted));
        const char* from = numbers.data();
        for (std::size_t row = 0; row < rows; ++row) {
            qint64 value = 0;
            switch (m_width) {
            case 1:
                value = *reinterpret_cast<const qint8*>(from + row);
                break;
            case 2:
                value = reinterpret_cast<const qint16*>(from)[row];
                break;
            default:
                value = reinterpret_cast<const qint32*>(from)[row];
                break;
            }
            writeNumber(wider.data() + row * std::size_t(wanted), wanted, value);
        }
        numbers = std::move(wider);
    };
    widen(m_bulk.numbers);
    widen(m_tail.numbers);
    m_width = wanted;
}

void ColumnStore::putNumber(std::size_t row, qint64 number)
{
    // Comes first, because widening replaces both the buffers and the width that the address is
    // reckoned from.
    widenFor(number);
    char* at = row < m_tailStart ? m_bulk.numbers.data() + row * std::size_t(m_width)
                                 : m_tail.numbers.data() + (row - m_tailStart) * std::size_t(m_width);
    writeNumber(at, m_width, number);
}

void ColumnStore::appendNull()
{
    Part& part = growing();
    part.nulls.push_back(true);
    if (m_kind == ColumnKind::Text) {
        part.texts.emplace_back(0, 0);
    } else {
        // Zeros fill the row's place, so that the rows after it stay where their numbers say.
        part.numbers.resize(part.numbers.size() + std::size_t(m_width));
    }
}

void ColumnStore::appendUnreadable(QString storedText)
{
    appendNull();
    m_unreadable.emplace(size() - 1, std::move(storedText));
}

void ColumnStore::appendNumber(qint64 number)
{
    growing().nulls.push_back(false);
    widenFor(number);
    std::vector<char>& numbers = growing().numbers;
    // Taken after the widening: three rows at width 1 hold 3 bytes, but when 300 comes they are
    // rewritten as 6, and the new number goes to byte 6.
    const std::size_t at = numbers.size();
    numbers.resize(at + std::size_t(m_width));
    writeNumber(numbers.data() + at, m_width, number);
}

void ColumnStore::appendText(QStringView text)
{
    growing().nulls.push_back(false);
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray bytes = text.toUtf8();
        growing().texts.push_back(storeBytes(bytes.constData(), bytes.size()));
        return;
    }
    // Most texts of a shop are ASCII: narrowed in place, no string made.
    const std::size_t start = textEnd();
    Part& part = growing();
    // start counts through both parts and is what the row keeps; at is the place in this part's
    // own buffer. With 50 bytes in the bulk and 20 in the tail of a sealed store, they are 70 and
    // 20.
    const std::size_t at = part.bytes.size();
    part.bytes.resize(at + std::size_t(text.size()));
    std::transform(text.begin(), text.end(), part.bytes.begin() + qsizetype(at),
                   [](QChar unit) { return char(unit.unicode()); });
    part.texts.emplace_back(text.isEmpty() ? 0 : quint32(start), quint32(text.size()));
}

void ColumnStore::appendUtf8(const char* bytes, qsizetype length)
{
    // Valid UTF-8 is kept as it comes, in any script.
    if (!QByteArrayView(bytes, length).isValidUtf8()) {
        // fromUtf8 puts replacement characters for the broken bytes, so that the buffer holds
        // valid UTF-8.
        appendText(QString::fromUtf8(bytes, length));
        return;
    }
    const TextPlace place = storeBytes(bytes, length);
    growing().nulls.push_back(false);
    growing().texts.push_back(place);
}

ColumnStore::TextPlace ColumnStore::storeBytes(const char* bytes, qsizetype length)
{
    if (length == 0)
        return {0, 0};
    const auto start = quint32(textEnd());
    std::vector<char>& buffer = growing().bytes;
    buffer.insert(buffer.end(), bytes, bytes + length);
    return {start, quint32(length)};
}

void ColumnStore::seal()
{
    // A second call changes nothing: the boundary between bulk and tail stays where the first put
    // it.
    if (!sealed())
        m_tailStart = size();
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
        textBytes += part->textEnd();
        // Set before reserve, which reckons with the width; it also spares rewriting the numbers
        // when a wider part comes.
        whole.m_width = std::max(whole.m_width, part->m_width);
    }
    whole.reserve(rows);
    whole.m_bulk.bytes.reserve(textBytes);
    for (ColumnStore* part : parts) {
        // Each part is emptied once it is copied, so that its memory can go before the next one is
        // taken.
        whole.appendStore(*part);
        *part = ColumnStore(part->name(), part->kind());
    }
    whole.seal();
    return whole;
}

// The rows of one of other's parts, from its row firstRow on, after the last row.
void ColumnStore::appendPart(const ColumnStore& other, const Part& part, std::size_t firstRow, std::size_t rows)
{
    if (rows == 0)
        return;
    Part& target = growing();
    target.nulls.insert(target.nulls.end(), part.nulls.begin(), part.nulls.end());
    if (m_kind == ColumnKind::Text) {
        // The part's bytes are copied whole; its texts that lie there keep
        // their order, each start moved by where the bytes now begin. A
        // bulk row written after the seal has its text in the tail: that
        // one is copied on its own.
        const std::size_t partStart = &part == &other.m_tail ? other.m_bulk.bytes.size() : 0;
        // With 50 bytes in other's bulk and 20 in its tail, the tail's range is 50 to 70. If those
        // bytes are copied to 200, a text at 55 now starts at 205.
        const std::size_t partEnd = partStart + part.bytes.size();
        const std::size_t copiedTo = textEnd();
        target.bytes.insert(target.bytes.end(), part.bytes.begin(), part.bytes.end());
        for (const auto& [start, length] : part.texts) {
            // Checked first, for empty and Null texts keep the start 0, which can lie outside the
            // part's range.
            if (length == 0) {
                target.texts.emplace_back(0, 0);
            } else if (start >= partStart && start + std::size_t(length) <= partEnd) {
                target.texts.emplace_back(quint32(start - partStart + copiedTo), length);
            } else {
                const std::size_t otherBulk = other.m_bulk.bytes.size();
                const char* bytes = start < otherBulk ? other.m_bulk.bytes.data() + start
                                                      : other.m_tail.bytes.data() + (start - otherBulk);
                target.texts.emplace_back(quint32(textEnd()), length);
                target.bytes.insert(target.bytes.end(), bytes, bytes + length);
            }
        }
        return;
    }
    if (other.m_width == m_width) {
        target.numbers.insert(target.numbers.end(), part.numbers.begin(), part.numbers.end());
        return;
    }
    const std::size_t at = target.numbers.size();
    // other is the narrower one here, since appendStore has widened this store. number() counts
    // rows over the whole of other, hence firstRow.
    target.numbers.resize(at + rows * std::size_t(m_width));
    for (std::size_t row = 0; row < rows; ++row)
        writeNumber(target.numbers.data() + at + row * std::size_t(m_width), m_width, other.number(firstRow + row));
}

void ColumnStore::appendStore(const ColumnStore& other)
{
    // Done before any row is added, while size() is still the shift: with 100 rows here, other's
    // row 5 becomes 105. The new keys lie above the earlier ones, which makes the end the right
    // hint.
    for (const auto& [row, text] : other.m_unreadable)
        m_unreadable.emplace_hint(m_unreadable.end(), size() + row, text);
    if (m_kind != ColumnKind::Text && other.m_width > m_width) {
        widenFor(other.m_width == 8 ? std::numeric_limits<qint64>::max()
                                    : other.m_width == 4 ? qint64(std::numeric_limits<qint32>::max())
                                                         : qint64(std::numeric_limits<qint16>::max()));
    }
    // The part appends go to is chosen before the rows are counted in.
    const std::size_t bulkRows = std::min(other.size(), other.m_tailStart);
    appendPart(other, other.m_bulk, 0, bulkRows);
    appendPart(other, other.m_tail, bulkRows, other.size() - bulkRows);
}

void ColumnStore::truncate(std::size_t rows)
{
    if (rows >= size())
        return;
    if (sealed() && rows < m_tailStart) {
        // Rare: the first rows again in one part, each copied.
        ColumnStore kept(m_name, m_kind);
        // Set beforehand, so that the copying does not widen step by step. Unreadable texts come
        // across too, through value and append.
        kept.m_width = m_width;
        for (std::size_t row = 0; row < rows; ++row)
            kept.append(value(row));
        *this = std::move(kept);
        return;
    }
    m_unreadable.erase(m_unreadable.lower_bound(rows), m_unreadable.end());
    Part& part = growing();
    const std::size_t partRows = sealed() ? rows - m_tailStart : rows;
    part.nulls.resize(partRows);
    if (m_kind != ColumnKind::Text) {
        part.numbers.resize(partRows * std::size_t(m_width));
        return;
    }
    part.texts.resize(partRows);
    // The tail's bytes may hold the texts of bulk rows: they stay.
    if (sealed())
        return;
    // The last row's text need not end last, as replace puts new texts at the end. Take texts at 0
    // to 4, 4 to 7 and 7 to 9, with row 0 then replaced by six bytes at 9 to 15: cut to two rows,
    // the buffer must still keep all 15 bytes.
    std::size_t end = 0;
    for (const auto& [start, length] : part.texts)
        end = std::max<std::size_t>(end, std::size_t(start) + length);
    part.bytes.resize(end);
}

void ColumnStore::squeeze()
{
    for (Part* part : {&m_bulk, &m_tail}) {
        part->nulls.shrink_to_fit();
        part->numbers.shrink_to_fit();
        part->texts.shrink_to_fit();
        part->bytes.shrink_to_fit();
    }
}

std::size_t ColumnStore::bytesUsed() const
{
    std::size_t unreadable = 0;
    for (const auto& [row, text] : m_unreadable)
        unreadable += sizeof(row) + sizeof(text) + std::size_t(text.size()) * sizeof(QChar);
    std::size_t parts = 0;
    // Capacities count, not sizes, so squeeze can lower the figure. The null flags take a bit
    // each, hence the 8.
    for (const Part* part : {&m_bulk, &m_tail})
        parts += part->nulls.capacity() / 8 + part->numbers.capacity() + part->texts.capacity() * sizeof(TextPlace)
                 + part->bytes.capacity();
    return parts + unreadable;
}

void ColumnStore::reserve(std::size_t rows)
{
    Part& part = growing();
    // rows counts the whole store: sealed at 100, reserve(150) makes room for 50 in the tail, and
    // reserve(80) for none instead of wrapping below zero.
    const std::size_t partRows = sealed() ? rows - std::min(rows, m_tailStart) : rows;
    part.nulls.reserve(partRows);
    if (m_kind == ColumnKind::Text)
        part.texts.reserve(partRows);
    else
        part.numbers.reserve(partRows * std::size_t(m_width));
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
        // A day number such as 2451545, for 1 January 2000, takes 4 bytes.
        return value.dateValue().toJulianDay();
    case ColumnKind::Real:
        // The bits are kept, not a rounded value: 0.0 is all zeros and fits 1 byte, while 1.0
        // needs 8.
        return std::bit_cast<qint64>(value.realValue());
    case ColumnKind::Text:
        break;
    }
    return 0;
}

ColumnStore::TextPlace ColumnStore::storeText(const FieldValue& value)
{
    if (value.isNull())
        return {0, 0};
    const QByteArray bytes = value.textValue().toUtf8();
    return storeBytes(bytes.constData(), bytes.size());
}

void ColumnStore::append(const FieldValue& value)
{
    // Asked before isNull, so that the stored text is kept and does not end as a plain Null.
    if (value.isUnreadable() && m_kind != ColumnKind::Text)
        appendUnreadable(value.textValue());
    else if (value.isNull())
        appendNull();
    else if (m_kind == ColumnKind::Text)
        appendText(value.textValue());
    else
        appendNumber(numberOf(value));
}

// A number is written in its place and may widen the whole column. A text goes to the end of the
// part that grows, so after the seal a bulk row's text can lie in the tail. A Null writes 0, or a
// text place of no length.
void ColumnStore::replace(std::size_t row, const FieldValue& value)
{
    // The row's old unreadable text goes first, or a Null put here would still read as unreadable.
    m_unreadable.erase(row);
    if (value.isUnreadable() && m_kind != ColumnKind::Text)
        m_unreadable.emplace(row, value.textValue());
    setNull(row, value.isNull());
    // A replaced text stays unused in the buffer until the set is closed.
    if (m_kind == ColumnKind::Text)
        textPlace(row) = storeText(value);
    else
        putNumber(row, numberOf(value));
}

double ColumnStore::real(std::size_t row) const
{
    return std::bit_cast<double>(number(row));
}

FieldValue ColumnStore::value(std::size_t row) const
{
    if (isNull(row)) {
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
