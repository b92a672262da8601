/*
 * Turns a filter text into a FilterCondition and matches values against like patterns. A reader
 * moves one position through the text in a fixed order: column, operator, literal, end. The first
 * step that fails records its reason and stops the chain, and that reason becomes the text of the
 * BadFilter error. Pattern matching works on case-folded text, so a caller that already holds
 * folded strings can skip the folding and go straight to the matching loop.
 */
#include "filterparser.h"

#include "casefolding.h"
#include "quotedtext.h"
#include "valuerules.h"

#include <QLocale>

namespace {

constexpr QChar EqualSign = u'=';
constexpr QLatin1StringView LikeKeyword("like");
constexpr QLatin1StringView NullKeyword("Null");

bool IsNameCharacter(QChar character)
{
    // The ASCII limit is needed because isLetterOrNumber also accepts letters such as "é".
    return character == u'_' || (character.unicode() < 0x80 && character.isLetterOrNumber());
}

bool BeginsNumber(QChar character)
{
    // Only chooses the branch: a lone "-" passes here and is left to LocaleNumber to judge.
    return character.isDigit() || character == u'-' || character == u'+' || character == u'.';
}

// The only wildcard: every other character the operator types, "%", "_",
// "[" and the backslash included, stands for itself.
bool IsWildcard(QChar character)
{
    return character == u'*';
}

// Bare numbers in a filter are C form: "." as decimal point, no grouping.
QLocale NumberLiteralLocale()
{
    QLocale locale = QLocale::c();
    // By default QLocale accepts group separators when it reads, so "1,000" would pass as 1000.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// Reads one condition left to right; each step either advances or records
// what was wrong and reports failure.
class FilterReader {
public:
    explicit FilterReader(const QString& text) : m_text(text) {}
    Result<FilterCondition> read();

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    // Needs atEnd() to be false; each caller tests that first.
    QChar current() const { return m_text[m_position]; }
    void skipBlanks();
    QString readName();
    QString restOfToken();
    bool refuse(const QString& problem);

    bool readColumn(FilterCondition& condition);
    bool readOperator(FilterCondition& condition);
    bool readLiteral(FilterCondition& condition);
    bool readText(FilterCondition& condition);
    bool readDate(FilterCondition& condition);
    bool readKeywordValue(FilterCondition& condition);
    bool readNumber(FilterCondition& condition);
    bool readEnd();

    // A reference, so the filter text must outlive the reader.
    const QString& m_text;
    qsizetype m_position = 0;
    // Set by refuse and read only after a step has failed.
    QString m_problem;
};

void FilterReader::skipBlanks()
{
    while (!atEnd() && current().isSpace())
        ++m_position;
}

// May return an empty name without moving, which readColumn reports as an error. In "Name='x'" it
// takes "Name" and stops on the "=", so no blank is needed there.
QString FilterReader::readName()
{
    const qsizetype start = m_position;
    while (!atEnd() && IsNameCharacter(current()))
        ++m_position;
    return m_text.mid(start, m_position - start);
}

// Runs to the next blank, so "12abc" is judged as one number and refused whole, not read as 12
// with something after it.
QString FilterReader::restOfToken()
{
    const qsizetype start = m_position;
    while (!atEnd() && !current().isSpace())
        ++m_position;
    return m_text.mid(start, m_position - start);
}

bool FilterReader::refuse(const QString& problem)
{
    m_problem = problem;
    return false;
}

bool FilterReader::readColumn(FilterCondition& condition)
{
    skipBlanks();
    if (atEnd())
        return refuse(QStringLiteral("it is empty"));
    condition.column = readName();
    if (condition.column.isEmpty())
        return refuse(QStringLiteral("it does not begin with a column name"));
    return true;
}

bool FilterReader::readOperator(FilterCondition& condition)
{
    skipBlanks();
    if (atEnd())
        return refuse(QStringLiteral("the operator is missing"));
    if (current() == EqualSign) {
        ++m_position;
        condition.op = FilterCondition::Operator::Equal;
        return true;
    }
    // The whole word is compared, so "likewise" is not taken for like. On failure the position
    // goes back, so that the message can quote the full operator: "is-not" and not just the "-not"
    // left after the name.
    const qsizetype start = m_position;
    if (readName().compare(LikeKeyword, Qt::CaseInsensitive) == 0) {
        condition.op = FilterCondition::Operator::Like;
        return true;
    }
    m_position = start;
    return refuse(QStringLiteral("the operator \"%1\" is neither = nor like").arg(restOfToken()));
}

bool FilterReader::readLiteral(FilterCondition& condition)
{
    skipBlanks();
    if (atEnd())
        return refuse(QStringLiteral("the value is missing"));
    const QChar first = current();
    // The first character alone decides; a reader that fails is not followed by a try with another
    // one.
    const bool read = first == QuotedText::TextQuote       ? readText(condition)
                      : first == QuotedText::DateDelimiter ? readDate(condition)
                      : first.isLetter()       ? readKeywordValue(condition)
                      : BeginsNumber(first)    ? readNumber(condition)
                                               : refuse(QStringLiteral("\"%1\" is not a value").arg(restOfToken()));
    if (!read)
        return false;
    // Can be tested only now, since the literal's kind is known once it has been read.
    if (condition.op == FilterCondition::Operator::Like && condition.kind != FilterCondition::LiteralKind::Text)
        return refuse(QStringLiteral("like takes a text in quotes"));
    return true;
}

bool FilterReader::readText(FilterCondition& condition)
{
    const QuotedText::ReadText read = QuotedText::readText(m_text, m_position);
    if (!read.closed)
        return refuse(QStringLiteral("the text has no closing quote"));
    m_position = read.end;
    condition.kind = FilterCondition::LiteralKind::Text;
    condition.text = read.text;
    return true;
}

bool FilterReader::readDate(FilterCondition& condition)
{
    const QuotedText::ReadDate read = QuotedText::readDate(m_text, m_position);
    if (!read.closed)
        return refuse(QStringLiteral("the date has no closing #"));
    m_position = read.end;
    // A literal can be closed and still hold no date: #2/30/2003# has both signs but names no
    // existing day, so it gets a message of its own.
    if (!read.date)
        return refuse(QStringLiteral("\"%1\" is not a month/day/year date").arg(read.written));
    condition.kind = FilterCondition::LiteralKind::Date;
    condition.date = *read.date;
    return true;
}

bool FilterReader::readKeywordValue(FilterCondition& condition)
{
    const QString word = readName();
    // The name is already consumed, so the message joins it to what follows: "abc-1" is "abc" plus
    // "-1". A word starting with "é" gives an empty name and comes wholly from restOfToken.
    if (word.compare(NullKeyword, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("\"%1\" is not a value").arg(word + restOfToken()));
    condition.kind = FilterCondition::LiteralKind::Null;
    return true;
}

bool FilterReader::readNumber(FilterCondition& condition)
{
    const QString number = restOfToken();
    if (!LocaleNumber(number, NumberLiteralLocale()))
        return refuse(QStringLiteral("\"%1\" is not a number").arg(number));
    condition.kind = FilterCondition::LiteralKind::Number;
    // Kept as written; FilterMatcher turns it into a double later.
    condition.text = number;
    return true;
}

bool FilterReader::readEnd()
{
    skipBlanks();
    // One condition is all a filter may hold: "a = 1 and b = 2" is refused, quoting "and b = 2".
    if (!atEnd())
        return refuse(QStringLiteral("\"%1\" follows the value").arg(m_text.mid(m_position)));
    return true;
}

Result<FilterCondition> FilterReader::read()
{
    FilterCondition condition;
    // The && stops at the first failure, so m_problem holds that step's reason and a half-filled
    // condition is never returned.
    if (readColumn(condition) && readOperator(condition) && readLiteral(condition) && readEnd())
        return condition;
    return DataError{ErrorNumber::BadFilter, QStringLiteral("The filter cannot be read: %1").arg(m_problem)};
}

}  // namespace

Result<FilterCondition> ParseFilter(const QString& filterText)
{
    return FilterReader(filterText).read();
}

bool LikeMatches(const QString& value, const QString& pattern)
{
    return FoldedLikeMatches(CaseFolding::folded(value), CaseFolding::folded(pattern));
}

// Greedy matching that, on a mismatch, lets the last wildcard swallow one
// more character: linear for the usual "*text*" patterns and never
// exponential.
bool FoldedLikeMatches(QStringView value, QStringView pattern)
{
    // Example: value "aab", pattern "*ab". The wildcard first takes nothing, "a" matches, then "b"
    // meets the second "a". The wildcard now takes one character, matching resumes at value
    // position 1, and "ab" fits to the end.
    qsizetype valueAt = 0;
    qsizetype patternAt = 0;
    qsizetype lastWildcard = -1;
    qsizetype resumeValueAt = 0;
    while (valueAt < value.size()) {
        if (patternAt < pattern.size() && IsWildcard(pattern[patternAt])) {
            // Remembering the last wildcard is enough: the part before it already matched as early
            // as possible, so a longer run for an earlier wildcard could not help.
            lastWildcard = patternAt++;
            resumeValueAt = valueAt;
        } else if (patternAt < pattern.size() && pattern[patternAt] == value[valueAt]) {
            ++patternAt;
            ++valueAt;
        } else if (lastWildcard >= 0) {
            patternAt = lastWildcard + 1;
            valueAt = ++resumeValueAt;
        } else {
            // No wildcard has been passed yet, so the beginning of the value must match exactly.
            return false;
        }
    }
    // The value is used up; wildcards left over match the empty run, while any other character
    // left means no match.
    while (patternAt < pattern.size() && IsWildcard(pattern[patternAt]))
        ++patternAt;
    return patternAt == pattern.size();
}

// The column is written bare, so it must be a name that readName accepts whole.
QString FilterNothingCondition(const QString& column)
{
    return column + QStringLiteral(" = ") + NullKeyword;
}
