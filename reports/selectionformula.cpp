/*
 * Reads a selection formula into a tree of SelectionNode and writes such a tree back as text.
 * parse() first runs the Tokenizer over the whole formula, then hands the finished token list to
 * the Parser, which works by recursive descent and never looks at the characters again. Both stop
 * at the first problem and keep a message with its character position, which parse() wraps into a
 * DataError. An End token closes each complete list, and the Parser relies on it to always have a
 * current token.
 */
#include "selectionformula.h"

#include "errornumbers.h"
#include "quotedtext.h"


namespace {

// Only the members noted for a kind are filled; the others keep their defaults. The End token
// carries a position too, one past the last character, so a formula that breaks off can be
// reported like any other problem.
struct Token {
    enum class Kind { End, Field, Text, Number, Date, Operator, Word, Open, Close };
    Kind kind = Kind::End;
    QString text;     // Field: column; Text: unquoted; Number: as written; Operator, Word: as written
    QString table;    // Field
    QDate date;       // Date
    qsizetype at = 0; // 1-based character position, for the message
};

bool isAsciiDigit(QChar character)
{
    // Narrower than QChar::isDigit(), which also takes the digits of other scripts.
    return character >= u'0' && character <= u'9';
}

bool isNameCharacter(QChar character)
{
    // The test against 0x80 limits isLetterOrNumber() to ASCII, so an accented letter ends a name.
    return character == u'_' || (character.unicode() < 0x80 && character.isLetterOrNumber());
}

// Cuts the formula into tokens; the first unreadable character ends it with
// a message.
class Tokenizer {
public:
    explicit Tokenizer(const QString& formula) : m_text(formula) {}

    bool run(QList<Token>& tokens, QString& problem);

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    QChar current() const { return m_text[m_at]; }
    QString name();
    bool field(Token& token);
    bool text(Token& token);
    bool date(Token& token);
    bool dateCall(Token& token);
    // The length of the number (sign, digits, "." and digits) that stands
    // here; 0 when none does.
    qsizetype numberLength() const;
    // Returns false so that a reading method can store its problem and fail in one statement. The
    // position is not part of the text; run() puts it in front.
    bool refuse(const QString& problem)
    {
        m_problem = problem;
        return false;
    }

    // A reference, so the formula must outlive the Tokenizer.
    const QString& m_text;
    qsizetype m_at = 0;
    QString m_problem;
};

QString Tokenizer::name()
{
    // May come back empty, which callers must test. A name may begin with a digit.
    const qsizetype start = m_at;
    while (!atEnd() && isNameCharacter(current()))
        ++m_at;
    return m_text.mid(start, m_at - start);
}

bool Tokenizer::field(Token& token)
{
    // Starts on the "{" and takes no blanks up to the "}": {orders.id} gives the table "orders"
    // and the column "id", while { orders.id } is refused because the name after the brace is
    // empty.
    ++m_at;
    token.table = name();
    if (token.table.isEmpty() || atEnd() || current() != u'.')
        return refuse(QStringLiteral("a field is written {table.column}"));
    ++m_at;
    token.text = name();
    if (token.text.isEmpty() || atEnd() || current() != u'}')
        return refuse(QStringLiteral("a field is written {table.column}"));
    ++m_at;
    token.kind = Token::Kind::Field;
    return true;
}

bool Tokenizer::text(Token& token)
{
    // Reading starts on the opening quote, and m_at moves only once the closing one has been
    // found.
    const QuotedText::ReadText read = QuotedText::readText(m_text, m_at);
    if (!read.closed)
        return refuse(QStringLiteral("the text has no closing quote"));
    m_at = read.end;
    token.kind = Token::Kind::Text;
    token.text = read.text;
    return true;
}

bool Tokenizer::date(Token& token)
{
    const QuotedText::ReadDate read = QuotedText::readDate(m_text, m_at);
    if (!read.closed)
        return refuse(QStringLiteral("the date has no closing #"));
    // A closed date can still name no real day; the message then quotes what was written between
    // the marks.
    if (!read.date)
        return refuse(QStringLiteral("#%1# is not a month/day/year date").arg(read.written));
    m_at = read.end;
    token.kind = Token::Kind::Date;
    token.date = *read.date;
    return true;
}

// Date(year, month, day), the word already read.
bool Tokenizer::dateCall(Token& token)
{
    // Reads ahead on its own position, leaving m_at after the word until the whole call has proved
    // good.
    qsizetype at = m_at;
    const auto skipBlanks = [&] {
        while (at < m_text.size() && m_text[at].isSpace())
            ++at;
    };
    const auto mark = [&](QChar wanted) {
        skipBlanks();
        if (at >= m_text.size() || m_text[at] != wanted)
            return false;
        ++at;
        return true;
    };
    // Takes at most the given number of digits and leaves the rest to the mark that follows: in
    // Date(2003, 123, 1) the month reads "12", then the comma is wanted where "3" stands, and the
    // call is refused.
    const auto digits = [&](qsizetype most, QString& read) {
        skipBlanks();
        const qsizetype start = at;
        while (at < m_text.size() && at - start < most && isAsciiDigit(m_text[at]))
            ++at;
        read = m_text.mid(start, at - start);
        return !read.isEmpty();
    };
    QString year;
    QString month;
    QString day;
    // The order matters: each step moves the shared position on, and || stops at the first that
    // fails.
    if (!mark(u'(') || !digits(4, year) || !mark(u',') || !digits(2, month) || !mark(u',') || !digits(2, day)
        || !mark(u')'))
        return refuse(QStringLiteral("a date is written Date(year, month, day)"));
    // February 30 is refused here. The year is taken as written, without a century added: Date(99,
    // 1, 1) lies in the year 99.
    const QDate read(year.toInt(), month.toInt(), day.toInt());
    if (!read.isValid() || read.year() < 1)
        return refuse(QStringLiteral("Date(%1, %2, %3) does not exist").arg(year, month, day));
    m_at = at;
    token.kind = Token::Kind::Date;
    token.date = read;
    return true;
}

qsizetype Tokenizer::numberLength() const
{
    qsizetype at = m_at;
    if (at < m_text.size() && (m_text[at] == u'+' || m_text[at] == u'-'))
        ++at;
    const qsizetype digits = at;
    while (at < m_text.size() && isAsciiDigit(m_text[at]))
        ++at;
    // A sign alone is no number.
    if (at == digits)
        return 0;
    // The point belongs to the number only when a digit follows: "150.25" has length 6, but "12."
    // has length 2 and its point is then refused as a token of its own.
    if (at + 1 < m_text.size() && m_text[at] == u'.' && isAsciiDigit(m_text[at + 1])) {
        ++at;
        while (at < m_text.size() && isAsciiDigit(m_text[at]))
            ++at;
    }
    return at - m_at;
}

bool Tokenizer::run(QList<Token>& tokens, QString& problem)
{
    bool going = true;
    while (going) {
        while (!atEnd() && current().isSpace())
            ++m_at;
        Token token;
        // Set before anything is read, so a message names where the faulty token begins: a text
        // without a closing quote is reported at its opening quote.
        token.at = m_at + 1;
        if (atEnd()) {
            tokens << token;
            break;
        }
        const QChar character = current();
        // Tested before names because digits are name characters as well: "12ab" becomes the
        // number 12 and the word "ab".
        const qsizetype number = numberLength();
        if (character == u'{') {
            going = field(token);
        } else if (character == QuotedText::TextQuote) {
            going = text(token);
        } else if (character == QuotedText::DateDelimiter) {
            going = date(token);
        } else if (number > 0) {
            token.kind = Token::Kind::Number;
            token.text = m_text.mid(m_at, number);
            m_at += number;
        } else if (character == u'(' || character == u')') {
            token.kind = character == u'(' ? Token::Kind::Open : Token::Kind::Close;
            ++m_at;
        } else if (QStringView(u"=<>").contains(character)) {
            // Two characters are tried first, or "<=" would fall apart into "<" and "=". At the
            // end of the formula mid() returns just the one that is left.
            const QString two = m_text.mid(m_at, 2);
            const bool pair = two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=");
            token.kind = Token::Kind::Operator;
            token.text = pair ? two : QString(character);
            m_at += token.text.size();
        } else if (isNameCharacter(character)) {
            token.text = name();
            token.kind = Token::Kind::Word;
            // Outside braces this word can only begin a Date(...) call, so without its parenthesis
            // it is refused. A column named date is not affected, since field() reads it within
            // the braces.
            if (token.text.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
                going = dateCall(token);
        } else {
            going = refuse(QStringLiteral("\"%1\" has no meaning here").arg(character));
        }
        if (going)
            tokens << token;
        else
            problem = QStringLiteral("at character %1, %2").arg(token.at).arg(m_problem);
    }
    return going;
}

std::optional<SelectionNode::Operator> operatorOf(const QString& text)
{
    // Covers each spelling run() can produce as an Operator token.
    static const std::pair<const char*, SelectionNode::Operator> operators[] = {
        {"=", SelectionNode::Operator::Equal},        {"<>", SelectionNode::Operator::NotEqual},
        {"<", SelectionNode::Operator::Less},         {">", SelectionNode::Operator::Greater},
        {"<=", SelectionNode::Operator::LessOrEqual}, {">=", SelectionNode::Operator::GreaterOrEqual},
    };
    for (const auto& [written, op] : operators) {
        if (text == QLatin1String(written))
            return op;
    }
    return std::nullopt;
}

// Recursive descent over the tokens, one function per line of the grammar.
class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::optional<SelectionNode> formula();
    const QString& problem() const { return m_problem; }

private:
    // Stays within the list because m_at is moved only past tokens already recognised as something
    // other than End.
    const Token& current() const { return m_tokens[m_at]; }
    bool isWord(const char* word) const
    {
        // The kind is compared too, so the quoted text 'and' is not taken for the keyword.
        return current().kind == Token::Kind::Word && current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    std::optional<SelectionNode> orPart();
    std::optional<SelectionNode> andPart();
    std::optional<SelectionNode> notPart();
    std::optional<SelectionNode> chain(SelectionNode::Type type, const char* word,
                                       std::optional<SelectionNode> (Parser::*part)());
    std::optional<SelectionNode> comparison();
    std::optional<SelectionNode> refuse(const QString& problem);
    QString describeCurrent() const;

    QList<Token> m_tokens;
    qsizetype m_at = 0;
    int m_depth = 0;  // "not"s and parentheses open
    QString m_problem;
};

QString Parser::describeCurrent() const
{
    // Each phrase is made to stand before "where ... belongs" in refuse(), as in "the formula ends
    // where a closing parenthesis belongs".
    const Token& token = current();
    switch (token.kind) {
    case Token::Kind::End:
        return QStringLiteral("the formula ends");
    case Token::Kind::Field:
        return QStringLiteral("the field {%1.%2} stands").arg(token.table, token.text);
    case Token::Kind::Text:
        return QStringLiteral("a text stands");
    case Token::Kind::Date:
        return QStringLiteral("a date stands");
    case Token::Kind::Open:
    case Token::Kind::Close:
        return QStringLiteral("a parenthesis stands");
    case Token::Kind::Number:
    case Token::Kind::Operator:
    case Token::Kind::Word:
        break;
    }
    return QStringLiteral("\"%1\" stands").arg(token.text);
}

std::optional<SelectionNode> Parser::refuse(const QString& expected)
{
    // The first problem recorded is kept. The empty result is passed up through each caller until
    // it ends the parse.
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("at character %1, %2 where %3 belongs").arg(current().at).arg(describeCurrent(), expected);
    return std::nullopt;
}

std::optional<SelectionNode> Parser::formula()
{
    std::optional<SelectionNode> node = orPart();
    // A selection may be complete while tokens are left, as in {a.b} = 1 {a.c} = 2, where the
    // second field is reported.
    if (node && current().kind != Token::Kind::End)
        return refuse(QStringLiteral("\"and\", \"or\" or the end"));
    return node;
}

std::optional<SelectionNode> Parser::orPart()
{
    // "or" joins whole "and" chains, so "and" binds tighter: A or B and C is read as A or (B and
    // C).
    return chain(SelectionNode::Type::Or, "or", &Parser::andPart);
}

std::optional<SelectionNode> Parser::andPart()
{
    return chain(SelectionNode::Type::And, "and", &Parser::notPart);
}

// Parts joined by one word, read in a loop into one node; a group in
// parentheses joined by the same word joins the chain.
std::optional<SelectionNode> Parser::chain(SelectionNode::Type type, const char* word,
                                           std::optional<SelectionNode> (Parser::*part)())
{
    std::optional<SelectionNode> first = (this->*part)();
    // Without the joining word the part is returned bare, so And and Or nodes have at least two
    // children.
    if (!first || !isWord(word))
        return first;
    SelectionNode joined;
    joined.type = type;
    // Takes over the children of a node of the same type: (A and B) and C becomes one And with
    // three children. One level is enough, because the inner node went through this same step when
    // it was built.
    const auto add = [&joined, type](SelectionNode&& node) {
        if (node.type != type) {
            joined.children.push_back(std::move(node));
            return;
        }
        for (SelectionNode& child : node.children)
            joined.children.push_back(std::move(child));
    };
    add(std::move(*first));
    while (isWord(word)) {
        ++m_at;
        std::optional<SelectionNode> next = (this->*part)();
        if (!next)
            return std::nullopt;
        add(std::move(*next));
    }
    return joined;
}

std::optional<SelectionNode> Parser::notPart()
{
    const bool negated = isWord("not");
    if (!negated && current().kind != Token::Kind::Open)
        return comparison();
    // Tested before another level is opened: with MaxDepth at 20, twenty may be open and the
    // twenty-first is refused. This also bounds the recursion. The message is set directly because
    // it does not fit the "where ... belongs" wording of refuse().
    if (m_depth == SelectionFormula::MaxDepth) {
        m_problem = QStringLiteral("at character %1, more than %2 parentheses and \"not\" are open at once")
                        .arg(current().at)
                        .arg(SelectionFormula::MaxDepth);
        return std::nullopt;
    }
    ++m_depth;
    ++m_at;
    // "not" takes only the next part, while a parenthesis takes a whole formula: not A and B is
    // read as (not A) and B.
    std::optional<SelectionNode> inner = negated ? notPart() : orPart();
    if (inner && !negated) {
        if (current().kind != Token::Kind::Close)
            return refuse(QStringLiteral("a closing parenthesis"));
        ++m_at;
    }
    // Skipped when a closing parenthesis is missing, which does no harm as the parse ends there.
    --m_depth;
    // Parentheses leave no node of their own; the grouping is in the shape of the tree.
    if (!inner || !negated)
        return inner;
    SelectionNode node;
    node.type = SelectionNode::Type::Not;
    node.children.push_back(std::move(*inner));
    return node;
}

std::optional<SelectionNode> Parser::comparison()
{
    if (current().kind != Token::Kind::Field)
        return refuse(QStringLiteral("a field such as {table.column}"));
    SelectionNode node;
    node.table = current().table;
    node.column = current().text;
    ++m_at;
    // Looked for before the operators because the Tokenizer delivers "like" as a Word. Only a
    // quoted text may follow it, not a number or a date.
    if (isWord("like")) {
        ++m_at;
        if (current().kind != Token::Kind::Text)
            return refuse(QStringLiteral("a text in single quotes"));
        node.type = SelectionNode::Type::Like;
        node.text = current().text;
        ++m_at;
        return node;
    }
    const std::optional<SelectionNode::Operator> op =
        current().kind == Token::Kind::Operator ? operatorOf(current().text) : std::nullopt;
    if (!op)
        return refuse(QStringLiteral("a comparison (=, <>, <, >, <=, >= or like)"));
    node.op = *op;
    ++m_at;
    switch (current().kind) {
    case Token::Kind::Text:
        node.literalKind = SelectionNode::LiteralKind::Text;
        node.text = current().text;
        break;
    case Token::Kind::Number:
        node.literalKind = SelectionNode::LiteralKind::Number;
        // The plus sign is dropped, so "+12" is kept as "12"; the exact comparison in
        // SelectionMatch accepts a minus sign only.
        node.text = current().text.startsWith(u'+') ? current().text.mid(1) : current().text;
        break;
    case Token::Kind::Date:
        node.literalKind = SelectionNode::LiteralKind::Date;
        node.date = current().date;
        break;
    default:
        return refuse(QStringLiteral("a value (a text, a number or a date)"));
    }
    ++m_at;
    return node;
}

DataError refused(const QString& problem)
{
    return DataError{ReportError::FormulaRefused, QStringLiteral("The selection formula cannot be read: %1.").arg(problem)};
}

QString operatorText(SelectionNode::Operator op)
{
    // Indexed by the enum's value, so the texts must stand in the order in which Operator declares
    // its members.
    static const char* const texts[] = {"=", "<>", "<", ">", "<=", ">="};
    return QLatin1String(texts[int(op)]);
}

}  // namespace

Result<std::optional<SelectionNode>> SelectionFormula::parse(const QString& formula)
{
    QList<Token> tokens;
    QString problem;
    if (!Tokenizer(formula).run(tokens, problem))
        return refused(problem);
    // The End token alone means the formula was empty or blank, and the result is a success
    // without a selection. It has to be told apart here, since the Parser would refuse it for
    // lacking a field.
    if (tokens.size() == 1)
        return std::optional<SelectionNode>();
    Parser parser(std::move(tokens));
    std::optional<SelectionNode> node = parser.formula();
    if (!node)
        return refused(parser.problem());
    return node;
}

QString SelectionFormula::text(const SelectionNode& node)
{
    const QString field = QStringLiteral("{%1.%2}").arg(node.table, node.column);
    switch (node.type) {
    case SelectionNode::Type::Compare: {
        QString value;
        if (node.literalKind == SelectionNode::LiteralKind::Text)
            value = QuotedText::textLiteral(node.text);
        else if (node.literalKind == SelectionNode::LiteralKind::Date)
            value = QuotedText::dateLiteral(node.date);
        else
            value = node.text;
        return field + u' ' + operatorText(node.op) + u' ' + value;
    }
    case SelectionNode::Type::Like:
        return field + QStringLiteral(" like ") + QuotedText::textLiteral(node.text);
    case SelectionNode::Type::Not:
        // Needs no parentheses of its own: a joined child brings them, as in not ({a.b} = 1 or
        // {a.c} = 2).
        return QStringLiteral("not ") + text(node.children.at(0));
    case SelectionNode::Type::And:
    case SelectionNode::Type::Or:
        break;
    }
    const QLatin1String joiner(node.type == SelectionNode::Type::And ? " and " : " or ");
    QStringList children;
    for (const SelectionNode& child : node.children)
        children << text(child);
    // Each joined group is enclosed, the outermost too, so the text reads back with the same
    // grouping whatever stands around it.
    return u'(' + children.join(joiner) + u')';
}
