/*
 * Gives SearchFilter a column, a kind and a typed text, and expects either one exact filter or
 * none at all. Filters that are built also go through ParseFilter, so that writer and parser keep
 * to the same syntax. A table of rows covers the kinds, and two further tests cover
 * SearchFilterOrNothing and a text full of quotes and SQL marks.
 */
#include "filterparser.h"
#include "searchfilter.h"
#include "testdatabase.h"

#include <QTest>

// The filters the search dialogs hand to their screens: every value tested
// for its kind, then written as a literal the filter reads back unchanged.
class SearchFilterTest : public QObject {
    Q_OBJECT

private slots:
    void filters_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<SearchValueKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");  // empty: no filter may be built
        const auto text = SearchValueKind::Text;
        const auto number = SearchValueKind::Number;
        const auto date = SearchValueKind::Date;
        const auto whole = SearchValueKind::WholeNumber;
        // The blanks around the text go before the stars are put on: "  ali " becomes *ali*.
        QTest::newRow("text anywhere") << "emp_name" << text << "  ali " << "emp_name like '*ali*'";
        // A single quote would end the literal after the O, so it is written twice.
        QTest::newRow("quote doubled") << "emp_name" << text << "O'Neil" << "emp_name like '*O''Neil*'";
        // An empty text is still a valid search, unlike an empty number or date, which give no
        // filter.
        QTest::newRow("empty text") << "address" << text << "" << "address like '**'";
        // The blank at the end is dropped but the tab in front stays, so trimming a text must not
        // take all white space.
        QTest::newRow("tab kept") << "phone" << text << "\t1 " << "phone like '*\t1*'";
        QTest::newRow("whole number") << "emp_id" << number << " 7 " << "emp_id = 7";
        // The grouping comma goes and the final zero stays: 1,200.50 becomes 1200.50.
        QTest::newRow("grouped decimal") << "salary" << number << "1,200.50" << "salary = 1200.50";
        QTest::newRow("negative exponent") << "material" << number << "-1.5e2" << "material = -1.5E2";
        QTest::newRow("number of letters") << "emp_id" << number << "abc" << "";
        QTest::newRow("number and a letter") << "emp_id" << number << "7a" << "";
        QTest::newRow("empty number") << "emp_id" << number << "" << "";
        QTest::newRow("blanks for a number") << "emp_id" << number << "   " << "";
        // The largest double is about 1.8e308, so 1e400 has no finite value and is refused.
        QTest::newRow("number beyond the doubles") << "material" << number << "1e400" << "";
        // The whole text must be a number; a valid start such as "1" is not enough.
        QTest::newRow("filter as a number") << "emp_id" << number << "1 or 1=1" << "";
        QTest::newRow("whole number, blanks around") << "receipt_no" << whole << " 12 " << "receipt_no = 12";
        QTest::newRow("whole number signed") << "receipt_no" << whole << "-3" << "receipt_no = -3";
        QTest::newRow("whole number with a fraction") << "receipt_no" << whole << "1.5" << "";
        // Refused although 1e2 equals 100: this kind takes digits and a sign, where Number also
        // takes an exponent.
        QTest::newRow("whole number with an exponent") << "receipt_no" << whole << "1e2" << "";
        // Twenty digits, while the highest signed 64-bit value, 9223372036854775807, has nineteen.
        QTest::newRow("whole number beyond 64 bits") << "receipt_no" << whole << "99999999999999999999" << "";
        QTest::newRow("empty whole number") << "receipt_no" << whole << "" << "";
        // The month comes first, and month and day are filled up to two digits: 1/15/2001 becomes
        // 01/15/2001.
        QTest::newRow("date") << "date" << date << " 1/15/2001 " << "date = #01/15/2001#";
        QTest::newRow("no such date") << "date" << date << "02/30/2001" << "";
        // With no month 15 the text is refused; it is not read again with the day in front.
        QTest::newRow("day first") << "date" << date << "15/01/2001" << "";
        QTest::newRow("empty date") << "date" << date << "" << "";
    }

    void filters()
    {
        QFETCH(QString, column);
        QFETCH(SearchValueKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        const std::optional<QString> built = SearchFilter(column, kind, typed);
        // No value at all is demanded here, not a filter that happens to be empty.
        if (filter.isEmpty()) {
            QVERIFY2(!built, qPrintable(built.value_or(QString())));
            return;
        }
        QVERIFY(built);
        QCOMPARE(*built, filter);
        KELMORA_VERIFY_OK(ParseFilter(*built));
    }

    void valueFailingItsTestMatchesNothingWhereNothingIsRefused()
    {
        const QString nothing = SearchFilterOrNothing(QStringLiteral("receipt_no"), SearchValueKind::WholeNumber,
                                                      QStringLiteral("abc"));
        // In SQL a comparison with Null is true for no row, so the filter stays readable and finds
        // nothing.
        QCOMPARE(nothing, QStringLiteral("receipt_no = Null"));
        KELMORA_VERIFY_OK(ParseFilter(nothing));
        QCOMPARE(SearchFilterOrNothing(QStringLiteral("order_date"), SearchValueKind::Date, QStringLiteral("1/2/2004")),
                 QStringLiteral("order_date = #01/02/2004#"));
    }

    void textReadsBackAsTyped()
    {
        const QString hostile = QStringLiteral("x'); DROP TABLE emp; -- ''");
        const Result<FilterCondition> condition =
            ParseFilter(*SearchFilter(QStringLiteral("emp_name"), SearchValueKind::Text, hostile));
        KELMORA_VERIFY_OK(condition);
        // The parsed text keeps the stars, and the doubled quotes are single again: x' is written
        // as x'' and read back as x'.
        QCOMPARE(condition.value().text, QLatin1Char('*') + hostile + QLatin1Char('*'));
        QCOMPARE(condition.value().column, QStringLiteral("emp_name"));
    }
};

KELMORA_TEST_MAIN_CORE(SearchFilterTest)
#include "tst_searchfilter.moc"
