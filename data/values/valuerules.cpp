#include "valuerules.h"

#include "amount.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr QChar Blank = u' ';
constexpr char16_t AsciiMinus = u'-';
constexpr char16_t AsciiPlus = u'+';
constexpr char16_t CDecimalPoint = u'.';
constexpr char16_t NoBreakSpace = u'\u00A0';
constexpr char16_t NarrowNoBreakSpace = u'\u202F';

// Exponents beyond this are saturated while reading: a double ends far
// earlier, and the saturation keeps a long run of exponent digits from
// overflowing the count.
constexpr qint64 ExponentSaturation = 1'000'000'000;

// Fifteen significant digits: the most that every double shows faithfully,
// so that 0.1 + 0.2 reads "0.3".
constexpr int PlainSignificantDigits = 15;

bool IsAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

// The pieces of a number as read.
struct NumberParts {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    bool hasExponent = false;
    bool exponentNegative = false;
    std::string exponentDigits;

    bool hasDigits() const { return !integerDigits.empty() || !fractionDigits.empty(); }
};

// The spellings one reading accepts; an empty list of group separators
// accepts none.
struct NumberSyntax {
    QStringList negativeSigns;
    QStringList positiveSigns;
    QStringList decimalSeparators;
    QStringList groupSeparators;
};

NumberSyntax CSyntax()
{
    return {{QString(AsciiMinus)}, {QString(AsciiPlus)}, {QString(CDecimalPoint)}, {}};
}

// Typed on a keyboard, a no-break space group separator is an ordinary
// blank, so a locale that groups with one also takes the others.
QStringList GroupSeparatorsOf(const QLocale& locale)
{
    if (locale.numberOptions().testFlag(QLocale::RejectGroupSeparator))
        return {};
    const QString separator = locale.groupSeparator();
    if (separator.size() == 1 && separator.front().isSpace())
        return {separator, QString(Blank), QString(NoBreakSpace), QString(NarrowNoBreakSpace)};
    return {separator};
}

// The locale's own signs come first: some carry a direction mark before the
// ASCII sign, and the longer spelling must win.
NumberSyntax LocaleSyntax(const QLocale& locale)
{
    return {{locale.negativeSign(), QString(AsciiMinus)},
            {locale.positiveSign(), QString(AsciiPlus)},
            {locale.decimalPoint()},
            GroupSeparatorsOf(locale)};
}

// Reads one number from a position onwards, as far as its syntax allows.
class NumberScanner {
public:
    NumberScanner(QStringView text, const NumberSyntax& syntax) : m_text(text), m_syntax(syntax) {}

    // The number at the position; when there is none, nothing is consumed
    // and the parts have no digits.
    NumberParts scan();
    qsizetype position() const { return m_position; }

private:
    bool atDigit(qsizetype at) const { return at < m_text.size() && IsAsciiDigit(m_text[at]); }
    // Consumes the first of the spellings that stands at the position.
    bool consumeAny(const QStringList& spellings);
    bool consumeSign(bool& negative);
    void readIntegerPart(NumberParts& parts);
    void readFractionPart(NumberParts& parts);
    void readExponent(NumberParts& parts);
    char takeDigit() { return char(m_text[m_position++].unicode()); }

    QStringView m_text;
    const NumberSyntax& m_syntax;
    qsizetype m_position = 0;
};

bool NumberScanner::consumeAny(const QStringList& spellings)
{
    for (const QString& spelling : spellings) {
        if (!spelling.isEmpty() && m_text.sliced(m_position).startsWith(spelling)) {
            m_position += spelling.size();
            return true;
        }
    }
    return false;
}

bool NumberScanner::consumeSign(bool& negative)
{
    if (consumeAny(m_syntax.negativeSigns)) {
        negative = true;
        return true;
    }
    return consumeAny(m_syntax.positiveSigns);
}

void NumberScanner::readIntegerPart(NumberParts& parts)
{
    while (m_position < m_text.size()) {
        if (atDigit(m_position)) {
            parts.integerDigits += takeDigit();
            continue;
        }
        // A group separator counts only between two digits.
        const qsizetype beforeSeparator = m_position;
        if (!parts.integerDigits.empty() && consumeAny(m_syntax.groupSeparators) && atDigit(m_position))
            continue;
        m_position = beforeSeparator;
        return;
    }
}

void NumberScanner::readFractionPart(NumberParts& parts)
{
    const qsizetype beforeSeparator = m_position;
    if (!consumeAny(m_syntax.decimalSeparators))
        return;
    while (atDigit(m_position))
        parts.fractionDigits += takeDigit();
    if (!parts.hasDigits())
        m_position = beforeSeparator;
}

// An "e" without digits after it belongs to whatever follows the number.
void NumberScanner::readExponent(NumberParts& parts)
{
    const qsizetype beforeExponent = m_position;
    if (m_position >= m_text.size() || m_text[m_position].toLower() != u'e')
        return;
    ++m_position;
    bool negative = false;
    consumeSign(negative);
    std::string digits;
    while (atDigit(m_position))
        digits += takeDigit();
    if (digits.empty()) {
        m_position = beforeExponent;
        return;
    }
    parts.hasExponent = true;
    parts.exponentNegative = negative;
    parts.exponentDigits = std::move(digits);
}

NumberParts NumberScanner::scan()
{
    const qsizetype start = m_position;
    NumberParts parts;
    consumeSign(parts.negative);
    readIntegerPart(parts);
    readFractionPart(parts);
    if (!parts.hasDigits()) {
        m_position = start;
        return {};
    }
    readExponent(parts);
    return parts;
}

QStringView TrimmedOfBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == Blank)
        ++first;
    while (end > first && text[end - 1] == Blank)
        --end;
    return text.sliced(first, end - first);
}

// The whole text, blanks around it aside, as one number.
std::optional<NumberParts> ReadWholeNumber(QStringView text, const NumberSyntax& syntax)
{
    const QStringView trimmed = TrimmedOfBlanks(text);
    NumberScanner scanner(trimmed, syntax);
    NumberParts parts = scanner.scan();
    if (!parts.hasDigits() || scanner.position() != trimmed.size())
        return std::nullopt;
    return parts;
}

std::string CFormOf(const NumberParts& parts)
{
    std::string form;
    if (parts.negative)
        form += '-';
    form += parts.integerDigits.empty() ? std::string("0") : parts.integerDigits;
    if (!parts.fractionDigits.empty())
        form += '.' + parts.fractionDigits;
    if (parts.hasExponent)
        form += (parts.exponentNegative ? "E-" : "E") + parts.exponentDigits;
    return form;
}

qint64 ExponentOf(const NumberParts& parts)
{
    qint64 exponent = 0;
    for (char digit : parts.exponentDigits)
        exponent = std::min(exponent * 10 + (digit - '0'), ExponentSaturation);
    return parts.exponentNegative ? -exponent : exponent;
}

// The power of ten just above the leading non-zero digit (the value lies in
// [10^(order-1), 10^order)); only meaningful for a value that is not zero.
qint64 DecimalOrderOf(const NumberParts& parts)
{
    const auto firstNonZero = parts.integerDigits.find_first_not_of('0');
    if (firstNonZero != std::string::npos)
        return qint64(parts.integerDigits.size() - firstNonZero) + ExponentOf(parts);
    return -qint64(parts.fractionDigits.find_first_not_of('0')) + ExponentOf(parts);
}

// Correctly rounded and independent of the process's C locale; a value
// beyond the doubles is an infinity, one below the smallest a zero.
double ValueOf(const NumberParts& parts)
{
    const std::string form = CFormOf(parts);
    double value = 0;
    if (std::from_chars(form.data(), form.data() + form.size(), value).ec != std::errc::result_out_of_range)
        return value;
    const double magnitude = DecimalOrderOf(parts) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return parts.negative ? -magnitude : magnitude;
}

bool IsLeadingSkip(QChar character)
{
    return character == Blank || character == u'\t' || character == u'\n';
}

// A run of minDigits to maxDigits ASCII digits as a number.
std::optional<int> ReadDateNumber(QStringView text, qsizetype& position, qsizetype minDigits, qsizetype maxDigits)
{
    int number = 0;
    qsizetype count = 0;
    while (count < maxDigits && position < text.size() && IsAsciiDigit(text[position])) {
        number = number * 10 + (text[position].unicode() - u'0');
        ++position;
        ++count;
    }
    if (count < minDigits)
        return std::nullopt;
    return number;
}

bool IsDateSeparator(QChar character)
{
    return character == u'/' || character == u'-';
}

// Digits of a significand as std::to_chars writes it in scientific form
// ("d.ddde+XX"), trailing zeros removed, with the exponent.
struct Significand {
    std::string digits;
    int exponent = 0;
};

Significand RoundedSignificand(double magnitude, int digits = PlainSignificantDigits)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                       digits - 1);
    const std::string_view scientific(buffer, written.ptr - buffer);
    const auto exponentMark = scientific.find('e');
    Significand significand;
    for (char character : scientific.substr(0, exponentMark)) {
        if (character != '.')
            significand.digits += character;
    }
    const std::string_view exponentText = scientific.substr(exponentMark + 1);
    const bool exponentNegative = exponentText.front() == '-';
    std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(), significand.exponent);
    if (exponentNegative)
        significand.exponent = -significand.exponent;
    const auto lastNonZero = significand.digits.find_last_not_of('0');
    significand.digits.resize(lastNonZero == std::string::npos ? 1 : lastNonZero + 1);
    return significand;
}

std::string PlainDecimalOf(const Significand& significand)
{
    const std::string& digits = significand.digits;
    const int exponent = significand.exponent;
    if (exponent < 0)
        return "0." + std::string(size_t(-exponent - 1), '0') + digits;
    const size_t integerLength = size_t(exponent) + 1;
    if (digits.size() <= integerLength)
        return digits + std::string(integerLength - digits.size(), '0');
    return digits.substr(0, integerLength) + '.' + digits.substr(integerLength);
}

}  // namespace

std::optional<QString> LocaleNumberText(const QString& text, const QLocale& locale)
{
    const auto parts = ReadWholeNumber(text, LocaleSyntax(locale));
    if (!parts)
        return std::nullopt;
    return QString::fromStdString(CFormOf(*parts));
}

std::optional<double> LocaleNumber(const QString& text, const QLocale& locale)
{
    const auto parts = ReadWholeNumber(text, LocaleSyntax(locale));
    if (!parts)
        return std::nullopt;
    const double value = ValueOf(*parts);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsNumericText(const QString& text, const QLocale& locale)
{
    return LocaleNumber(text, locale).has_value();
}

std::optional<QDate> DateFromText(const QString& text)
{
    const QStringView trimmed = TrimmedOfBlanks(text);
    qsizetype position = 0;
    const auto month = ReadDateNumber(trimmed, position, 1, 2);
    if (!month || position >= trimmed.size() || !IsDateSeparator(trimmed[position]))
        return std::nullopt;
    const QChar separator = trimmed[position++];
    const auto day = ReadDateNumber(trimmed, position, 1, 2);
    if (!day || position >= trimmed.size() || trimmed[position++] != separator)
        return std::nullopt;
    const auto year = ReadDateNumber(trimmed, position, 4, 4);
    if (!year || position != trimmed.size() || !QDate::isValid(*year, *month, *day))
        return std::nullopt;
    return QDate(*year, *month, *day);
}

bool IsDateText(const QString& text)
{
    return DateFromText(text).has_value();
}

QString DateToText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.year(), 4, 10, QChar(u'0'));
}

double LeadingNumber(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && IsLeadingSkip(text[start]))
        ++start;
    const NumberSyntax syntax = CSyntax();
    NumberScanner scanner(QStringView(text).sliced(start), syntax);
    const NumberParts parts = scanner.scan();
    return parts.hasDigits() ? ValueOf(parts) : 0.0;
}

double LeadingNumberSum(const QStringList& texts)
{
    double sum = 0;
    for (const QString& text : texts)
        sum += LeadingNumber(text);
    return sum;
}

QString LeadingAmountSumText(const QStringList& texts)
{
    Amount sum;
    for (const QString& text : texts) {
        const double number = LeadingNumber(text);
        const Result<Amount> amount = Amount::fromDouble(number);
        const Result<Amount> grown = amount.ok() ? sum.plus(amount.value()) : Result<Amount>(amount.error());
        if (!grown.ok() || amount.value().toDouble() != number)
            return PlainNumberText(LeadingNumberSum(texts));
        sum = grown.value();
    }
    return sum.toText();
}

std::optional<double> FlooredNumber(const QString& text)
{
    const std::optional<double> number = LocaleNumber(text);
    if (!number)
        return std::nullopt;
    return std::floor(*number);
}

namespace {
bool ReadsFinite(const std::string& plain)
{
    double value = 0;
    return std::from_chars(plain.data(), plain.data() + plain.size(), value).ec != std::errc::result_out_of_range;
}

// The significand cut after fifteen digits instead of rounded, for the few
// doubles next to the largest whose rounding lies beyond every double: the
// text must read back as a number.
Significand TruncatedSignificand(double magnitude)
{
    Significand exact = RoundedSignificand(magnitude, std::numeric_limits<double>::max_digits10);
    if (exact.digits.size() > size_t(PlainSignificantDigits))
        exact.digits.resize(PlainSignificantDigits);
    const auto lastNonZero = exact.digits.find_last_not_of('0');
    exact.digits.resize(lastNonZero == std::string::npos ? 1 : lastNonZero + 1);
    return exact;
}
}  // namespace

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    Significand significand = RoundedSignificand(std::fabs(value));
    if (significand.exponent >= std::numeric_limits<double>::max_exponent10 && !ReadsFinite(PlainDecimalOf(significand)))
        significand = TruncatedSignificand(std::fabs(value));
    const std::string plain = PlainDecimalOf(significand);
    const bool showsMinus = value < 0 && significand.digits != "0";
    return QString::fromStdString(showsMinus ? '-' + plain : plain);
}
