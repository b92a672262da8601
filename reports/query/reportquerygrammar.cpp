/*
 * Turns a report query into one SQL select with its bound values. translate() has the text cut
 * into tokens, then Parser::query() walks them by recursive descent, adding each piece of SQL to
 * m_sql and each text or date to m_binds. Since the select list comes before the table, column
 * names and qualifiers are only noted on the way: query() checks the qualifiers at its end, and
 * resolveColumns() then corrects the column names in m_sql in place. statement() is therefore to
 * be called last, after both have succeeded. The first refusal ends the parse and leaves its
 * message in m_problem.
 */
#include "reportquerygrammar.h"

#include "dialect.h"
#include "errornumbers.h"
#include "reportquerytokens.h"
#include "schema.h"
#include "valueconversion.h"

#include <QSet>

namespace {

// Refused in table() in any letter case, with the same message as a table the schema lacks, and
// left out of the list of tables that message gives.
constexpr QLatin1StringView UnreportedTable("security");

// Both counts are inclusive; call() refuses a number of values outside them.
struct Function {
    const char* name;
    int leastArguments;
    int mostArguments;
};

// The names must be in lower case: call() lowers the query's word before it compares, and writes
// the name from here into the statement.
constexpr Function Functions[] = {
    {"lower", 1, 1}, {"upper", 1, 1}, {"abs", 1, 1}, {"round", 1, 2}, {"coalesce", 2, 64},
};

// Words that are never a bare name: the grammar's own, and those of the
// statements and clauses it leaves out, so that they are refused as what
// they are.
const QSet<QString>& reservedWords()
{
    // Lower case only, since callers look up the lowered word. A name in double quotes is a token
    // of another kind and never reaches this set, so a column called "order" can still be named by
    // quoting it.
    static const QSet<QString> words{
        "select", "from",   "where",     "order",   "by",      "and",    "or",     "not",     "between", "like",
        "is",     "null",   "in",        "as",      "asc",     "desc",   "union",  "intersect", "except", "join",
        "inner",  "outer",  "left",      "right",   "cross",   "natural", "full",  "on",      "using",   "with",
        "recursive", "group", "having",  "limit",   "offset",  "distinct", "all",  "exists",  "case",    "when",
        "then",   "else",   "end",       "cast",    "values",  "collate", "escape", "glob",   "regexp",  "match",
        "window", "over",   "filter",    "returning", "into",  "insert", "update", "delete",  "drop",    "create",
        "alter",  "pragma", "attach",    "detach",  "table",   "indexed", "default"};
    return words;
}

// Only the letters A to Z change: an engine folds no others in a bare name.
QString asciiLower(const QString& text)
{
    // "Unit_Price" becomes "unit_price", while a letter such as "É" stays as it is;
    // QString::toLower() would change that one too.
    QString lower = text;
    for (QChar& character : lower) {
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    }
    return lower;
}

using Token = ReportQueryToken;

// Wraps a bare problem such as "it is empty" into the full sentence; resolveColumns() passes a
// number of its own for unknown columns.
DataError refusedQuery(const QString& problem, qint64 number = ReportQueryError::QueryRefused)
{
    return DataError{number, QStringLiteral("The report query cannot be used: %1.").arg(problem)};
}

// Recursive descent over the tokens, writing the engine's statement as it
// goes: each accepted token becomes its own fixed spelling, a quoted name or
// a parameter, never the text as written.
class Parser {
public:
    // The last token has to be End, because the parser finds the end of the query by that token
    // and not by a count.
    Parser(QList<Token> tokens, const Dialect& dialect) : m_tokens(std::move(tokens)), m_dialect(dialect) {}

    bool query();
    // Each column the query names, as the table spells it; false when the
    // table lacks one, or the table's columns cannot be learned.
    Outcome resolveColumns(const ReportQueryGrammar::ColumnLookup& lookup);
    const QString& problem() const { return m_problem; }
    BoundStatement statement() const;

private:
    // Needs no bounds check as long as no rule steps over End: a token is passed only after its
    // kind or text has been tested.
    const Token& current() const { return m_tokens[m_at]; }
    // Stays on the last token when there is no next one, so looking ahead from End gives End
    // again.
    const Token& following() const { return m_tokens[std::min(m_at + 1, m_tokens.size() - 1)]; }
    bool isWord(const char* word) const
    {
        // Tests the kind as well as the text, so that a quoted "from" is not taken for the
        // keyword.
        return current().kind == Token::Kind::Word && current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const
    {
        return current().kind == Token::Kind::Symbol && current().text == QLatin1String(symbol);
    }
    // Writes a fixed word or operator and steps over the token it stands for.
    void take(const QString& written)
    {
        m_sql << written;
        ++m_at;
    }
    bool isName() const;
    QString describeCurrent() const;
    bool expected(const QString& what);
    bool refuse(const QString& problem);
    bool refuseReserved();
    bool deeper();

    bool columns();
    bool table();
    bool orderBy();
    bool orPart();
    bool andPart();
    bool notPart();
    bool predicate();
    bool valueList();
    bool operand();
    bool signedPart();
    bool primary();
    bool nameOrCall();
    bool call(const QString& name);
    bool columnName();

    QList<Token> m_tokens;
    const Dialect& m_dialect;
    qsizetype m_at = 0;
    // Raised by deeper() and lowered when the construct closes. Some refusals leave it raised,
    // which does no harm because the parse ends there.
    int m_depth = 0;
    // The statement in pieces, joined by spaces at the end. Pieces may be replaced but not
    // inserted or removed in the middle, because ColumnUse::sqlAt is an index into this list.
    QStringList m_sql;
    // In the order of the parameter markers in m_sql; the two must grow together.
    QVariantList m_binds;
    QString m_table;
    std::vector<std::pair<QString, qsizetype>> m_qualifiers;  // a column's table as written, and where
    // A column as the query names it: where it stands in the statement and
    // in the query, and whether a name the select list gives may stand there.
    struct ColumnUse {
        // Index into m_sql, which resolveColumns() uses to overwrite the name.
        qsizetype sqlAt;
        QString name;  // as an engine reads it: a bare name in lower case
        QString written;
        qsizetype at;
        bool mayBeValueName;
    };
    std::vector<ColumnUse> m_columnUses;
    QStringList m_valueNames;  // the select list's "as" names, as sent
    bool m_inSelectList = false;
    QString m_problem;
};

// A quoted name always counts as a name; a bare word counts only when it is not reserved.
bool Parser::isName() const
{
    if (current().kind == Token::Kind::QuotedName)
        return true;
    return current().kind == Token::Kind::Word && !reservedWords().contains(current().text.toLower());
}

// Worded to fit in front of "where ... belongs" in expected(), for instance "the query ends where
// a value belongs".
QString Parser::describeCurrent() const
{
    switch (current().kind) {
    case Token::Kind::End:
        return QStringLiteral("the query ends");
    case Token::Kind::Text:
        return QStringLiteral("a text stands");
    case Token::Kind::Date:
        return QStringLiteral("a date stands");
    case Token::Kind::QuotedName:
        return QStringLiteral("the name \"%1\" stands").arg(current().text);
    case Token::Kind::Word:
    case Token::Kind::Number:
    case Token::Kind::Symbol:
        break;
    }
    return QStringLiteral("\"%1\" stands").arg(current().text);
}

bool Parser::refuse(const QString& problem)
{
    // The first problem is kept. The problem is filled in last, so a "%1" that comes from the
    // query's own text is not mistaken for a place to fill.
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("at character %1, %2").arg(current().at).arg(problem);
    return false;
}

// A reserved word is explained by refuseReserved() rather than reported as merely out of place:
// "from a join b" is told that a query reads one table.
bool Parser::expected(const QString& what)
{
    if (current().kind == Token::Kind::Word && reservedWords().contains(current().text.toLower()))
        return refuseReserved();
    return refuse(QStringLiteral("%1 where %2 belongs").arg(describeCurrent(), what));
}

// The words of what a report query may not do, each refused as what it is.
bool Parser::refuseReserved()
{
    // Reached only through expected(), with the reserved word as the current token. "select" gets
    // here when it stands in a value's place, as in "(select ...", hence the words about a
    // subquery.
    const QString word = current().text.toLower();
    if (word == QLatin1String("select"))
        return refuse(QStringLiteral("a subquery has no place in a report query"));
    if (word == QLatin1String("union") || word == QLatin1String("intersect") || word == QLatin1String("except"))
        return refuse(QStringLiteral("a report query is one select; \"%1\" has no place in it").arg(word));
    if (QStringList{"join", "inner", "outer", "left", "right", "cross", "natural", "full"}.contains(word))
        return refuse(QStringLiteral("a report query reads one table; \"%1\" has no place in it").arg(word));
    return refuse(QStringLiteral("\"%1\" has no place in a report query").arg(current().text));
}

// Every rule that calls itself again, directly or through orPart(), passes here first, which
// bounds the recursion and so the stack a query can use. With MaxDepth at 16 the seventeenth open
// level is refused.
bool Parser::deeper()
{
    if (m_depth == ReportQueryGrammar::MaxDepth)
        return refuse(QStringLiteral("more than %1 parentheses, signs and \"not\" are open at once")
                          .arg(ReportQueryGrammar::MaxDepth));
    ++m_depth;
    return true;
}

// Reads the clauses in their fixed order. A clause out of its place is left standing and then
// refused as something other than the end.
bool Parser::query()
{
    if (!isWord("select"))
        return refuse(QStringLiteral("it is not a select statement"));
    take(QStringLiteral("SELECT"));
    if (!columns())
        return false;
    if (!isWord("from"))
        return expected(QStringLiteral("\"from\" and the table"));
    take(QStringLiteral("FROM"));
    if (!table())
        return false;
    if (isWord("where")) {
        take(QStringLiteral("WHERE"));
        if (!orPart())
            return false;
    }
    if (isWord("order") && !orderBy())
        return false;
    if (current().kind != Token::Kind::End)
        return expected(QStringLiteral("\"where\", \"order by\" or the end"));
    // Qualifiers could not be checked where they stood, since "select a.x from b" names the table
    // only later. The problem is set directly because refuse() would give the place of the current
    // token, which is now the end.
    for (const auto& [qualifier, position] : m_qualifiers) {
        if (qualifier.compare(m_table, Qt::CaseInsensitive) != 0) {
            m_problem = QStringLiteral("at character %1, %2 is not the query's table %3").arg(position).arg(qualifier, m_table);
            return false;
        }
    }
    return true;
}

bool Parser::columns()
{
    // The star stands alone: it notes no column, so resolveColumns() may have nothing to look up.
    if (isSymbol("*")) {
        take(QStringLiteral("*"));
        if (isSymbol(","))
            return refuse(QStringLiteral("\"*\" stands for every column, and no other may follow it"));
        return true;
    }
    // Neither engine lets a value of the select list name another.
    m_inSelectList = true;
    while (true) {
        if (!orPart())
            return false;
        // After "as" a name is required; without it the name is optional, so "price cost" and
        // "price as cost" both name the value.
        if (isWord("as")) {
            take(QStringLiteral("AS"));
            if (!isName())
                return expected(QStringLiteral("the column's name"));
        }
        // The name is kept exactly as it is sent, because resolveColumns() later writes this
        // spelling wherever "where" or "order by" refers to it.
        if (isName()) {
            const bool bare = current().kind == Token::Kind::Word;
            m_valueNames << (bare ? asciiLower(current().text) : current().text);
            take(m_dialect.quoted(m_valueNames.back()));
        }
        if (!isSymbol(","))
            break;
        take(QStringLiteral(","));
    }
    // Names read from here on may also refer to the select list's value names.
    m_inSelectList = false;
    return true;
}

bool Parser::table()
{
    if (!isName())
        return expected(QStringLiteral("a table"));
    // The schema's spelling, not the query's, goes into m_table and the statement, and so also
    // into the column lookup.
    const TableSpec* spec = Schema::table(current().text);
    if (!spec || UnreportedTable.compare(current().text, Qt::CaseInsensitive) == 0) {
        QStringList reported;
        for (const TableSpec& candidate : Schema::tables()) {
            if (UnreportedTable != QLatin1StringView(candidate.name))
                reported << QLatin1String(candidate.name);
        }
        return refuse(QStringLiteral("\"%1\" is not a table a report may read (%2)")
                          .arg(current().text, reported.join(QStringLiteral(", "))));
    }
    m_table = QLatin1String(spec->name);
    take(m_dialect.quoted(m_table));
    // Caught here so that the message gives the reason; query() would only say that a clause or
    // the end belongs there.
    if (isSymbol(","))
        return refuse(QStringLiteral("a report query reads one table; a second has no place in it"));
    return true;
}

// Each sort key is a full condition with an optional direction, so "order by a desc, b" sorts by
// two keys.
bool Parser::orderBy()
{
    take(QStringLiteral("ORDER"));
    if (!isWord("by"))
        return expected(QStringLiteral("\"by\""));
    take(QStringLiteral("BY"));
    while (true) {
        if (!orPart())
            return false;
        if (isWord("asc") || isWord("desc"))
            take(current().text.toUpper());
        if (!isSymbol(","))
            return true;
        take(QStringLiteral(","));
    }
}

// The entry for any value or condition: the select list, sort keys, function arguments, "in" lists
// and parentheses all start here. The order of the calls, or over and over not, only recognises
// the form; no parentheses are added, so the engine does the grouping.
bool Parser::orPart()
{
    if (!andPart())
        return false;
    while (isWord("or")) {
        take(QStringLiteral("OR"));
        if (!andPart())
            return false;
    }
    return true;
}

bool Parser::andPart()
{
    if (!notPart())
        return false;
    while (isWord("and")) {
        take(QStringLiteral("AND"));
        if (!notPart())
            return false;
    }
    return true;
}

bool Parser::notPart()
{
    if (!isWord("not"))
        return predicate();
    // Each "not" takes a level, so "not not x" has two open while x is read.
    if (!deeper())
        return false;
    take(QStringLiteral("NOT"));
    const bool read = notPart();
    --m_depth;
    return read;
}

// One operand, then at most one comparison. In "a < b < c" the second "<" is left unread and the
// calling rule refuses it.
bool Parser::predicate()
{
    if (!operand())
        return false;
    // Some signs have two spellings, and one is written for both: "==" goes out as "=" and "!=" as
    // "<>".
    static const std::pair<const char*, const char*> comparisons[] = {
        {"=", "="}, {"==", "="}, {"<>", "<>"}, {"!=", "<>"}, {"<", "<"}, {">", ">"}, {"<=", "<="}, {">=", ">="}};
    for (const auto& [written, sql] : comparisons) {
        if (isSymbol(written)) {
            take(QLatin1String(sql));
            return operand();
        }
    }
    if (isWord("is")) {
        take(QStringLiteral("IS"));
        if (isWord("not"))
            take(QStringLiteral("NOT"));
        if (!isWord("null"))
            return expected(QStringLiteral("null"));
        take(QStringLiteral("NULL"));
        return true;
    }
    // The word after "not" decides. In "a not b" nothing is taken, and the "not" is left for a
    // calling rule to refuse.
    if (isWord("not") && (following().kind == Token::Kind::Word)) {
        const QString next = following().text.toLower();
        if (next != QLatin1String("between") && next != QLatin1String("like") && next != QLatin1String("in"))
            return true;
        take(QStringLiteral("NOT"));
    }
    if (isWord("between")) {
        take(QStringLiteral("BETWEEN"));
        // The ends are operands and not conditions, so that the "and" between them is not read as
        // a logical one. In "x between 1 and 5 and y = 2" the first "and" is taken here and the
        // second by andPart().
        if (!operand())
            return false;
        if (!isWord("and"))
            return expected(QStringLiteral("\"and\" and the upper end"));
        take(QStringLiteral("AND"));
        return operand();
    }
    if (isWord("like")) {
        take(QStringLiteral("LIKE"));
        return operand();
    }
    if (isWord("in")) {
        take(QStringLiteral("IN"));
        return valueList();
    }
    return true;
}

// At least one value is needed: for "in ()" the first orPart() meets the closing parenthesis and
// refuses it. The whole list takes one level, however many values it holds.
bool Parser::valueList()
{
    if (!isSymbol("("))
        return expected(QStringLiteral("a list of values in parentheses"));
    if (!deeper())
        return false;
    take(QStringLiteral("("));
    while (true) {
        if (!orPart())
            return false;
        if (!isSymbol(","))
            break;
        take(QStringLiteral(","));
    }
    if (!isSymbol(")"))
        return expected(QStringLiteral("\",\" or a closing parenthesis"));
    take(QStringLiteral(")"));
    --m_depth;
    return true;
}

// Values joined by + - * / % and ||; the engine's own precedence holds, since
// the operators are written as they stand.
bool Parser::operand()
{
    if (!signedPart())
        return false;
    static const char* const operators[] = {"+", "-", "*", "/", "%", "||"};
    // A loop and not a recursion, so a long sum takes no levels of depth.
    while (std::any_of(std::begin(operators), std::end(operators), [this](const char* op) { return isSymbol(op); })) {
        take(current().text);
        if (!signedPart())
            return false;
    }
    return true;
}

// Signs may be repeated, as in "- - 5", each taking a level until the value is reached.
bool Parser::signedPart()
{
    if (!isSymbol("+") && !isSymbol("-"))
        return primary();
    if (!deeper())
        return false;
    take(current().text);
    const bool read = signedPart();
    --m_depth;
    return read;
}

// A single value: a number, text, date, null, column, function call or a condition in parentheses.
bool Parser::primary()
{
    switch (current().kind) {
    case Token::Kind::Number:
        take(current().text);
        return true;
    case Token::Kind::Text:
        // The value is added together with its marker, which keeps the nth value beside the nth
        // parameter.
        m_binds << ValueConversion::toParameter(FieldValue::text(current().text));
        take(m_dialect.parameter(ColumnKind::Text));
        return true;
    case Token::Kind::Date:
        m_binds << ValueConversion::toParameter(FieldValue::date(current().date));
        take(m_dialect.parameter(ColumnKind::Date));
        return true;
    case Token::Kind::Word:
    case Token::Kind::QuotedName:
        // Tested before nameOrCall(), which would refuse null as a reserved word.
        if (isWord("null")) {
            take(QStringLiteral("NULL"));
            return true;
        }
        return nameOrCall();
    case Token::Kind::Symbol:
    case Token::Kind::End:
        break;
    }
    // Only symbols and the end get this far, and an opening parenthesis is the one of them that
    // can begin a value.
    if (!isSymbol("("))
        return expected(QStringLiteral("a value"));
    if (!deeper())
        return false;
    take(QStringLiteral("("));
    if (!orPart())
        return false;
    if (!isSymbol(")"))
        return expected(QStringLiteral("a closing parenthesis"));
    take(QStringLiteral(")"));
    --m_depth;
    return true;
}

bool Parser::nameOrCall()
{
    if (!isName())
        return expected(QStringLiteral("a value"));
    // Only a bare word can be a function's name. A quoted one is read as a column, and the
    // parenthesis after it is then refused.
    if (current().kind == Token::Kind::Word && following().kind == Token::Kind::Symbol && following().text == u'(')
        return call(current().text);
    return columnName();
}

bool Parser::call(const QString& name)
{
    const QString lower = name.toLower();
    const auto function = std::find_if(std::begin(Functions), std::end(Functions),
                                       [&lower](const Function& f) { return lower == QLatin1String(f.name); });
    if (function == std::end(Functions))
        return refuse(QStringLiteral("the function %1 is not one a report query may call (%2)")
                          .arg(name, ReportQueryGrammar::functions().join(QStringLiteral(", "))));
    // Kept because the count is known only at the closing parenthesis, while the message should
    // point at the function's name.
    const qsizetype calledAt = current().at;
    take(QLatin1String(function->name));
    if (!deeper())
        return false;
    take(QStringLiteral("("));
    int arguments = 0;
    while (true) {
        // Read before the closing parenthesis is looked for, so "lower()" is refused for its
        // missing value and never reaches the count below.
        if (!orPart())
            return false;
        ++arguments;
        if (!isSymbol(","))
            break;
        take(QStringLiteral(","));
    }
    if (!isSymbol(")"))
        return expected(QStringLiteral("\",\" or a closing parenthesis"));
    // "round(a, b, c)" counts 3 against a most of 2 and gives "round takes 1 to 2 values, not 3".
    if (arguments < function->leastArguments || arguments > function->mostArguments) {
        m_problem = QStringLiteral("at character %1, %2 takes %3 to %4 values, not %5")
                        .arg(calledAt)
                        .arg(QLatin1String(function->name))
                        .arg(function->leastArguments)
                        .arg(function->mostArguments)
                        .arg(arguments);
        // Where both limits are the same the message names one number: "lower takes 1 value, not
        // 2".
        if (function->leastArguments == function->mostArguments)
            m_problem = QStringLiteral("at character %1, %2 takes %3 value, not %4")
                            .arg(calledAt)
                            .arg(QLatin1String(function->name))
                            .arg(function->leastArguments)
                            .arg(arguments);
        return false;
    }
    take(QStringLiteral(")"));
    --m_depth;
    return true;
}

// column, or table.column with the query's table.
bool Parser::columnName()
{
    // For "t.price" this is "t" and column becomes "price"; without a dot both are the same token.
    const Token first = current();
    ++m_at;
    Token column = first;
    if (isSymbol(".")) {
        ++m_at;
        if (!isName())
            return expected(QStringLiteral("a column"));
        // Only noted for query() to check. The qualifier is not written to the statement, which
        // reads a single table anyway.
        m_qualifiers.emplace_back(first.text, first.at);
        column = current();
        ++m_at;
    }
    const bool bare = column.kind == Token::Kind::Word;
    const QString name = bare ? asciiLower(column.text) : column.text;
    // Must come before the name is added to m_sql, since the size at this moment is the index the
    // name will get.
    m_columnUses.push_back(ColumnUse{m_sql.size(), name, column.text, column.at, !m_inSelectList});
    m_sql << m_dialect.quoted(name);
    return true;
}

// The engine is never left to decide what a name means: SQLite reads a
// quoted name that is no column as a text, which prints the name on every
// row and compares the name, not the column. A name that differs from a
// column's in letter case only names that column on either engine, as a
// selection's field does: it is written as the table spells it, so that
// PostgreSQL, where a quoted name's case counts, reads what SQLite reads.
Outcome Parser::resolveColumns(const ReportQueryGrammar::ColumnLookup& lookup)
{
    // A query such as "select * from t" names no column, so the lookup is not made at all.
    if (m_columnUses.empty())
        return {};
    const Result<QStringList> columns = lookup(m_table);
    if (!columns.ok())
        return columns.error();
    const auto alikeIn = [](const QStringList& names, const QString& name) {
        QStringList alike;
        for (const QString& candidate : names) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                alike << candidate;
        }
        return alike;
    };
    // The order of the tests sets what a name means: a column of exactly that name first, then a
    // value name where one may stand, then a column that differs in letter case only. An exact
    // match needs no change, because columnName() already wrote it that way.
    for (const ColumnUse& use : m_columnUses) {
        if (columns.value().contains(use.name))
            continue;
        if (use.mayBeValueName) {
            if (m_valueNames.contains(use.name))
                continue;
            // When several value names differ only in letter case, the first in the select list is
            // taken.
            if (const QStringList named = alikeIn(m_valueNames, use.name); !named.isEmpty()) {
                m_sql[use.sqlAt] = m_dialect.quoted(named.front());
                continue;
            }
        }
        // With a column "Price", the query's price finds this one name and the piece is rewritten
        // as "Price". With both "Price" and "PRICE" there are two, and the query is refused rather
        // than one being picked.
        const QStringList alike = alikeIn(columns.value(), use.name);
        if (alike.size() == 1) {
            m_sql[use.sqlAt] = m_dialect.quoted(alike.front());
            continue;
        }
        if (alike.isEmpty())
            return refusedQuery(
                QStringLiteral("at character %1, the table %2 has no column %3").arg(use.at).arg(m_table, use.written),
                ErrorNumber::UnknownColumn);
        return refusedQuery(QStringLiteral("at character %1, %2 may be the column %3 of the table %4; written in double "
                                           "quotes as the table spells it, it names one")
                                .arg(use.at)
                                .arg(use.written, alike.join(QStringLiteral(" or ")), m_table),
                            ErrorNumber::UnknownColumn);
    }
    return {};
}

BoundStatement Parser::statement() const
{
    // The spaces also keep signs apart: "- -5" goes out as "- - 5", where two touching minus signs
    // would begin an SQL comment.
    return BoundStatement{m_sql.join(u' '), m_binds, m_table};
}

}  // namespace

QStringList ReportQueryGrammar::functions()
{
    QStringList names;
    for (const Function& function : Functions)
        names << QLatin1String(function.name);
    return names;
}

Result<BoundStatement> ReportQueryGrammar::translate(const QString& query, const Dialect& dialect,
                                                    const ColumnLookup& columns)
{
    QList<Token> tokens;
    QString problem;
    if (!ReportQueryTokens::read(query, tokens, problem))
        return refusedQuery(problem);
    // The End token is always there, so one token means that the query held nothing else.
    if (tokens.size() == 1)
        return refusedQuery(QStringLiteral("it is empty"));
    Parser parser(std::move(tokens), dialect);
    if (!parser.query())
        return refusedQuery(parser.problem());
    // Only after query() has succeeded, since the lookup needs the table and the complete list of
    // value names.
    if (const Outcome resolved = parser.resolveColumns(columns); !resolved.ok())
        return resolved.error();
    return parser.statement();
}
