#pragma once

#include "amount.h"
#include "columnkind.h"

#include <QDate>
#include <QString>

// One cell of a record set as the screens read it.
class FieldValue {
public:
    static FieldValue null(ColumnKind kind);
    static FieldValue text(QString value);
    static FieldValue integer(qint64 value);
    static FieldValue amount(Amount value);
    static FieldValue date(QDate value);
    static FieldValue real(double value);
    // What the engine holds in a column of another kind where it reads as no
    // value of that kind ("abc" or "1,500" in a numeric column, "N/A" in a
    // date column of an SQLite database made elsewhere): kept as that text,
    // so that it is shown as stored and never taken for a number or a date.
    static FieldValue unreadable(ColumnKind kind, QString storedText);

    ColumnKind kind() const { return m_kind; }
    // No value of the column's kind: a Null, or an unreadable stored text.
    bool isNull() const { return m_null; }
    bool isUnreadable() const { return m_unreadable; }

    // The text a box shows: text as stored, numbers and amounts plain
    // ("900", "-50.25"), dates MM/DD/YYYY, an unreadable value as stored. A
    // Null fails with InvalidUseOfNull.
    Result<QString> toText() const;
    // The text, or the empty text for a Null.
    QString toTextOrEmpty() const;

    // The text of a Text value, or the stored text of an unreadable one.
    QString textValue() const { return m_text; }
    qint64 integerValue() const { return m_integer; }
    Amount amountValue() const { return Amount::fromUnits(m_integer); }
    QDate dateValue() const { return m_date; }
    double realValue() const { return m_real; }

    // Same kind, both Null or the same value.
    friend bool operator==(const FieldValue&, const FieldValue&) = default;

private:
    FieldValue(ColumnKind kind, bool null) : m_kind(kind), m_null(null) {}

    ColumnKind m_kind = ColumnKind::Text;
    bool m_null = true;
    bool m_unreadable = false;
    QString m_text;
    qint64 m_integer = 0;
    double m_real = 0;
    QDate m_date;
};
