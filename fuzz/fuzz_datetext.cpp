// The date reader against a reference of its grammar (month/day/year, one
// or two digits, four for the year, "/" or "-" both times, blanks around),
// and each date written and read back as itself.

#include "fuzzcheck.h"
#include "quotedtext.h"
#include "valuerules.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    static const QRegularExpression grammar(QStringLiteral("^ *([0-9]{1,2})([/-])([0-9]{1,2})\\2([0-9]{4}) *\\z"));

    std::optional<QDate> reference;
    if (const QRegularExpressionMatch match = grammar.match(text); match.hasMatch()) {
        const int year = match.captured(4).toInt();
        const int month = match.captured(1).toInt();
        const int day = match.captured(3).toInt();
        if (year >= 1 && QDate::isValid(year, month, day))
            reference = QDate(year, month, day);
    }
    const std::optional<QDate> read = DateFromText(text);
    FUZZ_CHECK(read == reference, text);
    FUZZ_CHECK(IsDateText(text) == read.has_value(), text);
    if (!read)
        return 0;

    const QString written = DateToText(*read);
    FUZZ_CHECK(written.size() == 10 && DateFromText(written) == read, text + QStringLiteral(" written ") + written);

    // The literal of the filters, formulas and queries reads back the same.
    const QString literal = QuotedText::dateLiteral(*read);
    const QuotedText::ReadDate literalRead = QuotedText::readDate(literal, 0);
    FUZZ_CHECK(literalRead.closed && literalRead.date == read && literalRead.end == literal.size(), literal);
    return 0;
}
