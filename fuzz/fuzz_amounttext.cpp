// The amount reader against a reference that reads the same grammar digit
// by digit and rounds a half to the even neighbour, its fast reading of
// driver texts against the full one, and every amount written and read back.

#include "amount.h"
#include "errornumbers.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

#include <string>

namespace {
// Stops the exponent growing while its digits are read, so a long run of digits cannot overflow
// qint64.
constexpr qint64 SaturatedExponent = 100000;

// units counts ten-thousandths and has meaning only when outcome is Read.
struct Reference {
    enum class Outcome { Read, NotDecimal, Overflow };
    Outcome outcome = Outcome::NotDecimal;
    qint64 units = 0;
};

// a > b for digit strings without leading zeros
int compareDigits(const std::string& a, const std::string& b)
{
    // Without leading zeros the longer string is the larger number; at equal length, text order is
    // numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Zero becomes the empty string, which the code below treats as zero.
std::string withoutLeadingZeros(const std::string& digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// Carries through trailing nines: "199" becomes "200", and "99" runs out of digits and becomes
// "100".
std::string plusOne(std::string digits)
{
    int at = int(digits.size()) - 1;
    while (at >= 0 && digits[std::size_t(at)] == '9')
        digits[std::size_t(at--)] = '0';
    if (at < 0)
        return '1' + digits;
    ++digits[std::size_t(at)];
    return digits;
}

Reference referenceOf(const QString& text)
{
    // \z matches only at the very end, where $ would also accept a final line feed. The pattern
    // lets both digit groups be empty, so "." is refused by the test below.
    static const QRegularExpression grammar(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?)([0-9]+))?\\z"));
    const QRegularExpressionMatch match = grammar.match(text);
    Reference reference;
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return reference;
    const bool negative = match.captured(1) == u'-';
    const std::string whole = match.captured(2).toStdString();
    const std::string fraction = match.captured(3).toStdString();
    qint64 exponent = 0;
    for (const QChar digit : match.captured(5))
        exponent = std::min(exponent * 10 + (digit.unicode() - u'0'), SaturatedExponent);
    if (match.captured(4) == u'-')
        exponent = -exponent;
    // value = digits * 10^scale; units = digits * 10^(scale + 4)
    const std::string digits = withoutLeadingZeros(whole + fraction);
    // "1.25" gives digits 125 and shift 2, so 12500 units; a negative shift means digits must be
    // rounded away.
    const qint64 shift = exponent - qint64(fraction.size()) + 4;
    std::string units;
    // Zero is settled before the shift is looked at, so "0e999" reads as zero and not as an
    // overflow.
    if (digits.empty()) {
        units.clear();
    } else if (shift >= 0) {
        // A nonzero digit followed by more than 40 zeros is far past the 19-digit limit, so the
        // long string is never built.
        if (shift > 40)
            return {Reference::Outcome::Overflow, 0};
        units = digits + std::string(std::size_t(shift), '0');
    } else {
        const std::size_t cut = std::size_t(-shift);
        // Padding guarantees at least cut digits to split off: for "0.000001" the digit 1 becomes
        // "01" with cut 2.
        const std::string padded = cut > digits.size() ? std::string(cut - digits.size(), '0') + digits : digits;
        std::string kept = withoutLeadingZeros(padded.substr(0, padded.size() - cut));
        const std::string rest = padded.substr(padded.size() - cut);
        // half is as long as rest, so comparing them as text compares their values.
        const std::string half = '5' + std::string(cut - 1, '0');
        const int order = rest.compare(half);
        const bool keptOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
        // "0.00015" keeps 1 with a rest of exactly half, and the odd 1 goes up to 2; "0.00005"
        // keeps nothing, which counts as even, and stays 0.
        if (order > 0 || (order == 0 && keptOdd))
            kept = plusOne(kept.empty() ? std::string("0") : kept);
        units = withoutLeadingZeros(kept);
    }
    const std::string limit = negative ? "9223372036854775808" : "9223372036854775807";
    // Checked after rounding: 922337203685477.58075 rounds up past the positive limit and
    // overflows, while its negative just fits.
    if (compareDigits(units, limit) > 0)
        return {Reference::Outcome::Overflow, 0};
    const qint64 magnitude = units.empty() ? 0 : qint64(std::stoull(units));
    reference.outcome = Reference::Outcome::Read;
    // Negating as unsigned keeps the lowest qint64 well defined, as its magnitude has no positive
    // qint64.
    reference.units = negative ? qint64(0 - quint64(magnitude)) : magnitude;
    return reference;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    const Result<Amount> read = Amount::fromDecimalText(text);
    const Reference reference = referenceOf(text);
    switch (reference.outcome) {
    case Reference::Outcome::Read:
        FUZZ_CHECK(read.ok() && read.value().units() == reference.units,
                   text + QStringLiteral(" read as ") + (read.ok() ? read.value().toText() : read.error().description));
        break;
    case Reference::Outcome::NotDecimal:
        FUZZ_CHECK(!read.ok() && read.error().number == ErrorNumber::TypeMismatch, text);
        break;
    case Reference::Outcome::Overflow:
        FUZZ_CHECK(!read.ok() && read.error().number == ErrorNumber::Overflow, text);
        break;
    }

    // A driver's text: the fast reading agrees with the full one.
    const QByteArray utf8 = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<Amount> fromDriver = Amount::fromDecimalUtf8(utf8);
    // Only the full reading is trimmed here, so the driver reading must itself accept blanks
    // around a number.
    const Result<Amount> full = Amount::fromDecimalText(QString::fromUtf8(utf8).trimmed());
    FUZZ_CHECK(fromDriver.ok() == full.ok(), QString::fromUtf8(utf8));
    if (full.ok())
        FUZZ_CHECK(fromDriver.value() == full.value(), QString::fromUtf8(utf8));

    if (!read.ok())
        return 0;
    const QString written = read.value().toText();
    const Result<Amount> back = Amount::fromDecimalText(written);
    FUZZ_CHECK(back.ok() && back.value() == read.value(), text + QStringLiteral(" written ") + written);
    // No zero may end a fraction, but a whole number such as "100" may end in one.
    FUZZ_CHECK(!written.endsWith(u'0') || !written.contains(u'.'), written);
    return 0;
}
