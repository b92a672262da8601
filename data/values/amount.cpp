#include "amount.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr quint64 LargestPositiveMagnitude = quint64(std::numeric_limits<qint64>::max());
constexpr quint64 LargestNegativeMagnitude = LargestPositiveMagnitude + 1;

// The most digits a magnitude up to 2^63 has; anything longer overflows.
constexpr qsizetype MaxMagnitudeDigits = 19;

// Exponents beyond this are saturated while reading; every such value is
// either zero after rounding or far out of range anyway.
constexpr qint64 ExponentSaturation = 1'000'000'000;

// A decimal as read: the value is digits x 10^scale, with the digits free of
// leading zeros (an empty run is zero).
struct ExactDecimal {
    bool negative = false;
    std::string digits;
    qint64 scale = 0;
};

bool IsAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

class DecimalReader {
public:
    explicit DecimalReader(QStringView text) : m_text(text) {}
    std::optional<ExactDecimal> read();

private:
    bool at(char16_t character) const { return m_position < m_text.size() && m_text[m_position] == character; }
    bool atDigit() const { return m_position < m_text.size() && IsAsciiDigit(m_text[m_position]); }
    bool readSign();
    qsizetype readDigitsInto(std::string& digits);
    std::optional<qint64> readExponent();

    QStringView m_text;
    qsizetype m_position = 0;
};

bool DecimalReader::readSign()
{
    if (at(u'-')) {
        ++m_position;
        return true;
    }
    if (at(u'+'))
        ++m_position;
    return false;
}

qsizetype DecimalReader::readDigitsInto(std::string& digits)
{
    const qsizetype start = m_position;
    while (atDigit())
        digits += char(m_text[m_position++].unicode());
    return m_position - start;
}

// Nothing after the mantissa reads as exponent 0; an "e" without digits is
// unreadable.
std::optional<qint64> DecimalReader::readExponent()
{
    if (!at(u'e') && !at(u'E'))
        return 0;
    ++m_position;
    const bool negative = readSign();
    qint64 exponent = 0;
    qsizetype count = 0;
    for (; atDigit(); ++m_position, ++count)
        exponent = std::min(exponent * 10 + (m_text[m_position].unicode() - u'0'), ExponentSaturation);
    if (count == 0)
        return std::nullopt;
    return negative ? -exponent : exponent;
}

std::optional<ExactDecimal> DecimalReader::read()
{
    ExactDecimal decimal;
    decimal.negative = readSign();
    qsizetype mantissaDigits = readDigitsInto(decimal.digits);
    qsizetype fractionDigits = 0;
    if (at(u'.')) {
        ++m_position;
        fractionDigits = readDigitsInto(decimal.digits);
        mantissaDigits += fractionDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    const auto exponent = readExponent();
    if (!exponent || m_position != m_text.size())
        return std::nullopt;
    decimal.scale = *exponent - fractionDigits;
    decimal.digits.erase(0, decimal.digits.find_first_not_of('0'));
    return decimal;
}

// Appends a digit to a magnitude unless that passes the limit.
bool AppendDigit(quint64& magnitude, int digit, quint64 limit)
{
    if (magnitude > (limit - quint64(digit)) / 10)
        return false;
    magnitude = magnitude * 10 + quint64(digit);
    return true;
}

std::optional<quint64> MagnitudeOfDigits(std::string_view digits, quint64 limit)
{
    quint64 magnitude = 0;
    for (char digit : digits) {
        if (!AppendDigit(magnitude, digit - '0', limit))
            return std::nullopt;
    }
    return magnitude;
}

// Whether the dropped digits, read as a fraction of one unit, round the
// kept magnitude up: above a half always, at exactly a half to an even one.
bool DroppedDigitsRoundUp(std::string_view dropped, quint64 kept)
{
    const char first = dropped.front();
    if (first != '5')
        return first > '5';
    const bool moreThanHalf = dropped.substr(1).find_first_not_of('0') != std::string_view::npos;
    return moreThanHalf || kept % 2 == 1;
}

// digits x 10^unitScale as a whole number of units, a half to even; nothing
// when it passes the limit.
std::optional<quint64> RoundedUnits(std::string_view digits, qint64 unitScale, quint64 limit)
{
    if (digits.empty())
        return 0;
    if (unitScale >= 0) {
        if (qint64(digits.size()) + unitScale > MaxMagnitudeDigits)
            return std::nullopt;
        auto magnitude = MagnitudeOfDigits(digits, limit);
        for (qint64 step = 0; magnitude && step < unitScale; ++step) {
            if (!AppendDigit(*magnitude, 0, limit))
                return std::nullopt;
        }
        return magnitude;
    }
    const qint64 droppedCount = -unitScale;
    // Everything below a tenth of a unit rounds to nothing.
    if (droppedCount > qint64(digits.size()))
        return 0;
    const size_t keptCount = digits.size() - size_t(droppedCount);
    auto kept = MagnitudeOfDigits(digits.substr(0, keptCount), limit);
    if (!kept)
        return std::nullopt;
    if (DroppedDigitsRoundUp(digits.substr(keptCount), *kept)) {
        if (*kept == limit)
            return std::nullopt;
        ++*kept;
    }
    return kept;
}

DataError OverflowError(const QString& what)
{
    return DataError{ErrorNumber::Overflow, QStringLiteral("Overflow: %1 does not fit in an amount").arg(what)};
}

DataError NotDecimalError(QStringView text)
{
    return DataError{ErrorNumber::TypeMismatch,
                     QStringLiteral("Type mismatch: \"%1\" is not a decimal number").arg(text)};
}

// The shortest decimal that reads back as the same double: a value that the
// engine stored as 2.00005 then rounds as the half it was meant to be.
QString ShortestDecimalText(double value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

}  // namespace

namespace {
// "-1234.5" read straight into units; any other text (an exponent, more
// decimals, blanks, no number) is left to the full reader, which reads
// these the same.
std::optional<qint64> plainAmountUnits(const char* text, qsizetype size)
{
    // Fourteen whole digits and four decimals stay below 2^63 units; a
    // longer number may not fit and is the full reader's to refuse.
    constexpr qsizetype MaxWholeDigits = 14;
    qsizetype at = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++at;
    qint64 units = 0;
    const qsizetype wholeStart = at;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (at - wholeStart == MaxWholeDigits)
            return std::nullopt;
        units = units * 10 + (text[at] - '0');
    }
    if (at == wholeStart)
        return std::nullopt;
    int decimals = 0;
    if (at < size && text[at] == '.') {
        for (++at; at < size && text[at] >= '0' && text[at] <= '9'; ++at, ++decimals) {
            if (decimals == Amount::Decimals)
                return std::nullopt;
            units = units * 10 + (text[at] - '0');
        }
    }
    if (at != size)
        return std::nullopt;
    for (; decimals < Amount::Decimals; ++decimals)
        units *= 10;
    return negative ? -units : units;
}
}  // namespace

Result<Amount> Amount::fromDecimalText(QStringView text)
{
    const auto decimal = DecimalReader(text).read();
    if (!decimal)
        return NotDecimalError(text);
    const quint64 limit = decimal->negative ? LargestNegativeMagnitude : LargestPositiveMagnitude;
    const auto magnitude = RoundedUnits(decimal->digits, decimal->scale + Decimals, limit);
    if (!magnitude)
        return OverflowError(text.toString());
    return Amount(decimal->negative ? qint64(0 - *magnitude) : qint64(*magnitude));
}

Result<Amount> Amount::fromDecimalUtf8(QByteArrayView text)
{
    if (const std::optional<qint64> units = plainAmountUnits(text.data(), text.size()))
        return Amount(*units);
    return fromDecimalText(QString::fromUtf8(text).trimmed());
}

Result<Amount> Amount::fromDouble(double value)
{
    if (std::isnan(value))
        return DataError{ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: NaN is not an amount")};
    if (std::isinf(value))
        return OverflowError(QString::number(value));
    return fromDecimalText(ShortestDecimalText(value));
}

double Amount::toDouble() const
{
    // Below 2^53 the units are a double exactly and one division rounds.
    constexpr qint64 ExactInDouble = qint64(1) << std::numeric_limits<double>::digits;
    if (m_units > -ExactInDouble && m_units < ExactInDouble)
        return double(m_units) / UnitsPerWhole;
    const std::string text = toText().toStdString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Result<Amount> Amount::plus(Amount other) const
{
    qint64 sum = 0;
    if (qAddOverflow(m_units, other.m_units, &sum))
        return OverflowError(QStringLiteral("%1 + %2").arg(toText(), other.toText()));
    return Amount(sum);
}

Result<Amount> Amount::minus(Amount other) const
{
    qint64 difference = 0;
    if (qSubOverflow(m_units, other.m_units, &difference))
        return OverflowError(QStringLiteral("%1 - %2").arg(toText(), other.toText()));
    return Amount(difference);
}

QString Amount::toText() const
{
    const quint64 magnitude = m_units < 0 ? 0 - quint64(m_units) : quint64(m_units);
    QString text = QString::number(magnitude / quint64(UnitsPerWhole));
    if (const quint64 fraction = magnitude % quint64(UnitsPerWhole); fraction != 0) {
        QString fractionDigits = QStringLiteral("%1").arg(fraction, Decimals, 10, QChar(u'0'));
        while (fractionDigits.endsWith(u'0'))
            fractionDigits.chop(1);
        text += u'.' + fractionDigits;
    }
    return m_units < 0 ? u'-' + text : text;
}

int Amount::significantDigits() const
{
    QString digits = toText();
    digits.remove(u'-');
    digits.remove(u'.');
    const qsizetype first = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (first < 0)
        return 0;
    const qsizetype last = digits.lastIndexOf(QRegularExpression(QStringLiteral("[1-9]")));
    return int(last - first + 1);
}
