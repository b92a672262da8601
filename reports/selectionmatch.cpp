/*
 * Applies selection conditions to rows held in memory and decides which conditions are left for
 * that. split cuts a selection at its top-level "and"s and sets the parts with a like in them
 * aside for the program, the rest for the database. keep first checks that the columns of its
 * conditions exist, then drops each row for which some condition is not true. Evaluator uses
 * three-valued logic as SQL does, reducing a comparison to an order of -1, 0 or 1 and leaving
 * patterns to likeMatches.
 */
#include "selectionmatch.h"

#include "amount.h"
#include "casefolding.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// Unknown is the outcome for a null, or for a value whose kind cannot be compared with the
// literal. It must stay apart from False, because "not" turns False into True but leaves Unknown
// alone.
enum class Truth { False, True, Unknown };

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

// Looks at any depth, so a single like inside an "or" claims the whole "or".
bool holdsLike(const SelectionNode& node)
{
    if (node.type == SelectionNode::Type::Like)
        return true;
    return std::any_of(node.children.begin(), node.children.end(), holdsLike);
}

// Nested "and"s are flattened: a and (b and c) gives three parts, while an "or" or a "not" stays
// whole. The pointers lead into the node, which must outlive them.
void conjuncts(const SelectionNode& node, std::vector<const SelectionNode*>& parts)
{
    if (node.type == SelectionNode::Type::And) {
        for (const SelectionNode& child : node.children)
            conjuncts(child, parts);
    } else {
        parts.push_back(&node);
    }
}

// The unit after the character at `at`: a surrogate pair is one character.
qsizetype nextCharacter(const QString& text, qsizetype at)
{
    // A surrogate without its partner counts as one character.
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return at + 2;
    return at + 1;
}

// The character has a meaning for Literal alone. One outside the basic plane takes two Literal
// parts, one for each surrogate.
struct PatternPart {
    enum class Kind { AnyRun, AnyOne, Literal };
    Kind kind;
    QChar character;
};

std::vector<PatternPart> partsOf(const QString& pattern)
{
    std::vector<PatternPart> parts;
    for (qsizetype at = 0; at < pattern.size(); ++at) {
        const QChar character = pattern[at];
        const bool escaped = character == u'\\' && at + 1 < pattern.size()
                             && QStringView(u"*?\\").contains(pattern[at + 1]);
        // The increment takes the escaped character, and the loop's own step then passes it: a\*b*
        // gives the literals a, * and b, then a run.
        if (escaped)
            parts.push_back({PatternPart::Kind::Literal, pattern[++at]});
        else if (character == u'*')
            parts.push_back({PatternPart::Kind::AnyRun, {}});
        else if (character == u'?')
            parts.push_back({PatternPart::Kind::AnyOne, {}});
        else
            parts.push_back({PatternPart::Kind::Literal, character});
    }
    return parts;
}

// Compares case sensitively by code point. UTF-16 units would order differently: U+1F600 begins
// with the unit D83D and would come before U+FF01, though its code point is higher. A text that is
// the beginning of another comes first.
int codePointOrder(const QString& left, const QString& right)
{
    const QList<uint> a = left.toUcs4();
    const QList<uint> b = right.toUcs4();
    const auto [leftEnd, rightEnd] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (leftEnd == a.end())
        return rightEnd == b.end() ? 0 : -1;
    if (rightEnd == b.end())
        return 1;
    return *leftEnd < *rightEnd ? -1 : 1;
}

// A number literal with at most four decimals compares exactly as an amount.
std::optional<Amount> exactAmount(const QString& number)
{
    static const QRegularExpression fewDecimals(QStringLiteral("^-?\\d+(\\.\\d{1,4})?$"));
    if (!fewDecimals.match(number).hasMatch())
        return std::nullopt;
    const Result<Amount> amount = Amount::fromDecimalText(number);
    return amount.ok() ? std::optional<Amount>(amount.value()) : std::nullopt;
}

// Tries three ways in turn: amount against amount, amount against the literal's neighbours, and
// last as doubles. Text and dates have no order against a number, even where a text looks like
// one.
std::optional<int> numberOrder(const FieldValue& value, const QString& number)
{
    const std::optional<Amount> literal = exactAmount(number);
    std::optional<Amount> stored;
    double storedDouble = 0;
    switch (value.kind()) {
    case ColumnKind::Amount:
        stored = value.amountValue();
        storedDouble = stored->toDouble();
        break;
    case ColumnKind::Integer: {
        const Result<Amount> amount = Amount::fromDecimalText(QString::number(value.integerValue()));
        // An integer too large for an amount leaves stored empty and is compared as a double.
        if (amount.ok())
            stored = amount.value();
        storedDouble = double(value.integerValue());
        break;
    }
    case ColumnKind::Real:
        storedDouble = value.realValue();
        break;
    case ColumnKind::Text:
    case ColumnKind::Date:
        return std::nullopt;
    }
    if (literal && stored)
        return *stored < *literal ? -1 : (*stored == *literal ? 0 : 1);
    // Between two neighbouring amounts: every amount is at most the lower
    // or at least the upper one.
    if (const auto neighbours = ReportQuery::amountNeighbours(number); neighbours && stored)
        return *stored <= neighbours->first ? -1 : 1;
    const double wanted = number.toDouble();
    return storedDouble < wanted ? -1 : (storedDouble == wanted ? 0 : 1);
}

Truth compared(int order, SelectionNode::Operator op)
{
    switch (op) {
    case SelectionNode::Operator::Equal:
        return truthOf(order == 0);
    case SelectionNode::Operator::NotEqual:
        return truthOf(order != 0);
    case SelectionNode::Operator::Less:
        return truthOf(order < 0);
    case SelectionNode::Operator::Greater:
        return truthOf(order > 0);
    case SelectionNode::Operator::LessOrEqual:
        return truthOf(order <= 0);
    case SelectionNode::Operator::GreaterOrEqual:
        break;
    }
    return truthOf(order >= 0);
}

class Evaluator {
public:
    explicit Evaluator(const ReportRows& rows) : m_rows(rows) {}

    Outcome check(const SelectionNode& node) const;
    Truth truth(const SelectionNode& node, std::size_t row) const;

private:
    Truth comparison(const SelectionNode& node, const FieldValue& value) const;

    const ReportRows& m_rows;
};

// Has to pass before truth() is called on the same node, since truth() uses the column index
// without testing it.
Outcome Evaluator::check(const SelectionNode& node) const
{
    if (node.type == SelectionNode::Type::Compare || node.type == SelectionNode::Type::Like) {
        if (m_rows.columnIndex(node.column) < 0)
            return DataError{ErrorNumber::UnknownColumn,
                             QStringLiteral("The report's rows have no column %1.").arg(node.column)};
    }
    for (const SelectionNode& child : node.children) {
        if (const Outcome checked = check(child); !checked.ok())
            return checked;
    }
    return {};
}

Truth Evaluator::comparison(const SelectionNode& node, const FieldValue& value) const
{
    // Stays empty when the value's kind does not fit the literal's. The result is then Unknown for
    // every operator, so even "<>" does not keep the row.
    std::optional<int> order;
    switch (node.literalKind) {
    case SelectionNode::LiteralKind::Text:
        if (value.kind() == ColumnKind::Text)
            order = codePointOrder(value.textValue(), node.text);
        break;
    case SelectionNode::LiteralKind::Date:
        if (value.kind() == ColumnKind::Date)
            order = value.dateValue() < node.date ? -1 : (value.dateValue() == node.date ? 0 : 1);
        break;
    case SelectionNode::LiteralKind::Number:
        order = numberOrder(value, node.text);
        break;
    }
    return order ? compared(*order, node.op) : Truth::Unknown;
}

Truth Evaluator::truth(const SelectionNode& node, std::size_t row) const
{
    switch (node.type) {
    case SelectionNode::Type::Compare:
    case SelectionNode::Type::Like: {
        const FieldValue value = m_rows.value(row, m_rows.columnIndex(node.column));
        if (value.isNull())
            return Truth::Unknown;
        if (node.type == SelectionNode::Type::Compare)
            return comparison(node, value);
        // Works on the value's text, so numbers and dates can be matched by a pattern too.
        return truthOf(SelectionMatch::likeMatches(value.toTextOrEmpty(), node.text));
    }
    case SelectionNode::Type::Not: {
        const Truth inner = truth(node.children.at(0), row);
        return inner == Truth::Unknown ? inner : truthOf(inner == Truth::False);
    }
    case SelectionNode::Type::And:
    case SelectionNode::Type::Or:
        break;
    }
    // "and" is false as soon as one part is, "or" true as soon as one part
    // is; otherwise a part that is unknown makes the whole unknown.
    const Truth decisive = node.type == SelectionNode::Type::And ? Truth::False : Truth::True;
    // The start value is also the answer for a node without children. An unknown part does not end
    // the loop, because a later one may still decide: unknown or true is true, unknown or false is
    // unknown.
    Truth whole = node.type == SelectionNode::Type::And ? Truth::True : Truth::False;
    for (const SelectionNode& child : node.children) {
        const Truth part = truth(child, row);
        if (part == decisive)
            return part;
        if (part == Truth::Unknown)
            whole = Truth::Unknown;
    }
    return whole;
}
}  // namespace

// For a = 1 and (b like 'x*' or c = 2), the database gets a = 1 and the program gets the "or".
// Holding back a part of an "and" can only let more rows through, which keep() then removes.
SelectionMatch::Split SelectionMatch::split(const SelectionNode& selection)
{
    std::vector<const SelectionNode*> parts;
    conjuncts(selection, parts);
    Split split;
    SelectionNode database;
    database.type = SelectionNode::Type::And;
    for (const SelectionNode* part : parts) {
        if (holdsLike(*part))
            split.program.push_back(*part);
        else
            database.children.push_back(*part);
    }
    // A single part stands by itself without an "and" around it; with no parts, split.database is
    // not set.
    if (database.children.size() == 1)
        split.database = std::move(database.children.front());
    else if (!database.children.empty())
        split.database = std::move(database);
    return split;
}

Outcome SelectionMatch::keep(ReportRows& rows, const std::vector<SelectionNode>& conditions)
{
    const Evaluator evaluator(rows);
    // All conditions are checked before any row is dropped, so an error leaves the rows as they
    // were.
    for (const SelectionNode& condition : conditions) {
        if (const Outcome checked = evaluator.check(condition); !checked.ok())
            return checked;
    }
    // Unknown drops a row just as False does, like a where clause in SQL. Without conditions every
    // row stays. The evaluator reads these same rows while they are being filtered, so keepOnly
    // must not renumber a row before asking about it.
    rows.keepOnly([&](std::size_t row) {
        return std::all_of(conditions.begin(), conditions.end(),
                           [&](const SelectionNode& condition) { return evaluator.truth(condition, row) == Truth::True; });
    });
    return {};
}

// Greedy matching that, on a mismatch, lets the last "*" swallow one more
// character: linear for the usual "*text*" patterns, never exponential.
// Text and pattern are compared fully case folded, as the record set's
// filter compares them.
bool SelectionMatch::likeMatches(const QString& unfolded, const QString& pattern)
{
    // Folding comes before the pattern is taken apart, so all positions below are positions in
    // folded text.
    const std::vector<PatternPart> parts = partsOf(CaseFolding::folded(pattern));
    const QString text = CaseFolding::folded(unfolded);
    using Kind = PatternPart::Kind;
    std::size_t part = 0;
    qsizetype at = 0;
    // The last "*" met, and where in the text the parts after it were last tried. Earlier runs
    // need no second try, as the last one can take up whatever they would.
    std::optional<std::size_t> lastRun;
    qsizetype resumeAt = 0;
    while (at < text.size()) {
        if (part < parts.size() && parts[part].kind == Kind::AnyRun) {
            lastRun = part++;
            resumeAt = at;
        } else if (part < parts.size() && parts[part].kind == Kind::AnyOne) {
            ++part;
            at = nextCharacter(text, at);
        } else if (part < parts.size() && parts[part].character == text[at]) {
            ++part;
            ++at;
        } else if (lastRun) {
            // For "*ab" against "aab", the a matches at 0 but b fails at 1; the run then takes the
            // first a, and a and b match at 1 and 2. A pattern used up before the text also comes
            // here.
            part = *lastRun + 1;
            resumeAt = nextCharacter(text, resumeAt);
            at = resumeAt;
        } else {
            return false;
        }
    }
    // Runs left at the end match nothing; any other part left over means the text was too short.
    // An empty text thus matches "*" but not "?".
    while (part < parts.size() && parts[part].kind == Kind::AnyRun)
        ++part;
    return part == parts.size();
}

// The counterpart of partsOf: 5*3? becomes 5\*3\?, which reads back as four literals. The
// backslash needs escaping as well, or one standing before a * in the text would be lost.
QString SelectionMatch::literalPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size());
    for (const QChar character : text) {
        if (character == u'*' || character == u'?' || character == u'\\')
            pattern += u'\\';
        pattern += character;
    }
    return pattern;
}
