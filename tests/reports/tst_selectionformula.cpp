/*
 * Checks the reading of report selection formulas and the matching of "like" patterns, with no
 * window or database involved. Formulas go through the parser, and the tests look at the resulting
 * tree, at the text written back from it, or at the error number and description. Patterns go
 * straight to the matcher, and one test joins both halves by putting an escaped pattern into a
 * formula. Most tests take their input from a companion function with the suffix _data, which Qt
 * Test runs first and whose rows it then feeds to the test one by one. The tests share no state,
 * so they can run in any order.
 */
#include "errornumbers.h"
#include "quotedtext.h"
#include "selectionformula.h"
#include "selectionmatch.h"
#include "testdatabase.h"

#include <QTest>

class SelectionFormulaTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedFormulaReadsAs_data();
    void acceptedFormulaReadsAs();
    void refusedFormulaSaysWhy_data();
    void refusedFormulaSaysWhy();
    void emptyFormulaSelectsEveryRow_data();
    void emptyFormulaSelectsEveryRow();
    void textKeepsEveryCharacter();
    void chainIsOneNode_data();
    void chainIsOneNode();
    void formulaAtTheDepthLimitReads_data();
    void formulaAtTheDepthLimitReads();
    void deeperFormulaIsRefused_data();
    void deeperFormulaIsRefused();
    void longChainReads();
    void likePatternMatches_data();
    void likePatternMatches();
    void literalPatternMatchesItsTextOnly_data();
    void literalPatternMatchesItsTextOnly();
};

void SelectionFormulaTest::acceptedFormulaReadsAs_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("readAs");
    // The third text is the normal form written back from the tree: single blanks, keywords in
    // small letters, "+2" as 2, #1/5/2001# padded to #01/05/2001#, and Date(2001, 1, 31) turned
    // into #01/31/2001#. Each "and" or "or" group gets its own parentheses, which makes the
    // precedence visible: "1 or 2 and 3" comes back as "(1 or (2 and 3))".
    const struct {
        const char* name;
        const char* formula;
        const char* readAs;
    } cases[] = {
        {"receipt number", "{customer.receipt_no} =12", "{customer.receipt_no} = 12"},
        {"blanks around", "  {emp.emp_id}   =   7  ", "{emp.emp_id} = 7"},
        {"not equal", "{emp.emp_id} <> 7", "{emp.emp_id} <> 7"},
        {"less", "{emp.salary} < 900.5", "{emp.salary} < 900.5"},
        {"greater", "{emp.salary} > -3", "{emp.salary} > -3"},
        {"less or equal", "{emp.attendance}<=31", "{emp.attendance} <= 31"},
        {"greater or equal", "{emp.attendance}>=+2", "{emp.attendance} >= 2"},
        {"text with doubled quote", "{emp.emp_name} = 'O''Brien'", "{emp.emp_name} = 'O''Brien'"},
        {"empty text", "{emp.emp_name} = ''", "{emp.emp_name} = ''"},
        {"like with wildcards", "{emp.emp_name} like '*ali?'", "{emp.emp_name} like '*ali?'"},
        {"LIKE in capitals", "{emp.emp_name} LIKE '*a*'", "{emp.emp_name} like '*a*'"},
        {"date between # signs", "{monthly_expend.date} = #12/05/2001#", "{monthly_expend.date} = #12/05/2001#"},
        {"date written short", "{monthly_expend.date} = #1/5/2001#", "{monthly_expend.date} = #01/05/2001#"},
        {"date function", "{monthly_expend.date} >= Date(2001, 1, 31)", "{monthly_expend.date} >= #01/31/2001#"},
        {"and binds tighter than or", "{emp.emp_id} = 1 or {emp.emp_id} = 2 and {emp.attendance} = 3",
         "({emp.emp_id} = 1 or ({emp.emp_id} = 2 and {emp.attendance} = 3))"},
        {"parentheses", "({emp.emp_id} = 1 or {emp.emp_id} = 2) and {emp.attendance} = 3",
         "(({emp.emp_id} = 1 or {emp.emp_id} = 2) and {emp.attendance} = 3)"},
        {"not", "not {emp.emp_id} = 1", "not {emp.emp_id} = 1"},
        {"not of a group", "NOT ({emp.emp_id} = 1 Or {emp.emp_id} = 2)", "not ({emp.emp_id} = 1 or {emp.emp_id} = 2)"},
        {"non-ASCII text", "{emp.emp_name} = 'Zoë & <Ünal>'", "{emp.emp_name} = 'Zoë & <Ünal>'"},
    };
    // The table holds plain UTF-8 bytes, so the conversion is what turns the non-ASCII row into
    // proper characters.
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.formula) << QString::fromUtf8(row.readAs);
}

void SelectionFormulaTest::acceptedFormulaReadsAs()
{
    QFETCH(QString, formula);
    QFETCH(QString, readAs);
    const auto parsed = SelectionFormula::parse(formula);
    KELMORA_VERIFY_OK(parsed);
    // Success alone is not enough, as a blank formula also succeeds but yields no tree; the check
    // comes before the tree is dereferenced.
    QVERIFY(parsed.value().has_value());
    QCOMPARE(SelectionFormula::text(*parsed.value()), readAs);
}

void SelectionFormulaTest::refusedFormulaSaysWhy_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("reason");
    // Each reason is only a fragment of the description, enough to show which rule refused the
    // formula. Positions count from 1: "{customer.receipt_no} =" has 23 characters, so the missing
    // value is reported at character 24. A comma is accepted between the parts of Date(...), but
    // "1,000" is refused and not cut short to 1.
    const struct {
        const char* name;
        const char* formula;
        const char* reason;
    } cases[] = {
        {"nothing after =", "{customer.receipt_no} =", "at character 24, the formula ends where a value"},
        {"blanks after =", "{customer.receipt_no} =   ", "the formula ends where a value"},
        {"no operator", "{customer.receipt_no} 12", "\"12\" stands where a comparison"},
        {"field without table", "{receipt_no} = 1", "a field is written {table.column}"},
        {"field not closed", "{customer.receipt_no = 1", "a field is written {table.column}"},
        {"bare column name", "receipt_no = 1", "\"receipt_no\" stands where a field"},
        {"text not closed", "{emp.emp_name} = 'Ali", "the text has no closing quote"},
        {"like with a number", "{emp.emp_name} like 5", "where a text in single quotes"},
        {"date that does not exist", "{emp.date} = #02/30/2003#", "#02/30/2003# is not a month/day/year date"},
        {"date day first", "{emp.date} = #31/12/2003#", "is not a month/day/year date"},
        {"date function that does not exist", "{emp.date} = Date(2003, 2, 30)", "does not exist"},
        {"dangling and", "{emp.emp_id} = 1 and", "the formula ends where a field"},
        {"unclosed parenthesis", "({emp.emp_id} = 1", "where a closing parenthesis"},
        {"extra parenthesis", "{emp.emp_id} = 1)", "where \"and\", \"or\" or the end"},
        {"SQL after a value", "{emp.emp_id} = 1; drop table emp", "\";\" has no meaning here"},
        {"SQL comment", "{emp.emp_id} = 1 -- all", "\"-\" has no meaning here"},
        {"two values", "{emp.emp_id} = 1 2", "\"2\" stands where \"and\", \"or\" or the end"},
        {"double equals", "{emp.emp_id} == 1", "where a value"},
        {"field on the right", "1 = {emp.emp_id}", "where a field"},
        {"number with a comma", "{emp.salary} = 1,000", "\",\" has no meaning here"},
    };
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.formula) << QString::fromUtf8(row.reason);
}

void SelectionFormulaTest::refusedFormulaSaysWhy()
{
    QFETCH(QString, formula);
    QFETCH(QString, reason);
    const auto parsed = SelectionFormula::parse(formula);
    QVERIFY(!parsed.ok());
    // All refusals share one error number and one opening sentence; only the reason after it
    // differs.
    QCOMPARE(parsed.error().number, ReportError::FormulaRefused);
    QVERIFY2(parsed.error().description.startsWith(QLatin1String("The selection formula cannot be read: ")),
             qPrintable(parsed.error().description));
    QVERIFY2(parsed.error().description.contains(reason), qPrintable(parsed.error().description));
}

void SelectionFormulaTest::emptyFormulaSelectsEveryRow_data()
{
    QTest::addColumn<QString>("formula");
    // A null string here and blanks in the next row must be treated alike.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void SelectionFormulaTest::emptyFormulaSelectsEveryRow()
{
    QFETCH(QString, formula);
    const auto parsed = SelectionFormula::parse(formula);
    KELMORA_VERIFY_OK(parsed);
    // Success without a tree is how the parser says there is no condition, which keeps a blank
    // formula distinct from a refused one.
    QVERIFY(!parsed.value().has_value());
}

void SelectionFormulaTest::textKeepsEveryCharacter()
{
    // Hebrew and Arabic letters, quotes, markup characters: the text is the value.
    const QString name = QString::fromUtf8("שלום 'x' <b>&amp;</b> علي");
    // Only the copy gets its quotes doubled, as the formula syntax asks: 'x' becomes ''x''. The
    // untouched name is then what the parser has to give back.
    QString doubled = name;
    doubled.replace(u'\'', QLatin1String("''"));
    const auto parsed = SelectionFormula::parse(QStringLiteral("{emp.emp_name} = '") + doubled + u'\'');
    KELMORA_VERIFY_OK(parsed);
    // The node holds the plain value with single quotes. Doubling belongs to the written form
    // only, so code that takes the text from a node must not undo it again.
    QCOMPARE(parsed.value()->text, name);
    QCOMPARE(parsed.value()->literalKind, SelectionNode::LiteralKind::Text);
}

// A run of the same operator becomes one node with many children, not a chain of pairs.
// Parentheses around the same operator dissolve into it, so "(1 or 2) or 3" has three children. A
// different operator keeps its own node: "1 and 2 and 3 or 4" is an "or" with two children, the
// first being the whole "and".
void SelectionFormulaTest::chainIsOneNode_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("readAs");
    QTest::newRow("or of three") << "{emp.emp_id} = 1 or {emp.emp_id} = 2 or {emp.emp_id} = 3" << 3
                                 << "({emp.emp_id} = 1 or {emp.emp_id} = 2 or {emp.emp_id} = 3)";
    QTest::newRow("group joins the chain") << "({emp.emp_id} = 1 or {emp.emp_id} = 2) or {emp.emp_id} = 3" << 3
                                           << "({emp.emp_id} = 1 or {emp.emp_id} = 2 or {emp.emp_id} = 3)";
    QTest::newRow("and of three under or")
        << "{emp.emp_id} = 1 and {emp.emp_id} = 2 and {emp.emp_id} = 3 or {emp.emp_id} = 4" << 2
        << "(({emp.emp_id} = 1 and {emp.emp_id} = 2 and {emp.emp_id} = 3) or {emp.emp_id} = 4)";
    QTest::newRow("not stays apart") << "not {emp.emp_id} = 1 and not {emp.emp_id} = 2" << 2
                                     << "(not {emp.emp_id} = 1 and not {emp.emp_id} = 2)";
}

void SelectionFormulaTest::chainIsOneNode()
{
    QFETCH(QString, formula);
    QFETCH(int, children);
    QFETCH(QString, readAs);
    const auto parsed = SelectionFormula::parse(formula);
    KELMORA_VERIFY_OK(parsed);
    // The cast gives both sides the same type, which QCOMPARE insists on.
    QCOMPARE(int(parsed.value()->children.size()), children);
    // Comparing the text as well confirms the order and nesting of the children, which the count
    // alone would not show.
    QCOMPARE(SelectionFormula::text(*parsed.value()), readAs);
}

namespace {
// A depth of 2 gives "(({emp.emp_id} = 1))", with as many closing as opening parentheses, so depth
// is the only thing that can be refused.
QString nestedParentheses(int depth)
{
    return QString(depth, u'(') + QStringLiteral("{emp.emp_id} = 1") + QString(depth, u')');
}

// "not" needs no closing sign, so each level adds just the four characters "not ".
QString nestedNots(int depth)
{
    return QStringLiteral("not ").repeated(depth) + QStringLiteral("{emp.emp_id} = 1");
}

// "not" and "(... or" in turn, each one level deeper.
QString nestedMixed(int depth)
{
    QString opening;
    QString closing;
    // Even levels add "not", odd ones an open group. A depth of 3 gives "not ({emp.emp_id} = 2 or
    // not {emp.emp_id} = 1)".
    for (int level = 0; level < depth; ++level) {
        if (level % 2 == 0) {
            opening += QStringLiteral("not ");
        } else {
            opening += QStringLiteral("({emp.emp_id} = 2 or ");
            closing += u')';
        }
    }
    return opening + QStringLiteral("{emp.emp_id} = 1") + closing;
}
}  // namespace

void SelectionFormulaTest::formulaAtTheDepthLimitReads_data()
{
    // The limit itself is still allowed; the next level is what gets refused. The mixed row
    // reaches it with "not" and parentheses in equal numbers.
    QTest::addColumn<QString>("formula");
    QTest::newRow("parentheses") << nestedParentheses(SelectionFormula::MaxDepth);
    QTest::newRow("not") << nestedNots(SelectionFormula::MaxDepth);
    QTest::newRow("not and parentheses") << nestedMixed(SelectionFormula::MaxDepth);
}

void SelectionFormulaTest::formulaAtTheDepthLimitReads()
{
    QFETCH(QString, formula);
    const auto parsed = SelectionFormula::parse(formula);
    KELMORA_VERIFY_OK(parsed);
    QVERIFY(parsed.value().has_value());
}

void SelectionFormulaTest::deeperFormulaIsRefused_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("reason");
    // The number is written out here although the rows use MaxDepth, so changing that constant
    // means changing this text and the character positions below.
    const QString tooDeep = QStringLiteral("more than 20 parentheses and \"not\" are open at once");
    // Each parenthesis takes one character, so the 21st stands at character 21.
    QTest::newRow("one parenthesis more") << nestedParentheses(SelectionFormula::MaxDepth + 1)
                                          << QStringLiteral("at character 21, ") + tooDeep;
    // Twenty times "not " fills 80 characters, so the 21st begins at character 81.
    QTest::newRow("one not more") << nestedNots(SelectionFormula::MaxDepth + 1)
                                  << QStringLiteral("at character 81, ") + tooDeep;
    // 21 levels are 11 "not" and 10 parentheses. Neither kind passes 20 by itself, so this row
    // fails unless both are counted together.
    QTest::newRow("one level more of both") << nestedMixed(SelectionFormula::MaxDepth + 1) << tooDeep;
    // Far deeper input must get the same answer as one level too many. A parser that went down all
    // 5000 levels before complaining could run out of stack.
    QTest::newRow("thousands of parentheses") << nestedParentheses(5000) << tooDeep;
    QTest::newRow("thousands of not") << nestedNots(5000) << tooDeep;
    QTest::newRow("thousands of both") << nestedMixed(5000) << tooDeep;
}

void SelectionFormulaTest::deeperFormulaIsRefused()
{
    QFETCH(QString, formula);
    QFETCH(QString, reason);
    const auto parsed = SelectionFormula::parse(formula);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error().number, ReportError::FormulaRefused);
    QVERIFY2(parsed.error().description.contains(reason), qPrintable(parsed.error().description));
}

// The depth limit counts nesting, not length. Read as pairs, 8000 comparisons would form a tree
// thousands of levels deep; as one node they lie side by side and stay within the limit.
void SelectionFormulaTest::longChainReads()
{
    QStringList comparisons;
    for (int id = 1; id <= 8000; ++id)
        comparisons << QStringLiteral("{emp.emp_id} = %1").arg(id);
    const auto parsed = SelectionFormula::parse(comparisons.join(QLatin1String(" or ")));
    KELMORA_VERIFY_OK(parsed);
    QCOMPARE(parsed.value()->type, SelectionNode::Type::Or);
    QCOMPARE(int(parsed.value()->children.size()), 8000);
    // Numbers are kept in the node as text, and the last child being 8000 shows that the end of
    // the chain was neither lost nor moved.
    QCOMPARE(parsed.value()->children.back().text, QStringLiteral("8000"));
}

void SelectionFormulaTest::likePatternMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    // A star stands for any run of characters, even none, and a question mark for exactly one,
    // where a surrogate pair counts as one. A backslash takes the meaning from a following star,
    // question mark or backslash; before another character, as in "C:\dir", it is plain text. For
    // "*X?" on "aXbXc" the star must first try "a", fail because "Xc" is left over, and then
    // stretch to "aXb".
    const struct {
        const char* name;
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"contains", "Ali Raza", "*ali*", true},
        {"letter case beyond ASCII", "Öztürk Çelik", "*ÖZT*", true},
        {"Greek capitals", "ΣΟΦΙΑ", "σοφ*", true},
        {"one character", "Ali", "A?i", true},
        {"one character is not none", "Ai", "A?i", false},
        {"a surrogate pair is one character", "\U0001D11Ex", "?x", true},
        {"escaped question mark", "Who? Me", "*\\?*", true},
        {"escaped question mark is no wildcard", "Who Me", "*o\\? *", false},
        {"escaped star", "a*b", "a\\*b", true},
        {"escaped star is no wildcard", "axb", "a\\*b", false},
        {"escaped backslash", "C:\\dir", "C:\\\\dir", true},
        {"a lone backslash stands for itself", "C:\\dir", "C:\\dir", true},
        {"percent and underscore are plain", "50%_off", "50%_*", true},
        {"percent is no wildcard", "50 off", "50%*", false},
        {"star matches nothing too", "", "*", true},
        {"backtracking", "aXbXc", "*X?", true},
    };
    for (const auto& row : cases)
        QTest::newRow(row.name) << QString::fromUtf8(row.text) << QString::fromUtf8(row.pattern) << row.matches;
}

void SelectionFormulaTest::likePatternMatches()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    // QTEST fetches the expected value from the column of that name by itself, so there is no
    // QFETCH for it.
    QTEST(SelectionMatch::likeMatches(text, pattern), "matches");
}

// These texts contain the very characters that patterns treat as special, and some that they do
// not, such as the percent sign, which must come through unharmed.
void SelectionFormulaTest::literalPatternMatchesItsTextOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("wildcards") << QStringLiteral("*?*");
    QTest::newRow("backslashes") << QStringLiteral("\\\\*\\");
    QTest::newRow("quote and percent") << QStringLiteral("O'Neil 50%_");
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Öztürk?");
}

void SelectionFormulaTest::literalPatternMatchesItsTextOnly()
{
    QFETCH(QString, text);
    // Used unescaped, the text "*?*" would also match "*?*x", and the check with the added
    // character would fail.
    const QString pattern = SelectionMatch::literalPattern(text);
    QVERIFY(SelectionMatch::likeMatches(text, pattern));
    // Matching ignores letter case even for an escaped text, so "only its text" still includes
    // "ÖZTÜRK?" for "Öztürk?".
    QVERIFY(SelectionMatch::likeMatches(text.toUpper(), pattern));
    QVERIFY(!SelectionMatch::likeMatches(text + u'x', pattern));
    // Replaces the first character, which is not an x in any row, so a pattern that is too loose
    // at its start is caught as well.
    QVERIFY(!SelectionMatch::likeMatches(QStringLiteral("x") + text.mid(1), pattern));
    // And a formula holding it reads back the same pattern.
    const auto parsed = SelectionFormula::parse(QStringLiteral("{emp.emp_name} like ") + QuotedText::textLiteral(pattern));
    KELMORA_VERIFY_OK(parsed);
    QCOMPARE(parsed.value()->text, pattern);
}

KELMORA_TEST_MAIN_CORE(SelectionFormulaTest)
#include "tst_selectionformula.moc"
