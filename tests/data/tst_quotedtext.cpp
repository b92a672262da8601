/*
 * Writes texts and dates as literals with QuotedText and checks that each reader gives the same
 * value back. The first tests call the codec alone, with the literal set in the middle of a longer
 * source. The later ones place the same literal in a filter, a selection formula and a report
 * query, and compare what each parsed. addTexts and addDates feed both groups, so a row added
 * there is tried on the codec and on all three languages.
 */
#include "dialect.h"
#include "filterparser.h"
#include "quotedtext.h"
#include "reportquerygrammar.h"
#include "selectionformula.h"
#include "testdatabase.h"

#include <QDate>
#include <QTest>

// Text and date literals read back as the values they were written from, by
// the codec itself and by each language that takes them: the record-set
// filter, the report's selection formula and the report's own query.
class QuotedTextTest : public QObject {
    Q_OBJECT

private:
    // The dialect is a temporary, but it lives until the end of the full expression, so *sqlite()
    // stays valid for the whole translate call.
    static std::unique_ptr<Dialect> sqlite() { return Dialect::forEngine(Engine::SQLite); }
    // Gives translate the same two columns whichever table it asks about, enough for the one text
    // and the one date comparison made here.
    static Result<QStringList> customerColumns(const QString&)
    {
        return QStringList{QStringLiteral("cust_name"), QStringLiteral("order_date")};
    }

    static void addTexts()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Ali";
        QTest::newRow("empty") << "";
        QTest::newRow("one quote") << "'";
        // A quote inside a literal is doubled, so this text must not come back as an empty one or
        // as a single quote.
        QTest::newRow("two quotes") << "''";
        QTest::newRow("embedded quote") << "O'Brien";
        QTest::newRow("quote at each end") << "'x'";
        QTest::newRow("wildcards") << "*a'b?*";
        QTest::newRow("a date inside") << "#12/31/2003#";
        QTest::newRow("double quotes") << "say \"hi\"";
        QTest::newRow("attribute characters") << "}{;=";
        // Leading and trailing blanks and the CR LF pair are part of the value, so no reader may
        // trim or normalise them.
        QTest::newRow("blanks and a line break") << "  a\r\nb  ";
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("Zoë ‘€’ 😀");
        // Half of the characters are quotes. With each one doubled, the literal runs to 40,000 +
        // 20,000 + 2 = 60,002 characters.
        QTest::newRow("40,000 characters") << QString(20000, u'\'') + QString(20000, u'x');
    }

    static void addDates()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("year end") << QDate(2003, 12, 31);
        // Month and day have one digit each, so both need a leading zero in a literal of fixed
        // width.
        QTest::newRow("padded") << QDate(2004, 2, 9);
        QTest::newRow("leap day") << QDate(2000, 2, 29);
        QTest::newRow("first year") << QDate(1, 1, 1);
        QTest::newRow("last year") << QDate(9999, 12, 31);
    }

private slots:
    void textReadsBack_data() { addTexts(); }
    void textReadsBack()
    {
        QFETCH(QString, text);
        const QString literal = QuotedText::textLiteral(text);
        // "x = " is four characters long, so the literal starts at index 4. The words after it
        // show that reading stops at the closing quote: for Ali the literal takes 5 characters and
        // end is 9, the blank before "and".
        const QString source = QStringLiteral("x = ") + literal + QStringLiteral(" and y");
        const QuotedText::ReadText read = QuotedText::readText(source, 4);
        QVERIFY(read.closed);
        QCOMPARE(read.text, text);
        QCOMPARE(read.end, 4 + literal.size());
    }

    void dateReadsBack_data() { addDates(); }
    void dateReadsBack()
    {
        QFETCH(QDate, date);
        const QString literal = QuotedText::dateLiteral(date);
        const QString source = QStringLiteral("d = ") + literal + QStringLiteral(" and y");
        const QuotedText::ReadDate read = QuotedText::readDate(source, 4);
        QVERIFY(read.closed);
        // Compared as an optional, so a missing date fails here just as a wrong one does.
        QCOMPARE(read.date, std::optional<QDate>(date));
        QCOMPARE(read.end, 4 + literal.size());
    }

    void unreadableLiteralsSayWhy()
    {
        QVERIFY(!QuotedText::readText(u"'abc", 0).closed);
        // The last two quotes count as one quote inside the text, which leaves none to close the
        // literal.
        QVERIFY(!QuotedText::readText(u"'abc''", 0).closed);
        QVERIFY(!QuotedText::readDate(u"#12/31/2003", 0).closed);
        // Closed and readable are separate answers. The literal has both its marks, but February
        // has no 30th, so date stays empty while written keeps the ten characters between the
        // marks. With the two marks that makes 12, the index where " rest" begins.
        const QuotedText::ReadDate noDate = QuotedText::readDate(u"#02/30/2003# rest", 0);
        QVERIFY(noDate.closed);
        QVERIFY(!noDate.date);
        QCOMPARE(noDate.written, QStringLiteral("02/30/2003"));
        QCOMPARE(noDate.end, 12);
    }

    void everyLanguageReadsTheText_data() { addTexts(); }
    void everyLanguageReadsTheText()
    {
        QFETCH(QString, text);
        const QString literal = QuotedText::textLiteral(text);

        const Result<FilterCondition> filter = ParseFilter(QStringLiteral("cust_name = ") + literal);
        KELMORA_VERIFY_OK(filter);
        QCOMPARE(filter.value().text, text);

        const auto formula = SelectionFormula::parse(QStringLiteral("{customer.cust_name} = ") + literal);
        KELMORA_VERIFY_OK(formula);
        QCOMPARE(formula.value()->text, text);
        // The parsed formula must also write itself out exactly as it came in, doubled quotes
        // included.
        QCOMPARE(SelectionFormula::text(*formula.value()), QStringLiteral("{customer.cust_name} = ") + literal);

        const Result<BoundStatement> query = ReportQueryGrammar::translate(
            QStringLiteral("select * from customer where cust_name = ") + literal, *sqlite(), customerColumns);
        KELMORA_VERIFY_OK(query);
        // The literal has to leave the query as its one bound value. The bind holds the text with
        // its quotes no longer doubled.
        QCOMPARE(query.value().binds.size(), 1);
        QCOMPARE(query.value().binds[0].toString(), text);
    }

    void everyLanguageReadsTheDate_data() { addDates(); }
    void everyLanguageReadsTheDate()
    {
        QFETCH(QDate, date);
        const QString literal = QuotedText::dateLiteral(date);

        const Result<FilterCondition> filter = ParseFilter(QStringLiteral("order_date = ") + literal);
        KELMORA_VERIFY_OK(filter);
        QCOMPARE(filter.value().date, date);

        const auto formula = SelectionFormula::parse(QStringLiteral("{customer.order_date} = ") + literal);
        KELMORA_VERIFY_OK(formula);
        QCOMPARE(formula.value()->date, date);

        const Result<BoundStatement> query = ReportQueryGrammar::translate(
            QStringLiteral("select * from customer where order_date = ") + literal, *sqlite(), customerColumns);
        KELMORA_VERIFY_OK(query);
        QCOMPARE(query.value().binds.size(), 1);
        // toDate accepts a date as well as an ISO text, so the check holds whichever of the two
        // the bind carries.
        QCOMPARE(query.value().binds[0].toDate(), date);
    }
};

KELMORA_TEST_MAIN_CORE(QuotedTextTest)
#include "tst_quotedtext.moc"
