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

    ColumnKind kind() const { return m_kind; }
    bool isNull() const { return m_null; }

    // The text a box shows: text as stored, numbers and amounts plain
    // ("900", "-50.25"), dates MM/DD/YYYY. A Null fails with InvalidUseOfNull.
    Result<QString> toText() const;
    // The text, or the empty text for a Null.
    QString toTextOrEmpty() const;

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
    QString m_text;
    qint64 m_integer = 0;
    double m_real = 0;
    QDate m_date;
};
