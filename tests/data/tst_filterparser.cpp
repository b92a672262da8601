/*
 * Checks the parser that turns a filter text such as "emp_id = 5" into a column, an operator and a
 * typed value, together with the helpers that write such texts and the LIKE comparison. Tables of
 * accepted and refused filters pin down the grammar, and refused ones must carry the BadFilter
 * number and a telling word. The literal writers are tested in both directions: the exact text is
 * compared first, and then parsed again to get the starting value back. No database is used, and
 * the tests share no state.
 */
#include "filterparser.h"
#include "quotedtext.h"

#include "valuerules.h"

#include "testrun.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using Operator = FilterCondition::Operator;
using LiteralKind = FilterCondition::LiteralKind;

// QFETCH and addColumn carry values as QVariant, so both enums must be declared as metatypes,
// ahead of the first function that uses them as a column.
Q_DECLARE_METATYPE(FilterCondition::Operator)
Q_DECLARE_METATYPE(FilterCondition::LiteralKind)

// The record-set filter texts that the searches build, the ones refused,
// and the LIKE comparison applied to every row.
class FilterParserTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the functions by name: the one ending in _data fills a table, and its partner
    // runs once for each row.
    void readsEveryFilterForm_data();
    void readsEveryFilterForm();
    void refusesUnreadableFilters_data();
    void refusesUnreadableFilters();
    void likeMatches_data();
    void likeMatches();
    void textLiteralReadsBack_data();
    void textLiteralReadsBack();
    void dateLiteralReadsBack_data();
    void dateLiteralReadsBack();
    void nothingConditionIsNullComparison();
    void typedNumberGoesInAsItsCForm();
};

void FilterParserTest::readsEveryFilterForm_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Operator>("op");
    QTest::addColumn<LiteralKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    // A null date, expected wherever the value is not a date. In the same way the expected text is
    // empty for dates and for Null.
    const QDate noDate;
    // The stars stay in the parsed text; they get their meaning only when LikeMatches() compares a
    // value.
    QTest::newRow("like contains") << "cust_name like '*ali*'" << "cust_name" << Operator::Like << LiteralKind::Text
                                   << "*ali*" << noDate;
    QTest::newRow("doubled quote") << "cust_name = 'O''Brien'" << "cust_name" << Operator::Equal << LiteralKind::Text
                                   << "O'Brien" << noDate;
    // Of the four quotes the outer two delimit the text and the inner two stand for one quote.
    QTest::newRow("quote only") << "cust_name = ''''" << "cust_name" << Operator::Equal << LiteralKind::Text << "'"
                                << noDate;
    QTest::newRow("empty text") << "phone = ''" << "phone" << Operator::Equal << LiteralKind::Text << "" << noDate;
    // Between quotes an equal sign, like, Null and a hash are plain text, so the parser must not
    // search the whole filter for operators.
    QTest::newRow("keywords inside text") << "address = 'a = b like Null #1/1/2003#'" << "address" << Operator::Equal
                                          << LiteralKind::Text << "a = b like Null #1/1/2003#" << noDate;
    QTest::newRow("like quote and star") << "address like '*it''s*'" << "address" << Operator::Like
                                         << LiteralKind::Text << "*it's*" << noDate;
    QTest::newRow("whole number") << "receipt_no = 12" << "receipt_no" << Operator::Equal << LiteralKind::Number
                                  << "12" << noDate;
    QTest::newRow("negative fraction") << "salary = -1.5" << "salary" << Operator::Equal << LiteralKind::Number
                                       << "-1.5" << noDate;
    // A number is kept as it was written: the text stays 2E3 and does not become 2000.
    QTest::newRow("exponent") << "salary = 2E3" << "salary" << Operator::Equal << LiteralKind::Number << "2E3"
                              << noDate;
    QTest::newRow("date") << "order_date = #12/31/2003#" << "order_date" << Operator::Equal << LiteralKind::Date << ""
                          << QDate(2003, 12, 31);
    // Month comes before day and neither needs a leading zero, so 2/9 is the ninth of February.
    QTest::newRow("date short forms") << "deliv_date = #2/9/2004#" << "deliv_date" << Operator::Equal
                                      << LiteralKind::Date << "" << QDate(2004, 2, 9);
    QTest::newRow("leap day") << "date = #02/29/2000#" << "date" << Operator::Equal << LiteralKind::Date << ""
                              << QDate(2000, 2, 29);
    QTest::newRow("Null") << "other1 = Null" << "other1" << Operator::Equal << LiteralKind::Null << "" << noDate;
    // Null is recognised in any case, as like is two rows further down.
    QTest::newRow("null lower case") << "emp_id = null" << "emp_id" << Operator::Equal << LiteralKind::Null << ""
                                     << noDate;
    QTest::newRow("like upper case, wide blanks") << "  cust_name   LIKE   'a b'  " << "cust_name" << Operator::Like
                                                  << LiteralKind::Text << "a b" << noDate;
    QTest::newRow("no blanks") << "cust_name='x'" << "cust_name" << Operator::Equal << LiteralKind::Text << "x"
                               << noDate;
    QTest::newRow("no blanks number") << "emp_id=5" << "emp_id" << Operator::Equal << LiteralKind::Number << "5"
                                      << noDate;
    // No blank is needed between like and its text; the quote itself ends the word.
    QTest::newRow("like before quote") << "phone like'*5*'" << "phone" << Operator::Like << LiteralKind::Text
                                       << "*5*" << noDate;
    // The column name is handed on in the case it was typed in.
    QTest::newRow("column as written") << "Cust_Name = 'X'" << "Cust_Name" << Operator::Equal << LiteralKind::Text
                                       << "X" << noDate;
}

void FilterParserTest::readsEveryFilterForm()
{
    QFETCH(QString, filter);
    QFETCH(QString, column);
    QFETCH(Operator, op);
    QFETCH(LiteralKind, kind);
    QFETCH(QString, text);
    QFETCH(QDate, date);

    const auto parsed = ParseFilter(filter);
    // The message may be worked out even when the check passes, so error() is asked for only if
    // parsing failed.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error().description));
    const FilterCondition& condition = parsed.value();
    QCOMPARE(condition.column, column);
    QCOMPARE(condition.op, op);
    QCOMPARE(condition.kind, kind);
    QCOMPARE(condition.text, text);
    QCOMPARE(condition.date, date);
}

// The hint is a word the description must contain, so that the operator
// (or whoever reads the error box) learns what was wrong.
void FilterParserTest::refusesUnreadableFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("hint");

    QTest::newRow("empty") << "" << "empty";
    QTest::newRow("blanks only") << "   " << "empty";
    QTest::newRow("missing closing quote") << "cust_name = 'abc" << "quote";
    // The last two quotes read as one quote inside the text, which leaves the text without its
    // closing quote.
    QTest::newRow("doubled quote at end") << "cust_name = 'it''" << "quote";
    QTest::newRow("not equal") << "cust_name <> 'x'" << "operator";
    QTest::newRow("greater than") << "receipt_no > 5" << "operator";
    // The operator must match as a whole word: likes is not read as like followed by a stray s.
    QTest::newRow("unknown word operator") << "cust_name likes 'x'" << "likes";
    QTest::newRow("missing operator") << "cust_name 'x'" << "operator";
    QTest::newRow("column only") << "cust_name" << "operator";
    QTest::newRow("missing value") << "cust_name =" << "value";
    QTest::newRow("missing column") << "= 'x'" << "column";
    // The first equal sign is the operator, so the second stands where the value should begin and
    // is reported as no value.
    QTest::newRow("doubled equal sign") << "cust_name == 'x'" << "not a value";
    // Well formed but not in the calendar. The date must be refused, not rolled over into March,
    // and the message repeats it as typed.
    QTest::newRow("February 30") << "order_date = #02/30/2003#" << "02/30/2003";
    QTest::newRow("month 13") << "order_date = #13/45/2003#" << "13/45/2003";
    QTest::newRow("empty date") << "order_date = ##" << "date";
    QTest::newRow("missing closing hash") << "order_date = #12/31/2003" << "#";
    QTest::newRow("number with letters") << "receipt_no = 12abc" << "12abc";
    // Numbers are read in their C form, where a comma is neither a group sign nor a decimal sign.
    QTest::newRow("grouped number") << "salary = 1,000" << "1,000";
    QTest::newRow("decimal comma") << "salary = 1,5" << "1,5";
    // The largest double is about 1.8e308, so this would turn into infinity.
    QTest::newRow("number beyond doubles") << "salary = 1e400" << "1e400";
    QTest::newRow("bare word") << "cust_name = ali" << "ali";
    QTest::newRow("word starting Null") << "other1 = Nullx" << "Nullx";
    QTest::newRow("trailing word") << "cust_name = 'x' junk" << "junk";
    QTest::newRow("second condition") << "cust_name = 'x' and phone = 'y'" << "and";
    // The doubled quote continues the text as x'y, which then lacks its end; it does not start a
    // second text.
    QTest::newRow("text right after text") << "cust_name = 'x''y" << "quote";
    // Like takes a text only, so a number, a date and Null are each refused after it.
    QTest::newRow("like number") << "receipt_no like 5" << "like";
    QTest::newRow("like date") << "order_date like #1/1/2003#" << "like";
    QTest::newRow("like Null") << "other1 like Null" << "like";
    // The column ends at the blank, and name then stands where the operator should be.
    QTest::newRow("blank in column") << "cust name = 'x'" << "name";
    QTest::newRow("dash in column") << "cust-name = 'x'" << "-name";
}

void FilterParserTest::refusesUnreadableFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, hint);

    const auto parsed = ParseFilter(filter);
    QVERIFY(!parsed.ok());
    // Every refusal carries the same number, so only the description tells the cases apart, which
    // is why each row has its hint.
    QCOMPARE(parsed.error().number, ErrorNumber::BadFilter);
    QVERIFY2(parsed.error().description.contains(hint, Qt::CaseInsensitive), qPrintable(parsed.error().description));
}

// Only the star is a wildcard here, and it may stand for nothing. The rows with percent,
// underscore, question mark, backslash and brackets make sure that no SQL or file-name pattern
// rules slip in.
void FilterParserTest::likeMatches_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    QTest::newRow("contains, other case") << "Ali Khan" << "*ali*" << true;
    QTest::newRow("exact, other case") << "ALI" << "ali" << true;
    // The pattern must cover the whole value; finding it at the start is not enough.
    QTest::newRow("no implicit wildcard") << "Ali" << "al" << false;
    QTest::newRow("longer pattern") << "Al" << "Ali" << false;
    QTest::newRow("star matches empty value") << "" << "*" << true;
    QTest::newRow("stars match empty value") << "" << "**" << true;
    QTest::newRow("empty matches empty") << "" << "" << true;
    QTest::newRow("empty pattern needs empty value") << "x" << "" << false;
    QTest::newRow("empty run between") << "ac" << "a*c" << true;
    // With an empty star, bc matches at the second letter but leaves "bc" over. The star must then
    // take the first "bc", so that the end of the pattern meets the end of the value.
    QTest::newRow("backtrack to last star") << "abcbc" << "a*bc" << true;
    QTest::newRow("backtrack fails") << "abcbd" << "a*bc" << false;
    QTest::newRow("several stars") << "mississippi" << "m*iss*ppi" << true;
    QTest::newRow("several stars, no match") << "mississippi" << "m*iss*x*" << false;
    QTest::newRow("star at end only") << "abcd" << "*c" << false;
    QTest::newRow("percent is literal") << "abc" << "a%c" << false;
    QTest::newRow("percent matches itself") << "100% cotton" << "*0% c*" << true;
    QTest::newRow("percent alone") << "100 cotton" << "*%*" << false;
    QTest::newRow("backslash is literal") << "back\\slash" << "*k\\s*" << true;
    // The pattern holds a real backslash, which the value lacks. It does not turn the star behind
    // it into a plain character.
    QTest::newRow("backslash escapes nothing") << "a*b" << "a\\*b" << false;
    QTest::newRow("question mark is literal") << "abc" << "a?c" << false;
    QTest::newRow("question mark matches itself") << "a?c" << "a?c" << true;
    QTest::newRow("underscore is literal") << "abc" << "a_c" << false;
    QTest::newRow("brackets are literal") << "[a]" << "*[a]*" << true;
    QTest::newRow("quote inside") << "O'Brien" << "*'b*" << true;
    QTest::newRow("non-ASCII letter case") << u"GRÜN"_qs << u"*grün*"_qs << true;
    // The pattern asks for four letters a, and the value has only three.
    QTest::newRow("more stars than letters") << "aaa" << "a*a*a*a" << false;
    QTest::newRow("stars between every letter") << "aaaa" << "a*a*a*a" << true;
    // A matcher that tries every split of the value would never finish here.
    QTest::newRow("many stars, long value") << QString(200, u'a') << "*a*a*a*a*a*a*a*a*b" << false;
}

void FilterParserTest::likeMatches()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);

    QCOMPARE(LikeMatches(value, pattern), matches);
}

void FilterParserTest::textLiteralReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");

    QTest::newRow("plain") << "Ali" << "'Ali'";
    QTest::newRow("embedded quote") << "O'Brien" << "'O''Brien'";
    // Each of the two quotes is doubled, and the enclosing pair brings the literal to six.
    QTest::newRow("only quotes") << "''" << "''''''";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("wildcards kept") << "*a'b*" << "'*a''b*'";
}

void FilterParserTest::textLiteralReadsBack()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);

    // Comparing the exact literal first keeps a writer and a parser that are wrong in the same way
    // from passing together.
    QCOMPARE(QuotedText::textLiteral(text), literal);
    // Read back through like, so the row with stars also shows that they come through unchanged.
    const auto parsed = ParseFilter(QStringLiteral("cust_name like ") + literal);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().text, text);
}

void FilterParserTest::dateLiteralReadsBack_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("literal");

    QTest::newRow("year end") << QDate(2003, 12, 31) << "#12/31/2003#";
    // Written with two digits for month and day, although the parser takes shorter forms too.
    QTest::newRow("padded") << QDate(2004, 2, 9) << "#02/09/2004#";
    QTest::newRow("leap day") << QDate(2000, 2, 29) << "#02/29/2000#";
}

void FilterParserTest::dateLiteralReadsBack()
{
    QFETCH(QDate, date);
    QFETCH(QString, literal);

    QCOMPARE(QuotedText::dateLiteral(date), literal);
    const auto parsed = ParseFilter(QStringLiteral("order_date = ") + literal);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().date, date);
}

void FilterParserTest::nothingConditionIsNullComparison()
{
    QCOMPARE(FilterNothingCondition(QStringLiteral("emp_id")), QStringLiteral("emp_id = Null"));
    // Parsed again as well, so the helper's text is known to be one that the parser accepts and
    // reads as Null.
    const auto parsed = ParseFilter(FilterNothingCondition(QStringLiteral("order_date")));
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().column, QStringLiteral("order_date"));
    QCOMPARE(parsed.value().kind, LiteralKind::Null);
}

// A number typed in the operator's locale reaches the filter as its C form.
void FilterParserTest::typedNumberGoesInAsItsCForm()
{
    // In German the dot groups and the comma is the decimal sign, so this is -1234.5e2, or
    // -123450. The blanks around it must not matter.
    const auto cForm = LocaleNumberText(QStringLiteral(" -1.234,5e2 "), QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(cForm);
    const auto parsed = ParseFilter(QStringLiteral("salary = ") + *cForm);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().kind, LiteralKind::Number);
    // The text is kept as written, so it must equal the converted form letter for letter.
    QCOMPARE(parsed.value().text, *cForm);
}

KELMORA_TEST_MAIN_APPLESS(FilterParserTest)
#include "tst_filterparser.moc"
