// The number readers and the plain-number writer: the locale reading in the
// C locale against a reference of its own grammar and std::from_chars, the
// German reading as the C reading of the same text with the separators
// swapped, the leading-number reading, and written numbers read back.

#include "fuzzcheck.h"
#include "valuerules.h"

#include <QLocale>
#include <QRegularExpression>

#include <bit>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

namespace {
// The C locale's numbers as the rules describe them: blanks around, a sign,
// digits with "," between two of them, "." with digits on either side, an
// exponent with digits; the value is strtod's (the process keeps the C locale).
const QRegularExpression& cNumber()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^ *([+-]?)((?:[0-9]+(?:,[0-9]+)*)?)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))? *\\z"));
    return pattern;
}

std::optional<double> referenceValue(const QString& text)
{
    const QRegularExpressionMatch match = cNumber().match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    std::string form = match.captured(1) == u'-' ? "-" : "";
    form += match.captured(2).remove(u',').toStdString();
    if (match.captured(2).isEmpty())
        form += '0';
    if (!match.captured(3).isEmpty())
        form += '.' + match.captured(3).toStdString();
    if (!match.captured(4).isEmpty())
        form += 'e' + match.captured(4).toStdString();
    // glibc's strtod, correctly rounded: an infinity beyond the doubles, 0 below them.
    const double value = std::strtod(form.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool same(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b) || (a == 0 && b == 0);
}

QString swappedSeparators(const QString& text)
{
    QString swapped = text;
    for (QChar& character : swapped) {
        if (character == u'.')
            character = u',';
        else if (character == u',')
            character = u'.';
    }
    return swapped;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    static const QLocale c = QLocale::c();
    static const QLocale german(QLocale::German, QLocale::Germany);

    const std::optional<double> read = LocaleNumber(text, c);
    const std::optional<double> reference = referenceValue(text);
    FUZZ_CHECK(read.has_value() == reference.has_value(), text);
    if (read)
        FUZZ_CHECK(same(*read, *reference), text + QStringLiteral(" read as ") + QString::number(*read, 'g', 17));
    FUZZ_CHECK(IsNumericText(text, c) == read.has_value(), text);

    // The C form reads back, in the C locale, as the same number.
    if (const std::optional<QString> form = LocaleNumberText(text, c); form && read) {
        const std::optional<double> again = LocaleNumber(*form, c);
        FUZZ_CHECK(again && same(*again, *read), text + QStringLiteral(" as ") + *form);
    }

    // German: "." groups and "," is the decimal separator.
    const std::optional<double> inGerman = LocaleNumber(swappedSeparators(text), german);
    FUZZ_CHECK(inGerman.has_value() == read.has_value() || text.contains(u'\u2212') || text.contains(u'\u00A0'),
               text);
    if (inGerman && read)
        FUZZ_CHECK(same(*inGerman, *read), text);

    // Whatever the text, the leading number is a number or an infinity.
    const double leading = LeadingNumber(text);
    FUZZ_CHECK(!std::isnan(leading), text);
    if (read && !text.contains(u','))
        FUZZ_CHECK(same(leading, *read), text);

    // Written plain and read again: a number with the same fifteen digits,
    // and written the same way.
    if (read) {
        const QString written = PlainNumberText(*read);
        FUZZ_CHECK(!written.contains(u'e') && !written.contains(u'E'), written);
        const std::optional<double> back = LocaleNumber(written, c);
        FUZZ_CHECK(back.has_value(), text + QStringLiteral(" written ") + written);
        FUZZ_CHECK(PlainNumberText(*back) == written, text + QStringLiteral(" written ") + written);
        FUZZ_CHECK(std::fabs(*back - *read) <= std::fabs(*read) * 1e-14, text + QStringLiteral(" written ") + written);
    }
    return 0;
}
