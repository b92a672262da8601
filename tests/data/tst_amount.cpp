/*
 * Checks Amount, a money value held as a signed 64-bit count of ten-thousandths, so that 0.1 is
 * 1000 units. Rows of input and expected output are fed to Amount as text, doubles or raw counts.
 * Results are mostly compared as unit counts, which keeps a fault in the text form from hiding one
 * in the reading. A refused input comes back as a result carrying an error number, Overflow for
 * values out of range and TypeMismatch for what is no number, so the tests look at ok() before
 * they choose between value() and error().
 */
#include "amount.h"

#include "valuerules.h"

#include "testrun.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
// As money this is 922337203685477.5807. The negative limit lies one unit further from zero, so it
// has no positive counterpart.
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();
}  // namespace

// Money values: exact reading of decimal texts, rounding to four decimals,
// overflow reported instead of wrapped, and the plain text form.
class AmountTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a test by its name plus "_data". Rename both slots together, or
    // QFETCH finds no data.
    void decimalTextRoundTrip_data();
    void decimalTextRoundTrip();
    void readsTheLocaleReading_data();
    void readsTheLocaleReading();
    void halfToEvenBeyondFourDecimals_data();
    void halfToEvenBeyondFourDecimals();
    void overflowNearTheLimit_data();
    void overflowNearTheLimit();
    void unreadableTextIsTypeMismatch_data();
    void unreadableTextIsTypeMismatch();
    void fromDouble_data();
    void fromDouble();
    void toDoubleIsTheNearestDouble_data();
    void toDoubleIsTheNearestDouble();
    void plusAndMinus_data();
    void plusAndMinus();
    void textForm_data();
    void textForm();
    void significantDigits_data();
    void significantDigits();
    void utf8ReadingAgreesWithTheTextReading_data();
    void utf8ReadingAgreesWithTheTextReading();
};

void AmountTest::decimalTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one tenth") << "0.1" << qint64(1000) << "0.1";
    QTest::newRow("price") << "1850.5" << qint64(18505000) << "1850.5";
    QTest::newRow("all four decimals") << "12345678.1234" << qint64(123456781234) << "12345678.1234";
    QTest::newRow("negative") << "-50.25" << qint64(-502500) << "-50.25";
    QTest::newRow("whole") << "900" << qint64(9000000) << "900";
    QTest::newRow("trailing zeros") << "150.5000" << qint64(1505000) << "150.5";
    QTest::newRow("leading zeros") << "0001.10" << qint64(11000) << "1.1";
    // 1.5E3 is 1500, and 1500 times 10000 gives 15000000 units.
    QTest::newRow("exponent") << "1.5E3" << qint64(15000000) << "1500";
    QTest::newRow("negative exponent") << "2.5e-3" << qint64(25) << "0.0025";
    QTest::newRow("smallest unit") << "1e-4" << qint64(1) << "0.0001";
    QTest::newRow("plus sign") << "+7" << qint64(70000) << "7";
    QTest::newRow("no integer digits") << "-.5" << qint64(-5000) << "-0.5";
    QTest::newRow("no fraction digits") << "5." << qint64(50000) << "5";
    // An integer count has no negative zero, so the sign disappears in the text form.
    QTest::newRow("negative zero") << "-0.0" << qint64(0) << "0";
    // Sixteen significant digits, one more than the fifteen a double is sure to keep, so reading
    // by way of a double would risk the last one.
    QTest::newRow("beyond double precision") << "123456789012.3456" << qint64(1234567890123456)
                                             << "123456789012.3456";
}

void AmountTest::decimalTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QFETCH(QString, shown);

    const auto amount = Amount::fromDecimalText(text);
    // The conditional asks for error() only when there is one.
    QVERIFY2(amount.ok(), qPrintable(amount.ok() ? QString() : amount.error().description));
    QCOMPARE(amount.value().units(), units);
    QCOMPARE(amount.value().toText(), shown);
    // The shortened text must lose nothing: "150.5000" is shown as "150.5", and both read as
    // 1505000 units.
    QCOMPARE(Amount::fromDecimalText(shown).value(), amount.value());
}

// What the operator types goes through the locale reading first; its C form
// must read exactly, exponent included.
void AmountTest::readsTheLocaleReading_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("units");

    // In German the dot groups and the comma starts the decimals, so this is 1850.5 and not
    // 1.8505.
    QTest::newRow("grouped with comma") << "1.850,5" << qint64(18505000);
    QTest::newRow("all four decimals") << "12.345.678,1234" << qint64(123456781234);
    QTest::newRow("exponent") << "-1,5E3" << qint64(-15000000);
    QTest::newRow("fraction only") << ",25" << qint64(2500);
}

void AmountTest::readsTheLocaleReading()
{
    QFETCH(QString, typed);
    QFETCH(qint64, units);

    // The locale is fixed, so the outcome does not depend on the settings of the machine. The
    // result may be empty and is checked before it is dereferenced.
    const auto cForm = LocaleNumberText(typed, QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(cForm);
    const auto amount = Amount::fromDecimalText(*cForm);
    QVERIFY(amount.ok());
    QCOMPARE(amount.value().units(), units);
}

void AmountTest::halfToEvenBeyondFourDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");

    QTest::newRow("half to even zero") << "0.00005" << qint64(0);
    QTest::newRow("half up to even") << "0.00015" << qint64(2);
    QTest::newRow("half down to even") << "0.00025" << qint64(2);
    // Digits after the 5 matter: 2.50001 units is more than a half and goes up to 3.
    QTest::newRow("just above half") << "0.000250001" << qint64(3);
    // Rounding must happen in one step. Taking 1.4999 units first to 1.5 and then to even would
    // give 2 instead of 1.
    QTest::newRow("just below half") << "0.00014999" << qint64(1);
    QTest::newRow("negative half up") << "-0.00015" << qint64(-2);
    QTest::newRow("negative half down") << "-0.00025" << qint64(-2);
    QTest::newRow("larger value down") << "1.23445" << qint64(12344);
    QTest::newRow("larger value up") << "1.23455" << qint64(12346);
    QTest::newRow("half by exponent") << "1.5e-4" << qint64(2);
    // The 9 stands far behind the first dropped digit, which is 0. In the next row it is the first
    // dropped digit itself, and 0.9 units rounds up to 1.
    QTest::newRow("far below a unit") << "0.00000000009" << qint64(0);
    QTest::newRow("tenth of a unit less") << "0.00009" << qint64(1);
    // The exponent does not fit in 32 bits. The value still has to settle at zero without an
    // error.
    QTest::newRow("vanishing exponent") << "9e-1000000000000" << qint64(0);
}

void AmountTest::halfToEvenBeyondFourDecimals()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);

    const auto amount = Amount::fromDecimalText(text);
    QVERIFY(amount.ok());
    QCOMPARE(amount.value().units(), units);
}

// The range is judged after rounding, not on the digits as written. Rows that do not fit carry a
// zero count that is never compared.
void AmountTest::overflowNearTheLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("units");

    QTest::newRow("largest") << "922337203685477.5807" << true << MaxUnits;
    QTest::newRow("one unit more") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("smallest") << "-922337203685477.5808" << true << MinUnits;
    QTest::newRow("one unit less") << "-922337203685477.5809" << false << qint64(0);
    QTest::newRow("rounds down to largest") << "922337203685477.58074999" << true << MaxUnits;
    // 5807.5 ten-thousandths goes to the even 5808, one unit past the largest count.
    QTest::newRow("rounds up past largest") << "922337203685477.58075" << false << qint64(0);
    // 5808.5 ten-thousandths stays at the even 5808, which the negative side can still hold. The
    // next row is just over the half, becomes 5809 and no longer fits.
    QTest::newRow("half stays at smallest") << "-922337203685477.58085" << true << MinUnits;
    QTest::newRow("rounds up past smallest") << "-922337203685477.580851" << false << qint64(0);
    QTest::newRow("exponent past range") << "1e15" << false << qint64(0);
    // 9.2e14 gives 9.2e18 units, just below the limit of about 9.22e18, whereas 1e15 would need
    // 1e19.
    QTest::newRow("exponent within range") << "9.2e14" << true << qint64(9200000000000000000);
    QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("huge exponent") << "1e1000000000000" << false << qint64(0);
    // Zero stays zero under any power of ten, so the exponent alone must not decide on overflow.
    QTest::newRow("zero with huge exponent") << "0e1000000000000" << true << qint64(0);
}

void AmountTest::overflowNearTheLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(qint64, units);

    const auto amount = Amount::fromDecimalText(text);
    QCOMPARE(amount.ok(), fits);
    if (fits) {
        QCOMPARE(amount.value().units(), units);
    } else {
        QCOMPARE(amount.error().number, ErrorNumber::Overflow);
        QVERIFY(!amount.error().description.isEmpty());
    }
}

void AmountTest::unreadableTextIsTypeMismatch_data()
{
    QTest::addColumn<QString>("text");

    // Only the plain C form is read here: blanks are not trimmed, a comma is neither grouping nor
    // decimal sign, and an exponent needs whole digits. The empty text gets a row name of its own
    // so that it can be recognised in the test output.
    for (const char* text : {"", "abc", ".", "+", "1.2.3", "1e", "1e+", "1e5.5", "--1", "e5", " 12", "12 ",
                             "1,000", "12,5", "0x10", "nan", "inf", "12abc"})
        QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
}

void AmountTest::unreadableTextIsTypeMismatch()
{
    QFETCH(QString, text);

    const auto amount = Amount::fromDecimalText(text);
    QVERIFY(!amount.ok());
    QCOMPARE(amount.error().number, ErrorNumber::TypeMismatch);
    QVERIFY(!amount.error().description.isEmpty());
}

void AmountTest::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("errorNumber");
    QTest::addColumn<qint64>("units");

    // Zero plays two parts: in the error column it means success, and in the units column it fills
    // rows whose count is not compared.
    const qint64 none = 0;
    QTest::newRow("one tenth") << 0.1 << none << qint64(1000);
    QTest::newRow("price") << 1850.5 << none << qint64(18505000);
    QTest::newRow("all four decimals") << 12345678.1234 << none << qint64(123456781234);
    QTest::newRow("negative") << -50.25 << none << qint64(-502500);
    QTest::newRow("whole") << 900.0 << none << qint64(9000000);
    // Rounded as the decimal they were stored as, not their binary neighbour.
    QTest::newRow("stored half stays even") << 2.00005 << none << qint64(20000);
    // 2.00015 is 20001.5 units and goes to the even 20002, whichever side of the half the binary
    // value lies on. Likewise 2.00005 is 20000.5 units and goes to 20000.
    QTest::newRow("stored half goes even") << 2.00015 << none << qint64(20002);
    QTest::newRow("tiny") << 1e-9 << none << qint64(0);
    QTest::newRow("large within range") << 9.2e14 << none << qint64(9200000000000000000);
    QTest::newRow("beyond range") << 1e16 << ErrorNumber::Overflow << none;
    QTest::newRow("negative beyond range") << -1e300 << ErrorNumber::Overflow << none;
    // Infinity counts as too large, but NaN has no size at all and is therefore a type mismatch.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << ErrorNumber::Overflow << none;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << ErrorNumber::TypeMismatch << none;
}

void AmountTest::fromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, errorNumber);
    QFETCH(qint64, units);

    const auto amount = Amount::fromDouble(value);
    QCOMPARE(amount.ok(), errorNumber == 0);
    if (amount.ok())
        QCOMPARE(amount.value().units(), units);
    else
        QCOMPARE(amount.error().number, errorNumber);
}

void AmountTest::toDoubleIsTheNearestDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("nearest");

    // The compiler reads each literal to its nearest double, rounding once.
    QTest::newRow("one unit") << "0.0001" << 0.0001;
    QTest::newRow("price") << "-50.25" << -50.25;
    // This is 2^53 - 1 units, below the point where a double starts to skip whole numbers.
    QTest::newRow("last exact unit count") << "900719925474.0991" << 900719925474.0991;
    // This is 2^53 + 1 units, which no double can hold. Converting the count first and dividing by
    // 10000 afterwards would round twice and could miss the nearest double.
    QTest::newRow("first unit count beyond 2^53") << "900719925474.0993" << 900719925474.0993;
    QTest::newRow("above 2^53 units") << "66321244394908.6" << 66321244394908.6;
    QTest::newRow("negative above 2^53 units") << "-66321244394908.6" << -66321244394908.6;
    QTest::newRow("four decimals, fifteen whole digits") << "123456789012345.6789" << 123456789012345.6789;
    QTest::newRow("largest") << "922337203685477.5807" << 922337203685477.5807;
    QTest::newRow("smallest") << "-922337203685477.5808" << -922337203685477.5808;
}

// The way back is tried only below 1e11. Up to eleven whole digits and four decimals make fifteen
// significant digits, which a double keeps for any decimal number.
void AmountTest::toDoubleIsTheNearestDouble()
{
    QFETCH(QString, text);
    QFETCH(double, nearest);

    const auto amount = Amount::fromDecimalText(text);
    QVERIFY(amount.ok());
    // QCOMPARE would let doubles differ in their last bits.
    const double converted = amount.value().toDouble();
    // Seventeen significant digits tell any two doubles apart, so the message shows a difference
    // that a shorter form could hide.
    QVERIFY2(converted == nearest, qPrintable(QStringLiteral("%1 is not the nearest double %2")
                                                   .arg(QString::number(converted, 'g', 17), QString::number(nearest, 'g', 17))));
    // And the double reads back as the same amount wherever it can hold it.
    if (std::fabs(nearest) < 1e11)
        QCOMPARE(Amount::fromDouble(amount.value().toDouble()).value(), amount.value());
}

// Limits are approached from both sides: the last sum that fits, then one unit more. Signed
// overflow is undefined in C++, so it has to be detected without relying on a wrapped result.
void AmountTest::plusAndMinus_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("result");

    QTest::newRow("tenths add exactly") << qint64(1000) << true << qint64(2000) << true << qint64(3000);
    QTest::newRow("subtract past zero") << qint64(502500) << false << qint64(1005000) << true << qint64(-502500);
    QTest::newRow("up to largest") << MaxUnits - 1 << true << qint64(1) << true << MaxUnits;
    QTest::newRow("past largest") << MaxUnits << true << qint64(1) << false << qint64(0);
    QTest::newRow("down to smallest") << MinUnits + 1 << false << qint64(1) << true << MinUnits;
    QTest::newRow("past smallest") << MinUnits << false << qint64(1) << false << qint64(0);
    // 0 - MinUnits would be MaxUnits + 1. Subtraction therefore cannot be done by negating the
    // right side and adding it.
    QTest::newRow("negating smallest") << qint64(0) << false << MinUnits << false << qint64(0);
    // Neither operand is near the limit, but the sum is MinUnits - 1, one unit too low.
    QTest::newRow("two large negatives") << MinUnits / 2 - 1 << true << MinUnits / 2 << false << qint64(0);
}

void AmountTest::plusAndMinus()
{
    QFETCH(qint64, left);
    QFETCH(bool, adding);
    QFETCH(qint64, right);
    QFETCH(bool, fits);
    QFETCH(qint64, result);

    // Raw counts leave the text reading out of it, so a failure here points to the arithmetic.
    const Amount a = Amount::fromUnits(left);
    const Amount b = Amount::fromUnits(right);
    const auto outcome = adding ? a.plus(b) : a.minus(b);
    QCOMPARE(outcome.ok(), fits);
    if (fits)
        QCOMPARE(outcome.value().units(), result);
    else
        QCOMPARE(outcome.error().number, ErrorNumber::Overflow);
}

void AmountTest::textForm_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << qint64(9000000) << "900";
    // Division and remainder both come out negative, -50 and -2500, yet the sign may appear only
    // once.
    QTest::newRow("negative fraction") << qint64(-502500) << "-50.25";
    QTest::newRow("smallest unit") << qint64(1) << "0.0001";
    // The whole part is 0 and carries no sign, so the minus has to come from the count itself.
    QTest::newRow("negative below one") << qint64(-5000) << "-0.5";
    // Ten units are the decimals 0010: the leading zeros must be kept and only the trailing one
    // dropped.
    QTest::newRow("inner zero kept") << qint64(10) << "0.001";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("no thousands separators") << qint64(12345678900000) << "1234567890";
    QTest::newRow("largest") << MaxUnits << "922337203685477.5807";
    // The smallest count cannot be negated within qint64, so its digits need another way than
    // printing the positive value behind a minus.
    QTest::newRow("smallest") << MinUnits << "-922337203685477.5808";
}

void AmountTest::textForm()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);

    QCOMPARE(Amount::fromUnits(units).toText(), text);
    // Each expected text must also read back as the count it came from, the two limits included.
    QCOMPARE(Amount::fromDecimalText(text).value().units(), units);
}

// Counts from the first to the last digit that is not zero, across the decimal point. 0.0105 has
// 1, 0 and 5, which makes three, and zero itself has none.
void AmountTest::significantDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("trailing zeros of a whole number") << "1200" << 2;
    QTest::newRow("leading zeros of a fraction") << "0.0105" << 3;
    QTest::newRow("sign not counted") << "-99999999999.9999" << 15;
    // Fifteen whole digits and one decimal: the zeros between the 1 and the 5 count.
    QTest::newRow("zeros inside count") << "100000000000000.5" << 16;
    QTest::newRow("largest") << "922337203685477.5807" << 19;
}

void AmountTest::significantDigits()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QCOMPARE(Amount::fromDecimalText(text).value().significantDigits(), digits);
}

void AmountTest::utf8ReadingAgreesWithTheTextReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "1850.5";
    QTest::newRow("negative, four decimals") << "-12345678.1234";
    QTest::newRow("fourteen whole digits") << "99999999999999.9999";
    // Fifteen whole digits can be too many, as here, or still fit, as in the next row, so the
    // length alone does not settle the range.
    QTest::newRow("fifteen whole digits") << "999999999999999";
    QTest::newRow("largest") << "922337203685477.5807";
    QTest::newRow("beyond the largest") << "922337203685477.5808";
    QTest::newRow("thirty digits") << "123456789012345678901234567890";
    // A fifth decimal calls for rounding: 123456.5 units goes to the even 123456 in both readings.
    QTest::newRow("five decimals") << "12.34565";
    QTest::newRow("exponent") << "1.5E3";
    QTest::newRow("blanks around") << " 12.5 ";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
}

// Whole tables of amounts are read from the driver's UTF-8 text: that
// reading, shortcut and all, gives what the text reading gives.
void AmountTest::utf8ReadingAgreesWithTheTextReading()
{
    QFETCH(QString, text);
    // Only the text side is trimmed by the test, because fromDecimalText() refuses blanks. The
    // UTF-8 reading gets them as they are and has to cope with them itself.
    const Result<Amount> fromText = Amount::fromDecimalText(text.trimmed());
    const Result<Amount> fromUtf8 = Amount::fromDecimalUtf8(text.toUtf8());
    // Agreement covers refusals too: when both fail, the whole errors are compared and not just
    // their numbers.
    QCOMPARE(fromUtf8.ok(), fromText.ok());
    if (fromText.ok())
        QCOMPARE(fromUtf8.value().units(), fromText.value().units());
    else
        QCOMPARE(fromUtf8.error(), fromText.error());
}

KELMORA_TEST_MAIN_APPLESS(AmountTest)
#include "tst_amount.moc"
