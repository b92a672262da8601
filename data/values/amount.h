#pragma once

#include "dataerror.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>

// A money value: a 64-bit whole number of ten-thousandths. Arithmetic that
// leaves the range is reported as an overflow error, never wrapped.
class Amount {
public:
    static constexpr int Decimals = 4;
    static constexpr qint64 UnitsPerWhole = 10000;

    constexpr Amount() = default;
    static constexpr Amount fromUnits(qint64 units) { return Amount(units); }

    // A plain decimal in C form: optional sign, digits, optional "." and
    // digits, optional exponent ("-50.25", "150.5000", "1.5E3", also ".5" and
    // "5."), read exactly, without blanks. More than four decimals are
    // rounded, a half to the even neighbour. Fails with TypeMismatch for
    // another text and with Overflow for a value outside the range.
    static Result<Amount> fromDecimalText(QStringView text);
    // The same reading of UTF-8 text as a driver hands it over, blanks
    // around it allowed. The plain form engines print most amounts in
    // ("-1234.5": at most 15 whole digits and 4 decimals) is read straight
    // into units, since whole tables of amounts come through here.
    static Result<Amount> fromDecimalUtf8(QByteArrayView text);
    // The nearest amount to a double read from the engine, rounded likewise.
    // What is rounded is the shortest decimal that reads back as the same
    // double, so a stored 2.00005 is the half it was written as, not its
    // binary neighbour. NaN fails with TypeMismatch, infinities with Overflow.
    static Result<Amount> fromDouble(double value);

    constexpr qint64 units() const { return m_units; }
    // The double nearest to the amount, rounded once (above 2^53 units the
    // units themselves are no double, and dividing them would round twice).
    double toDouble() const;

    Result<Amount> plus(Amount other) const;
    Result<Amount> minus(Amount other) const;

    // "900", "-50.25", "0.0001": no thousands separators, no trailing zeros;
    // fromDecimalText reads it back to the same amount.
    QString toText() const;
    // The digits of toText() from the first to the last that is not zero
    // ("1200" has 2, "0.0105" has 3, zero has none).
    int significantDigits() const;

    friend constexpr bool operator==(Amount, Amount) = default;
    friend constexpr auto operator<=>(Amount, Amount) = default;

private:
    constexpr explicit Amount(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Amount)
