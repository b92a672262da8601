// The record-set filter reader: any text is read or refused with a message,
// and a condition read, written back in the filter language, reads as the
// same condition. The like matcher takes any pattern and matches a text
// without "*" by itself.

#include "filterparser.h"
#include "fuzzcheck.h"
#include "quotedtext.h"

namespace {
QString written(const FilterCondition& condition)
{
    if (condition.op == FilterCondition::Operator::Like)
        return condition.column + QStringLiteral(" like ") + QuotedText::textLiteral(condition.text);
    switch (condition.kind) {
    case FilterCondition::LiteralKind::Text:
        return condition.column + QStringLiteral(" = ") + QuotedText::textLiteral(condition.text);
    case FilterCondition::LiteralKind::Number:
        return condition.column + QStringLiteral(" = ") + condition.text;
    case FilterCondition::LiteralKind::Date:
        return condition.column + QStringLiteral(" = ") + QuotedText::dateLiteral(condition.date);
    case FilterCondition::LiteralKind::Null:
        break;
    }
    return FilterNothingCondition(condition.column);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = fuzzTexts(data, size);
    const Result<FilterCondition> read = ParseFilter(texts.front());
    FUZZ_CHECK(read.ok() || !read.error().description.isEmpty(), texts.front());
    if (read.ok()) {
        const FilterCondition& condition = read.value();
        FUZZ_CHECK(!condition.column.isEmpty(), texts.front());
        const QString again = written(condition);
        const Result<FilterCondition> reread = ParseFilter(again);
        FUZZ_CHECK(reread.ok() && reread.value() == condition, texts.front() + QStringLiteral(" written ") + again);
    }

    // A pattern, and a text to match it against.
    const QString& pattern = texts.front();
    const QString value = texts.size() > 1 ? texts[1] : pattern;
    (void)LikeMatches(value, pattern);
    if (!value.contains(u'*'))
        FUZZ_CHECK(LikeMatches(value, value), value);
    FUZZ_CHECK(LikeMatches(value, QStringLiteral("*")), value);
    return 0;
}
