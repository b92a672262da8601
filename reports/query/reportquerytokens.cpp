/*
 * Splits the text of a report query into words, numbers, texts, dates, quoted names and symbols,
 * and stops at the first place that fits none of them. read() runs a Tokenizer, whose run() skips
 * white space, picks a reader by the next character or two and appends the token it fills. The
 * readers share one position, which stands on the token's first character when a reader starts and
 * just past the token when it succeeds. A complete run ends with an End token.
 */
#include "reportquerytokens.h"

#include "quotedtext.h"

namespace {

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

bool isNameStart(QChar character)
{
    return character == u'_' || character.isLetter();
}

bool isNameCharacter(QChar character)
{
    // Digits of other scripts count here, though isAsciiDigit() does not accept them in a number.
    return character == u'_' || character.isLetterOrNumber();
}

// Cuts the query into tokens; the first character that has no place in a
// query ends it with a message.
class Tokenizer {
public:
    explicit Tokenizer(const QString& query) : m_text(query) {}

    bool run(QList<ReportQueryToken>& tokens);
    const QString& problem() const { return m_problem; }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Past the end this gives a null character, which matches no digit, letter or sign, so the
    // readers can look ahead without a check.
    QChar at(qsizetype offset) const { return m_at + offset < m_text.size() ? m_text[m_at + offset] : QChar(); }
    bool word(ReportQueryToken& token);
    bool number(ReportQueryToken& token);
    bool text(ReportQueryToken& token);
    bool date(ReportQueryToken& token);
    bool quotedName(ReportQueryToken& token);
    bool symbol(ReportQueryToken& token);
    bool refuse(qsizetype position, const QString& problem)
    {
        m_problem = QStringLiteral("at character %1, %2").arg(position).arg(problem);
        return false;
    }

    // A reference, so the query must outlive the tokenizer.
    const QString& m_text;
    qsizetype m_at = 0;
    QString m_problem;
};

bool Tokenizer::word(ReportQueryToken& token)
{
    const qsizetype start = m_at;
    while (!atEnd() && isNameCharacter(m_text[m_at]))
        ++m_at;
    token.kind = ReportQueryToken::Kind::Word;
    token.text = m_text.mid(start, m_at - start);
    return true;
}

// Digits, "." and digits, an exponent: as both engines read a number.
bool Tokenizer::number(ReportQueryToken& token)
{
    const qsizetype start = m_at;
    while (isAsciiDigit(at(0)))
        ++m_at;
    // Digits may be missing on one side of the point: "5." is a number, and run() sends ".5" here
    // because a digit follows the point.
    if (at(0) == u'.') {
        ++m_at;
        while (isAsciiDigit(at(0)))
            ++m_at;
    }
    if (at(0) == u'e' || at(0) == u'E') {
        // For "2e-3" sign is 1, the digit is looked for at offset 2, and the position moves past
        // "e-" before the digits are read. "2e" and "2e+" are refused.
        const qsizetype sign = (at(1) == u'+' || at(1) == u'-') ? 1 : 0;
        if (!isAsciiDigit(at(1 + sign)))
            return refuse(m_at + 1, QStringLiteral("the number's exponent has no digits"));
        m_at += 1 + sign;
        while (isAsciiDigit(at(0)))
            ++m_at;
    }
    // Without this check "12abc" would become the number 12 and a word abc, which columns() would
    // take for an alias.
    if (isNameCharacter(at(0)))
        return refuse(m_at + 1, QStringLiteral("a number runs into \"%1\"").arg(at(0)));
    token.kind = ReportQueryToken::Kind::Number;
    token.text = m_text.mid(start, m_at - start);
    return true;
}

bool Tokenizer::text(ReportQueryToken& token)
{
    const QuotedText::ReadText read = QuotedText::readText(m_text, m_at);
    // m_at has not moved yet, so the message points at the opening quote, counted from 1.
    if (!read.closed)
        return refuse(m_at + 1, QStringLiteral("a text has no closing quote"));
    m_at = read.end;
    token.kind = ReportQueryToken::Kind::Text;
    token.text = read.text;
    return true;
}

bool Tokenizer::date(ReportQueryToken& token)
{
    const QuotedText::ReadDate read = QuotedText::readDate(m_text, m_at);
    if (!read.closed)
        return refuse(m_at + 1, QStringLiteral("a date has no closing #"));
    if (!read.date)
        return refuse(m_at + 1, QStringLiteral("#%1# is not a month/day/year date").arg(read.written));
    m_at = read.end;
    token.kind = ReportQueryToken::Kind::Date;
    token.date = *read.date;
    return true;
}

// "name", a doubled quote standing for one.
bool Tokenizer::quotedName(ReportQueryToken& token)
{
    const qsizetype start = m_at;
    ++m_at;
    QString name;
    while (true) {
        // For "a""b" the first pass adds a, finds a second quote right behind the first and adds
        // one quote; the next pass adds b and ends, giving a"b.
        const qsizetype quote = m_text.indexOf(u'"', m_at);
        if (quote < 0)
            return refuse(start + 1, QStringLiteral("a quoted name has no closing quote"));
        name += QStringView(m_text).sliced(m_at, quote - m_at);
        m_at = quote + 1;
        if (at(0) != u'"')
            break;
        name += u'"';
        ++m_at;
    }
    if (name.isEmpty())
        return refuse(start + 1, QStringLiteral("a quoted name is empty"));
    token.kind = ReportQueryToken::Kind::QuotedName;
    token.text = name;
    return true;
}

bool Tokenizer::symbol(ReportQueryToken& token)
{
    static const QLatin1StringView pairs[] = {QLatin1StringView("<>"), QLatin1StringView("<="),
                                              QLatin1StringView(">="), QLatin1StringView("!="),
                                              QLatin1StringView("=="), QLatin1StringView("||")};
    // Pairs are tried first, or <= would be cut into < and =. A lone ! or | is in neither list and
    // is refused.
    const QStringView rest = QStringView(m_text).sliced(m_at);
    for (const QLatin1StringView pair : pairs) {
        if (rest.startsWith(pair)) {
            token.kind = ReportQueryToken::Kind::Symbol;
            token.text = pair;
            m_at += 2;
            return true;
        }
    }
    if (!QStringView(u"*,.()=<>+-/%").contains(at(0)))
        return refuse(m_at + 1, QStringLiteral("\"%1\" has no place in it").arg(at(0)));
    token.kind = ReportQueryToken::Kind::Symbol;
    token.text = at(0);
    ++m_at;
    return true;
}

bool Tokenizer::run(QList<ReportQueryToken>& tokens)
{
    while (true) {
        while (!atEnd() && m_text[m_at].isSpace())
            ++m_at;
        ReportQueryToken token;
        // Set before any reader runs, counted from 1. The End token gets the position just past
        // the text.
        token.at = m_at + 1;
        if (atEnd()) {
            tokens << token;
            return true;
        }
        const QChar character = m_text[m_at];
        bool read = false;
        // Must come before symbol(), which would accept the characters one by one. It also refuses
        // "5--3", while "5 - -3" passes; inside a text or quoted name the same characters are not
        // seen here.
        if ((character == u'-' && at(1) == u'-') || (character == u'/' && at(1) == u'*'))
            return refuse(m_at + 1, QStringLiteral("it holds a comment"));
        if (isNameStart(character))
            read = word(token);
        else if (isAsciiDigit(character) || (character == u'.' && isAsciiDigit(at(1))))
            read = number(token);
        else if (character == QuotedText::TextQuote)
            read = text(token);
        else if (character == QuotedText::DateDelimiter)
            read = date(token);
        else if (character == u'"')
            read = quotedName(token);
        else
            read = symbol(token);
        if (!read)
            return false;
        tokens << token;
    }
}

}  // namespace

// Tokens are appended as they are read, so after a failure the list holds those before the
// problem. problem is set only on failure.
bool ReportQueryTokens::read(const QString& query, QList<ReportQueryToken>& tokens, QString& problem)
{
    Tokenizer tokenizer(query);
    if (tokenizer.run(tokens))
        return true;
    problem = tokenizer.problem();
    return false;
}
