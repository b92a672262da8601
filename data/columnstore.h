#pragma once

#include "fieldvalue.h"

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// One column of a record set's snapshot, held compactly: a number per row
// (whole numbers, amount units, Julian days, or a double's bits) or a slice
// of one shared text buffer, plus a Null flag. No per-cell heap objects.
class ColumnStore {
public:
    ColumnStore(QString name, ColumnKind kind) : m_name(std::move(name)), m_kind(kind) {}

    const QString& name() const { return m_name; }
    ColumnKind kind() const { return m_kind; }
    std::size_t size() const { return m_nulls.size(); }

    void reserve(std::size_t rows);
    void append(const FieldValue& value);
    void replace(std::size_t row, const FieldValue& value);

    FieldValue value(std::size_t row) const;
    bool isNull(std::size_t row) const { return m_nulls[row]; }
    qint64 number(std::size_t row) const { return m_numbers[row]; }
    double real(std::size_t row) const;
    // A view into the text buffer; valid until the next append or replace.
    QStringView textView(std::size_t row) const;

private:
    qint64 numberOf(const FieldValue& value) const;
    std::pair<quint32, quint32> storeText(const FieldValue& value);

    QString m_name;
    ColumnKind m_kind;
    std::vector<bool> m_nulls;
    std::vector<qint64> m_numbers;                      // every kind but Text
    std::vector<std::pair<quint32, quint32>> m_texts;  // Text: start, length
    QString m_textBuffer;
};
