#pragma once

#include "fieldvalue.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <map>
#include <utility>
#include <vector>

// One column of a record set's snapshot, held compactly: a number per row
// (whole numbers, amount units, Julian days, or a double's bits) or a slice
// of one shared UTF-8 text buffer, plus a Null flag. No per-cell heap objects.
// The buffer holds valid UTF-8 only, so equal texts are equal bytes.
// Numbers take the fewest bytes (1, 2, 4 or 8) that hold every value of the
// column so far; a value that needs more widens the whole column once.
// A stored text that does not read as the column's kind (an unreadable
// value) counts as a Null to every reader of numbers and is kept aside, for
// value() to give back as it is stored.
// Once sealed (a whole table read), the rows held stay where they are: rows
// appended later and texts written later go into a tail of their own, so
// that a write never moves the snapshot's buffers, however large.
class ColumnStore {
public:
    ColumnStore(QString name, ColumnKind kind) : m_name(std::move(name)), m_kind(kind) {}

    const QString& name() const { return m_name; }
    ColumnKind kind() const { return m_kind; }
    std::size_t size() const { return m_bulk.nulls.size() + m_tail.nulls.size(); }

    void reserve(std::size_t rows);
    void append(const FieldValue& value);
    void replace(std::size_t row, const FieldValue& value);

    FieldValue value(std::size_t row) const;
    // No value of the column's kind: a Null or an unreadable value.
    bool isNull(std::size_t row) const
    {
        return row < m_tailStart ? m_bulk.nulls[row] : m_tail.nulls[row - m_tailStart];
    }
    // How many of the rows hold an unreadable value.
    std::size_t unreadableCount() const { return m_unreadable.size(); }
    qint64 number(std::size_t row) const
    {
        const char* at = row < m_tailStart ? m_bulk.numbers.data() + row * std::size_t(m_width)
                                           : m_tail.numbers.data() + (row - m_tailStart) * std::size_t(m_width);
        switch (m_width) {
        case 1:
            return *reinterpret_cast<const qint8*>(at);
        case 2:
            return *reinterpret_cast<const qint16*>(at);
        case 4:
            return *reinterpret_cast<const qint32*>(at);
        }
        return *reinterpret_cast<const qint64*>(at);
    }
    double real(std::size_t row) const;
    // The text's UTF-8 bytes in the buffer; valid until the next append or replace.
    QByteArrayView utf8(std::size_t row) const
    {
        const auto [start, length] = row < m_tailStart ? m_bulk.texts[row] : m_tail.texts[row - m_tailStart];
        const std::size_t bulkBytes = m_bulk.bytes.size();
        const char* bytes = start < bulkBytes ? m_bulk.bytes.data() + start : m_tail.bytes.data() + (start - bulkBytes);
        return QByteArrayView(bytes, qsizetype(length));
    }
    QString text(std::size_t row) const { return QString::fromUtf8(utf8(row)); }

    // The fast appenders of a bulk reader; the number is what number()
    // returns (amount units, Julian day, a double's bits).
    void appendNull();
    void appendUnreadable(QString storedText);
    void appendNumber(qint64 number);
    void appendText(QStringView text);
    // UTF-8 bytes as a driver gives them; bytes that are not UTF-8 are kept
    // as the UTF-8 of what QString::fromUtf8 makes of them.
    void appendUtf8(const char* bytes, qsizetype length);
    // Every row of another store of the same kind, after the last row.
    void appendStore(const ColumnStore& other);
    // The parts' rows one after the other, in a store sized for them all at
    // once and sealed; each part is emptied as soon as it is copied.
    static ColumnStore joined(std::vector<ColumnStore*> parts);
    // The rows held so far stay where they are: later rows and texts go
    // into the tail. Sealing a sealed store changes nothing.
    void seal();
    bool sealed() const { return m_tailStart != NotSealed; }
    // Keeps the first rows only.
    void truncate(std::size_t rows);
    // Gives back memory reserved beyond the rows held.
    void squeeze();
    // Bytes held for the rows, for measurements.
    std::size_t bytesUsed() const;

private:
    using TextPlace = std::pair<quint32, quint32>;  // start, length in bytes
    // The rows of the bulk or of the tail. A text's start counts from the
    // bulk's first byte on through the tail's, so that a row of either part
    // may hold a text of either.
    struct Part {
        std::vector<bool> nulls;
        std::vector<char> numbers;     // every kind but Text
        std::vector<TextPlace> texts;  // Text
        std::vector<char> bytes;       // UTF-8
    };
    static constexpr std::size_t NotSealed = std::size_t(-1);

    // Where appended rows go: the bulk until the store is sealed, then the tail.
    Part& growing() { return sealed() ? m_tail : m_bulk; }
    std::size_t textEnd() const { return m_bulk.bytes.size() + m_tail.bytes.size(); }
    TextPlace& textPlace(std::size_t row) { return row < m_tailStart ? m_bulk.texts[row] : m_tail.texts[row - m_tailStart]; }
    void setNull(std::size_t row, bool null)
    {
        if (row < m_tailStart)
            m_bulk.nulls[row] = null;
        else
            m_tail.nulls[row - m_tailStart] = null;
    }
    void appendPart(const ColumnStore& other, const Part& part, std::size_t firstRow, std::size_t rows);
    qint64 numberOf(const FieldValue& value) const;
    TextPlace storeText(const FieldValue& value);
    TextPlace storeBytes(const char* bytes, qsizetype length);
    void widenFor(qint64 number);
    void putNumber(std::size_t row, qint64 number);

    QString m_name;
    ColumnKind m_kind;
    int m_width = 1;  // bytes per number, in both parts
    Part m_bulk;
    Part m_tail;
    std::size_t m_tailStart = NotSealed;          // the first row of the tail
    std::map<std::size_t, QString> m_unreadable;  // by row; rare, so kept apart
};
