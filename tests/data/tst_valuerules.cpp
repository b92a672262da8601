/*
 * Table-driven checks of the functions that read text as numbers, dates and field values, and of
 * those that write them out again. Apart from readingFollowsDefaultLocale, the tests come in
 * pairs: the _data slot declares typed columns and fills rows, and Qt Test then runs the slot of
 * the same name once for each row, which fetches its columns by name. A refusal is expected
 * through a marker in the row, such as a null text, an invalid date or an empty total, which the
 * test turns into a yes or no before it compares values. The state shared between tests is
 * QLocale's process-wide default: two tests switch it to German, and cleanup() puts it back.
 */
#include "valueconversion.h"
#include "valuerules.h"

#include "testrun.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

// The operator's numbers and dates as every screen tests and reads them,
// and the plain text forms in which numbers are shown again.
class ValueRulesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    // Qt Test finds these slots by name through the meta-object, so both names of a pair have to
    // change together. A test whose _data slot is no longer found has no table for QFETCH to read
    // from.
    void localeReading_data();
    void localeReading();
    void readingFollowsDefaultLocale();

    void dateFromText_data();
    void dateFromText();
    void dateTextRoundTrip_data();
    void dateTextRoundTrip();

    void leadingNumber_data();
    void leadingNumber();

    void plainNumberText_data();
    void plainNumberText();

    void storedValueReading_data();
    void storedValueReading();
    void wholeNumberTypes_data();
    void wholeNumberTypes();
    void typedAmountsTotal_data();
    void typedAmountsTotal();

    void plainNumberTextReadsBack_data();
    void plainNumberTextReadsBack();
};

// Qt Test calls this slot by its name after each test function and each data row, also when a
// failed QCOMPARE has left the test early. A test that sets the default locale therefore needs no
// restoring code of its own.
void ValueRulesTest::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// A null cForm means the text does not read as a number at all; a reading
// that is not finite has a C form but is not numeric.
void ValueRulesTest::localeReading_data()
{
    // The type given here has to be the one named in the matching QFETCH, and each row must stream
    // its values in the order of these columns.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cForm");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");

    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // This has to stay a default-constructed, null QString. The test asks isNull(), and an empty
    // but non-null "" would be taken as an expected reading.
    const QString none;

    QTest::newRow("C whole number") << c << "12" << "12" << true << 12.0;
    QTest::newRow("C blanks around") << c << "   -12.5  " << "-12.5" << true << -12.5;
    QTest::newRow("C plus sign dropped") << c << "+7" << "7" << true << 7.0;
    QTest::newRow("C thousands") << c << "1,234,567.25" << "1234567.25" << true << 1234567.25;
    // Separators are dropped without checking the width of the groups, so "12,34" reads as 1234.
    QTest::newRow("C loose grouping") << c << "12,34" << "1234" << true << 1234.0;
    QTest::newRow("C exponent") << c << "1.5e3" << "1.5E3" << true << 1500.0;
    QTest::newRow("C negative exponent") << c << "2E-2" << "2E-2" << true << 0.02;
    // The C form writes the exponent with a capital E and without a plus sign: "1e+5" becomes
    // "1E5".
    QTest::newRow("C signed exponent") << c << "1e+5" << "1E5" << true << 100000.0;
    // The C form supplies a missing integer digit, giving "-0.5" here, while the next row loses a
    // point that has no digits after it.
    QTest::newRow("C no integer digits") << c << "-.5" << "-0.5" << true << -0.5;
    QTest::newRow("C no fraction digits") << c << "5." << "5" << true << 5.0;
    QTest::newRow("C grouping and exponent") << c << "1,000.5E-1" << "1000.5E-1" << true << 100.05;
    // Too small for a double is still a number and reads as 0; too large, in the next rows, keeps
    // its text form but is not numeric.
    QTest::newRow("C tiny is zero") << c << "1e-400" << "1E-400" << true << 0.0;
    QTest::newRow("C too large") << c << "1e400" << "1E400" << false << 0.0;
    QTest::newRow("C too small") << c << "-1e400" << "-1E400" << false << 0.0;
    // The twenty-digit exponent does not fit a 64-bit integer, so it cannot simply be converted to
    // one. With a nonzero mantissa the text is out of range; with a zero mantissa, in the next
    // row, the value is 0 whatever the exponent.
    QTest::newRow("C huge exponent") << c << "1e99999999999999999999" << "1E99999999999999999999" << false << 0.0;
    QTest::newRow("C zero mantissa huge exponent") << c << "0e99999999999999999999" << "0E99999999999999999999"
                                                   << true << 0.0;

    QTest::newRow("C empty") << c << "" << none << false << 0.0;
    QTest::newRow("C blanks only") << c << "    " << none << false << 0.0;
    QTest::newRow("C sign only") << c << "-" << none << false << 0.0;
    QTest::newRow("C point only") << c << "." << none << false << 0.0;
    // A separator has to stand between digits of the integer part: at either end, doubled or after
    // the decimal point it makes the whole text unreadable.
    QTest::newRow("C trailing separator") << c << "1," << none << false << 0.0;
    QTest::newRow("C leading separator") << c << ",1" << none << false << 0.0;
    QTest::newRow("C doubled separator") << c << "1,,2" << none << false << 0.0;
    QTest::newRow("C separator after point") << c << "1.234,5" << none << false << 0.0;
    QTest::newRow("C two points") << c << "1.2.3" << none << false << 0.0;
    QTest::newRow("C exponent without digits") << c << "1e" << none << false << 0.0;
    QTest::newRow("C exponent sign only") << c << "1e+" << none << false << 0.0;
    QTest::newRow("C fraction exponent") << c << "1e2.5" << none << false << 0.0;
    QTest::newRow("C trailing letters") << c << "12abc" << none << false << 0.0;
    QTest::newRow("C blank inside") << c << "1 2" << none << false << 0.0;
    QTest::newRow("C blank after sign") << c << "- 5" << none << false << 0.0;
    QTest::newRow("C two signs") << c << "--5" << none << false << 0.0;
    // Blanks around a number are ignored but a tab is not, unlike in LeadingNumber, which skips
    // tabs and line feeds.
    QTest::newRow("C tab around") << c << "\t12" << none << false << 0.0;
    // The C library's strtod would accept this and the two words below; the operator's reading
    // refuses them.
    QTest::newRow("C hexadecimal") << c << "0x10" << none << false << 0.0;
    QTest::newRow("C infinity word") << c << "inf" << none << false << 0.0;
    QTest::newRow("C nan word") << c << "nan" << none << false << 0.0;

    QTest::newRow("German grouping and comma") << german << "1.234.567,89" << "1234567.89" << true << 1234567.89;
    QTest::newRow("German negative comma") << german << " -12,75 " << "-12.75" << true << -12.75;
    QTest::newRow("German exponent") << german << "1,5E2" << "1.5E2" << true << 150.0;
    QTest::newRow("German all parts") << german << " +1.234,5e+2 " << "1234.5E2" << true << 123450.0;
    // The comma is the decimal sign here, so the point would be a group separator inside the
    // fraction, which is refused as in the C row "1.234,5".
    QTest::newRow("German point before comma") << german << "1,234.5" << none << false << 0.0;
    QTest::newRow("German two commas") << german << "1,2,3" << none << false << 0.0;
    // "5." is a number in the C locale, but here the point is a group separator with no digit
    // after it, so the text is refused like "1," there.
    QTest::newRow("German trailing group point") << german << "12." << none << false << 0.0;

    // A plain blank typed between groups is taken as well as the narrow no-break space U+202F of
    // the next row. In the C locale "1 2" is refused.
    QTest::newRow("French typed blank grouping") << french << "1 234,5" << "1234.5" << true << 1234.5;
    QTest::newRow("French narrow no-break grouping") << french << u"1\u202F234,5"_qs << "1234.5" << true << 1234.5;
    // The minus sign U+2212 is read and comes out as the ASCII hyphen in the C form.
    QTest::newRow("Swedish minus sign") << swedish << u"\u22125,5"_qs << "-5.5" << true << -5.5;
}

void ValueRulesTest::localeReading()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, cForm);
    QFETCH(bool, numeric);
    QFETCH(double, value);

    const auto reading = LocaleNumberText(text, locale);
    // Whether the text has a C form and whether it is numeric are checked apart, because "1e400"
    // has the form "1E400" and yet gives no number.
    QCOMPARE(reading.has_value(), !cForm.isNull());
    if (reading)
        QCOMPARE(*reading, cForm);

    const auto number = LocaleNumber(text, locale);
    QCOMPARE(number.has_value(), numeric);
    QCOMPARE(IsNumericText(text, locale), numeric);
    // The value column counts only for numeric rows; the 0.0 in the others is a filler. QCOMPARE
    // allows doubles a tolerance relative to their size, so an expected 0.0, as for "1e-400", is
    // met by zero alone.
    if (number)
        QCOMPARE(*number, value);
}

void ValueRulesTest::readingFollowsDefaultLocale()
{
    // The calls below that pass no locale must pick up this default. Under the C locale the comma
    // would be a dropped separator, "2,5" would read as 25 and "2,5.0" would be numeric.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(LocaleNumber(QStringLiteral("2,5")), 2.5);
    QVERIFY(!IsNumericText(QStringLiteral("2,5.0")));
    // The totals read C form whatever the operator's locale.
    QCOMPARE(LeadingNumber(QStringLiteral("2,5")), 2.0);
    // In German the point is a group separator, so 2.5 comes out only if the default locale is
    // left aside.
    QCOMPARE(LeadingNumber(QStringLiteral("2.5")), 2.5);
}

void ValueRulesTest::dateFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    // An invalid QDate marks a text that has to be refused; the test derives the expected outcome
    // from isValid().
    const QDate refused;
    QTest::newRow("two-digit month and day") << "12/31/2003" << QDate(2003, 12, 31);
    QTest::newRow("one-digit month and day") << "1/2/2003" << QDate(2003, 1, 2);
    QTest::newRow("dashes") << "01-02-2003" << QDate(2003, 1, 2);
    QTest::newRow("blanks around") << "  07/04/1999 " << QDate(1999, 7, 4);
    QTest::newRow("leap day 2000") << "02/29/2000" << QDate(2000, 2, 29);
    QTest::newRow("leap day 2004") << "02/29/2004" << QDate(2004, 2, 29);
    // 1900 is divisible by 100 but not by 400 and so is no leap year, whereas 2000 is one.
    QTest::newRow("no leap day 1900") << "02/29/1900" << refused;
    QTest::newRow("no leap day 2003") << "02/29/2003" << refused;
    QTest::newRow("February 30") << "02/30/2003" << refused;
    QTest::newRow("April 31") << "04/31/2003" << refused;
    QTest::newRow("month 13") << "13/45/2003" << refused;
    // Month first is the one order accepted: 31 as a month is refused, not swapped with the day.
    QTest::newRow("day first") << "31/12/2003" << refused;
    QTest::newRow("month 0") << "00/10/2003" << refused;
    QTest::newRow("day 0") << "10/00/2003" << refused;
    // QDate has no year 0, so four digits alone do not make a valid year.
    QTest::newRow("year 0") << "01/01/0000" << refused;
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("blanks only") << "   " << refused;
    // The year takes four digits and month and day one or two each. No century is guessed for
    // "03".
    QTest::newRow("two-digit year") << "12/31/03" << refused;
    QTest::newRow("five-digit year") << "12/31/20031" << refused;
    QTest::newRow("three-digit month") << "012/31/2003" << refused;
    // Either slash or dash will do, but both places must use the same one.
    QTest::newRow("mixed separators") << "12/31-2003" << refused;
    QTest::newRow("points") << "12.31.2003" << refused;
    QTest::newRow("missing day") << "12//2003" << refused;
    QTest::newRow("time of day") << "12/31/2003 10:00" << refused;
    QTest::newRow("sign") << "+1/2/2003" << refused;
}

void ValueRulesTest::dateFromText()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);

    const auto read = DateFromText(text);
    QCOMPARE(read.has_value(), date.isValid());
    QCOMPARE(IsDateText(text), date.isValid());
    if (read)
        QCOMPARE(*read, date);
}

void ValueRulesTest::dateTextRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    QTest::newRow("padded month and day") << QDate(2003, 1, 2) << "01/02/2003";
    QTest::newRow("year end") << QDate(2003, 12, 31) << "12/31/2003";
    QTest::newRow("leap day") << QDate(2000, 2, 29) << "02/29/2000";
    // The year is padded to four digits, because the reader would not take a shorter form back.
    QTest::newRow("padded year") << QDate(999, 5, 6) << "05/06/0999";
}

void ValueRulesTest::dateTextRoundTrip()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);

    QCOMPARE(DateToText(date), text);
    // Comparing with an optional makes a refused text an ordinary test failure, with no empty
    // result dereferenced.
    QCOMPARE(DateFromText(text), std::optional<QDate>(date));
}

void ValueRulesTest::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("blank then letters") << " 12abc" << 12.0;
    // The longest leading part that forms a number counts: -.5e1 is -0.5 times 10, and the x ends
    // it.
    QTest::newRow("sign, point, exponent") << "-.5e1x" << -5.0;
    // Zero also stands for "no number", so a caller cannot tell "abc" from a typed 0 by the
    // result.
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // An exponent counts only once it has a digit; otherwise reading falls back to the mantissa,
    // 1.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+x" << 1.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("tabs and line feeds skipped") << "\t\n 7" << 7.0;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("comma stops") << "1,234" << 1.0;
    QTest::newRow("exponent then text") << "2.5E2 pcs" << 250.0;
    QTest::newRow("blank after sign") << "- 5" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("item text") << "3 shirts:2" << 3.0;
    // Overflow yields infinity here, where LocaleNumber gives no value at all.
    QTest::newRow("beyond doubles") << "1e400" << std::numeric_limits<double>::infinity();
    QTest::newRow("below doubles") << "1e-400kg" << 0.0;
}

void ValueRulesTest::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);

    QCOMPARE(LeadingNumber(text), value);
}

void ValueRulesTest::plainNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << 912.5 << "912.5";
    QTest::newRow("whole") << 900.0 << "900";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    // The sum is stored as about 0.30000000000000004; rounding to fifteen significant digits
    // leaves 0.3.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("fifteen digits kept") << -1234.56789012345 << "-1234.56789012345";
    // The sixteen digits are rounded to fifteen, and the carry runs through all the nines and adds
    // a place.
    QTest::newRow("rounding carries") << 99999999999999.99 << "100000000000000";
    QTest::newRow("large without exponent") << 1e21 << "1000000000000000000000";
    // The first fifteen digits round to 123456789012346, and zeros fill the remaining three places
    // instead of an exponent.
    QTest::newRow("large rounded") << 123456789012345678.0 << "123456789012346000";
    QTest::newRow("small without exponent") << 1.5e-7 << "0.00000015";
}

void ValueRulesTest::plainNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(PlainNumberText(value), text);
}

// A value as the engine hands it over in text: read by its column's kind in
// the engine's own forms, whatever the user's locale; anything else is kept
// as the stored text, shown as it is.
void ValueRulesTest::storedValueReading_data()
{
    QTest::addColumn<QString>("stored");
    // The kind travels as an int and is cast back to ColumnKind in the test, so the column type
    // and the QFETCH there must both stay int.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("shown");
    const int whole = int(ColumnKind::Integer);
    const int amount = int(ColumnKind::Amount);
    const int date = int(ColumnKind::Date);
    const int real = int(ColumnKind::Real);

    QTest::newRow("whole number") << "-42" << whole << true << "-42";
    // Grouping is refused in stored text, although the operator may type it. The text is then
    // shown unchanged, not cut to a number.
    QTest::newRow("whole number grouped") << "1,500" << whole << false << "1,500";
    QTest::newRow("whole number with decimals") << "2.5" << whole << false << "2.5";
    QTest::newRow("whole number then text") << "12abc" << whole << false << "12abc";
    QTest::newRow("amount") << " 150.50 " << amount << true << "150.5";
    QTest::newRow("amount grouped") << "1,500" << amount << false << "1,500";
    QTest::newRow("amount of letters") << "abc" << amount << false << "abc";
    QTest::newRow("amount not a number") << "NaN" << amount << false << "NaN";
    QTest::newRow("real") << "2.5e3" << real << true << "2500";
    QTest::newRow("real grouped") << "2,500" << real << false << "2,500";
    QTest::newRow("date year first") << "2001-12-31" << date << true << "12/31/2001";
    QTest::newRow("date short parts") << "2001-2-3" << date << true << "02/03/2001";
    QTest::newRow("date with slashes") << "2001/12/31" << date << true << "12/31/2001";
    // A time after the date is accepted and dropped, but other trailing text, as in the last row,
    // makes the value unreadable.
    QTest::newRow("date with a time") << "2001-12-31 10:00:00" << date << true << "12/31/2001";
    QTest::newRow("date month first") << "12/31/2001" << date << true << "12/31/2001";
    // A day that does not exist is kept as stored text and not rolled over into March.
    QTest::newRow("date that does not exist") << "2001-02-30" << date << false << "2001-02-30";
    QTest::newRow("date day first") << "31.12.2001" << date << false << "31.12.2001";
    QTest::newRow("date of letters") << "N/A" << date << false << "N/A";
    QTest::newRow("date then text") << "2001-12-31x" << date << false << "2001-12-31x";
}

void ValueRulesTest::storedValueReading()
{
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(bool, readable);
    QFETCH(QString, shown);

    // German swaps the roles of point and comma, so a reader that followed the default locale
    // would go wrong on "150.50" or accept "1,500".
    QLocale::setDefault(QLocale(QLocale::German));
    const FieldValue value = ValueConversion::fromStored(stored, ColumnKind(kind));
    QCOMPARE(value.isUnreadable(), !readable);
    // An unreadable value also reports itself as null, so isNull() alone does not tell it from an
    // empty field; isUnreadable() does, and the text stays available.
    QCOMPARE(value.isNull(), !readable);
    QCOMPARE(value.toTextOrEmpty(), shown);
    // The same text is an error for fromDriver, where fromStored hands back an unreadable value.
    QCOMPARE(ValueConversion::fromDriver(stored, ColumnKind(kind)).ok(), readable);
    // Compared with what the engine holds as that very text.
    if (!readable)
        QCOMPARE(ValueConversion::toParameter(value), QVariant(stored));
}

// A value of a whole-number type is a whole number whether a screen wrote it
// or the driver handed it over; a char is a character, and its code ('7' is
// 55) is no number anyone wrote.
void ValueRulesTest::wholeNumberTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("whole");

    QTest::newRow("int") << QVariant(int(7)) << true;
    QTest::newRow("unsigned int") << QVariant(uint(7)) << true;
    // fromValue keeps the exact type. Passed straight to QVariant's constructor, a short would be
    // promoted to int and the row would test int again.
    QTest::newRow("short") << QVariant::fromValue(qint16(7)) << true;
    QTest::newRow("unsigned short") << QVariant::fromValue(quint16(7)) << true;
    QTest::newRow("64-bit") << QVariant(qint64(7)) << true;
    QTest::newRow("unsigned 64-bit") << QVariant(quint64(7)) << true;
    QTest::newRow("char") << QVariant::fromValue(char('7')) << false;
    QTest::newRow("signed char") << QVariant::fromValue((signed char)('7')) << false;
    QTest::newRow("unsigned char") << QVariant::fromValue((unsigned char)('7')) << false;
    // The type decides, not the value: 7.0 has no fraction, yet double is not a whole-number type.
    QTest::newRow("double") << QVariant(7.0) << false;
}

void ValueRulesTest::wholeNumberTypes()
{
    QFETCH(QVariant, value);
    QFETCH(bool, whole);

    QCOMPARE(ValueConversion::isWholeNumberType(value.metaType()), whole);
    QCOMPARE(ValueConversion::kindOfDriverType(value.metaType()) == ColumnKind::Integer, whole);
    const Result<FieldValue> written = ValueConversion::fromWritten(value, ColumnKind::Integer);
    // The types that are not whole-number ones may be refused or converted, but if a value comes
    // back it has to be 7, so a char's code 55 fails the test.
    if (whole)
        QCOMPARE(written.value().integerValue(), 7);
    else if (written.ok())
        QCOMPARE(written.value().integerValue(), 7);
}

// The amounts as the operator typed them, each as the amount it is stored
// as, added up.
void ValueRulesTest::typedAmountsTotal_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("total");

    QTest::newRow("grouped thousands") << QStringList{"1,500", "2,000.5"} << "3500.5";
    QTest::newRow("blanks around") << QStringList{" 7 ", "0"} << "7";
    // 1500 plus -2.5 gives 1497.5; signs and exponents are read for each entry before adding.
    QTest::newRow("exponent") << QStringList{"1.5E3", "-25e-1"} << "1497.5";
    QTest::newRow("fractions") << QStringList{"0.1", "0.2"} << "0.3";
    // 0.00005 rounds up to 0.0001 and 0.00001 rounds to 0, which add up to 0.0001.
    QTest::newRow("rounded to four decimals") << QStringList{"0.00005", "0.00001"} << "0.0001";
    // One unreadable entry refuses the whole total, and the 5 is not returned as a partial sum.
    // The empty text marks that refusal.
    QTest::newRow("not a number") << QStringList{"5", "Rs 5"} << "";
}

void ValueRulesTest::typedAmountsTotal()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, total);

    const Result<Amount> sum = ValueConversion::amountsTotal(typed);
    QCOMPARE(sum.ok(), !total.isEmpty());
    if (sum.ok())
        QCOMPARE(sum.value().toText(), total);
}

void ValueRulesTest::plainNumberTextReadsBack_data()
{
    QTest::addColumn<double>("value");

    constexpr double largest = std::numeric_limits<double>::max();
    // Rounded to fifteen digits this would be 1.79769313486232e308, which lies above the largest
    // double and would read back as out of range. The rows near it probe the same edge.
    QTest::newRow("largest double") << largest;
    QTest::newRow("largest negative double") << -largest;
    QTest::newRow("just below the largest") << std::nextafter(largest, 0.0);
    QTest::newRow("fifteen digits round up to the largest's") << 1.797693134862315e308;
    QTest::newRow("1e308") << 1e308;
    // Written without an exponent, this value and the next need more than three hundred zeros
    // after the point, and the reader has to take texts of that length.
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    QTest::newRow("smallest of all") << std::numeric_limits<double>::denorm_min();
    // The literal itself is stored as 9007199254740992, and fifteen digits make it
    // "9007199254740990". The number changes on the way, but writing it again gives the same text.
    QTest::newRow("beyond 2^53") << 9007199254740993.0;
    QTest::newRow("tenths") << 0.1 + 0.2;
}

// What the plain writer writes, the locale reading reads as a number, and
// writing that number again gives the same text.
void ValueRulesTest::plainNumberTextReadsBack()
{
    QFETCH(double, value);

    const QString text = PlainNumberText(value);
    const std::optional<double> read = LocaleNumber(text, QLocale::c());
    // The message shows the length and the first 40 characters, since the text can run to
    // hundreds.
    QVERIFY2(read.has_value(), qPrintable(QStringLiteral("%1 characters refused: %2").arg(text.size()).arg(text.left(40))));
    QVERIFY2(std::isfinite(*read), qPrintable(text.left(40)));
    // The texts are compared and not the doubles, because fifteen digits do not preserve each
    // double exactly.
    QCOMPARE(PlainNumberText(*read), text);
    QCOMPARE(LeadingNumber(text), *read);
}

// The class is declared in a source file, so the moc output has to be included after it; without
// that, the meta-object code behind Q_OBJECT would be missing at link time.
KELMORA_TEST_MAIN_APPLESS(ValueRulesTest)
#include "tst_valuerules.moc"
