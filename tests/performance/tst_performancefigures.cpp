#include "performancefigures.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDate>
#include <QTest>

Q_DECLARE_METATYPE(FigurePeriod::Verdict)
Q_DECLARE_METATYPE(PerformanceFigure)

namespace {
void addOrder(const QDate& date, const QString& price)
{
    TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price, tot_qty) values (?, ?, ?, 0)"),
                       {QStringLiteral("Customer"), date, price});
}

void addEmployee(const QDate& date, const QString& salary, const QString& overtime)
{
    // A Null overtime goes in as the word, so that no driver has to guess
    // the type of an unbound Null.
    const QString overtimeValue = overtime.isNull() ? QStringLiteral("NULL") : QStringLiteral("?");
    QVariantList binds{QStringLiteral("Employee"), salary, date};
    if (!overtime.isNull())
        binds << overtime;
    TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary, attendance, \"date\", overtime) "
                                      "values (?, ?, 26, ?, %1)")
                           .arg(overtimeValue),
                       binds);
}

void addExpenditure(const QDate& date, const QString& total)
{
    TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", tot_monthly_expend) values (?, ?)"),
                       {date, total});
}

FigurePeriod period(const char* first, const char* second)
{
    return FigurePeriod::test(QLatin1String(first), QLatin1String(second));
}

FigureTotal sum(PerformanceFigure figure, const FigurePeriod& period)
{
    return PerformanceFigures::sum(figure, period, AppSettings::connection());
}

QString failureText(const FigureTotal& total)
{
    return total.failure ? QStringLiteral("%1: %2").arg(total.failure->number).arg(total.failure->description)
                         : QString();
}

// The figure's total as its text, failing the test on a failure.
#define VERIFY_TOTAL(figure, period, expected)                                  \
    do {                                                                        \
        const FigureTotal verifiedTotal = sum(figure, period);                  \
        QVERIFY2(!verifiedTotal.failure, qPrintable(failureText(verifiedTotal))); \
        QCOMPARE(verifiedTotal.total.toText(), QStringLiteral(expected));       \
    } while (false)
}  // namespace

class PerformanceFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    void periodIsTested_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<FigurePeriod::Verdict>("verdict");
        QTest::addColumn<QDate>("lower");
        QTest::addColumn<QDate>("upper");
        using V = FigurePeriod::Verdict;
        const QDate jan1(2001, 1, 1);
        const QDate jan28(2001, 1, 28);
        QTest::newRow("both empty") << "" << "" << V::NotDates << QDate() << QDate();
        QTest::newRow("second empty") << "01/01/2001" << "" << V::NotDates << QDate() << QDate();
        QTest::newRow("no such day") << "02/30/2001" << "03/31/2001" << V::NotDates << QDate() << QDate();
        QTest::newRow("day first") << "28/01/2001" << "01/01/2001" << V::NotDates << QDate() << QDate();
        QTest::newRow("27 days apart") << "01/01/2001" << "01/28/2001" << V::Valid << jan1 << jan28;
        QTest::newRow("26 days apart") << "01/01/2001" << "01/27/2001" << V::TooShort << jan1 << QDate(2001, 1, 27);
        QTest::newRow("27 days apart, later first") << "01/28/2001" << "01/01/2001" << V::Valid << jan1 << jan28;
        QTest::newRow("26 days apart, later first") << "01/27/2001" << "01/01/2001" << V::TooShort << jan1
                                                    << QDate(2001, 1, 27);
        QTest::newRow("same day") << "01/01/2001" << "01/01/2001" << V::TooShort << jan1 << jan1;
        QTest::newRow("over a leap day") << "02/15/2004" << "03/13/2004" << V::Valid << QDate(2004, 2, 15)
                                         << QDate(2004, 3, 13);
    }

    void periodIsTested()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(FigurePeriod::Verdict, verdict);
        QFETCH(QDate, lower);
        QFETCH(QDate, upper);
        const FigurePeriod tested = FigurePeriod::test(first, second);
        QCOMPARE(tested.verdict, verdict);
        if (verdict != FigurePeriod::Verdict::NotDates) {
            QCOMPARE(tested.lower, lower);
            QCOMPARE(tested.upper, upper);
        }
    }

    void incomeCountsFirstAndLastDayOnly()
    {
        addOrder(QDate(2000, 12, 31), QStringLiteral("1000"));
        addOrder(QDate(2001, 1, 1), QStringLiteral("100"));
        addOrder(QDate(2001, 1, 15), QStringLiteral("20.5"));
        addOrder(QDate(2001, 1, 28), QStringLiteral("3"));
        addOrder(QDate(2001, 1, 29), QStringLiteral("2000"));
        VERIFY_TOTAL(PerformanceFigure::Income, period("01/01/2001", "01/28/2001"), "123.5");
        // Typed the other way round, the period holds the same rows.
        VERIFY_TOTAL(PerformanceFigure::Income, period("01/28/2001", "01/01/2001"), "123.5");
    }

    void salaryAddsOvertimeAndNullOvertimeCountsNothing()
    {
        addEmployee(QDate(2001, 1, 10), QStringLiteral("1000"), QStringLiteral("150"));
        VERIFY_TOTAL(PerformanceFigure::Salary, period("01/01/2001", "01/31/2001"), "1150");
        addEmployee(QDate(2001, 1, 20), QStringLiteral("500"), QString());
        addEmployee(QDate(2001, 2, 20), QStringLiteral("700"), QStringLiteral("70"));
        VERIFY_TOTAL(PerformanceFigure::Salary, period("01/01/2001", "01/31/2001"), "1650");
    }

    void expenditureAddsMonthlyTotals()
    {
        addExpenditure(QDate(2001, 1, 31), QStringLiteral("1500.25"));
        addExpenditure(QDate(2001, 2, 28), QStringLiteral("999.75"));
        addExpenditure(QDate(2001, 3, 31), QStringLiteral("10"));
        VERIFY_TOTAL(PerformanceFigure::Expenditure, period("01/01/2001", "02/28/2001"), "2500");
    }

    // Fixed-point sums: ten times 0.1 is 1, not 0.9999999999999999.
    void amountsAddExactly()
    {
        for (int day = 1; day <= 10; ++day)
            addOrder(QDate(2001, 1, day), QStringLiteral("0.1"));
        addOrder(QDate(2001, 1, 20), QStringLiteral("12345678.9999"));
        VERIFY_TOTAL(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"), "12345679.9999");
    }

    void emptyPeriodIsZeroWithoutFailure_data()
    {
        QTest::addColumn<PerformanceFigure>("figure");
        QTest::newRow("income") << PerformanceFigure::Income;
        QTest::newRow("salary") << PerformanceFigure::Salary;
        QTest::newRow("expenditure") << PerformanceFigure::Expenditure;
    }

    void emptyPeriodIsZeroWithoutFailure()
    {
        QFETCH(PerformanceFigure, figure);
        addOrder(QDate(2002, 6, 1), QStringLiteral("10"));
        addEmployee(QDate(2002, 6, 1), QStringLiteral("10"), QStringLiteral("1"));
        addExpenditure(QDate(2002, 6, 1), QStringLiteral("10"));
        VERIFY_TOTAL(figure, period("01/01/2001", "12/31/2001"), "0");
    }

    // The period is read in spans of days: every row counts once, whatever
    // day a span begins or ends on.
    void longPeriodCountsEveryDayOnce()
    {
        const QDate first(2001, 1, 1);
        constexpr int Days = 400;
        for (int day = 0; day < Days; ++day)
            addOrder(first.addDays(day), QStringLiteral("1"));
        int rounds = 0;
        const FigureTotal total = PerformanceFigures::sum(PerformanceFigure::Income, period("01/01/2001", "02/04/2002"),
                                                          AppSettings::connection(), [&rounds] { ++rounds; });
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        QCOMPARE(total.total.toText(), QStringLiteral("400"));
        QVERIFY(rounds >= 1);
        VERIFY_TOTAL(PerformanceFigure::Income, period("01/02/2001", "02/03/2002"), "398");
    }

    void profitIsIncomeLessSalaryAndExpenditure()
    {
        const Result<Amount> profit =
            PerformanceFigures::profit(Amount::fromUnits(5000'0000), Amount::fromUnits(3000'0000),
                                       Amount::fromUnits(2500'0000));
        KELMORA_VERIFY_OK(profit);
        QCOMPARE(profit.value().toText(), QStringLiteral("-500"));
    }

    void unreachableDatabaseIsAFailure()
    {
        TestDatabase::removeDataSource();
        const FigureTotal total = sum(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"));
        QVERIFY(total.failure);
        QVERIFY(!total.failure->description.isEmpty());
        QCOMPARE(total.total.toText(), QStringLiteral("0"));
    }

    // The rows before the failing one stay in the figure.
    void nullPriceIsAFailureAfterTheRowsBefore()
    {
        addOrder(QDate(2001, 1, 2), QStringLiteral("40"));
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price) values ('No price', ?, NULL)"),
                           {QDate(2001, 1, 20)});
        const FigureTotal total = sum(PerformanceFigure::Income, period("01/01/2001", "01/01/2002"));
        QVERIFY(total.failure);
        QCOMPARE(total.failure->number, ErrorNumber::InvalidUseOfNull);
        QCOMPARE(total.total.toText(), QStringLiteral("40"));
    }

    void priceThatIsNoNumberIsAFailure()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("Only SQLite keeps a text in an amount column.");
        addOrder(QDate(2001, 1, 2), QStringLiteral("40"));
        addOrder(QDate(2001, 1, 20), QStringLiteral("forty"));
        const FigureTotal total = sum(PerformanceFigure::Income, period("01/01/2001", "01/01/2002"));
        QVERIFY(total.failure);
        QCOMPARE(total.failure->number, ErrorNumber::TypeMismatch);
        QVERIFY2(total.failure->description.contains(QLatin1String("forty")), qPrintable(total.failure->description));
        QCOMPARE(total.total.toText(), QStringLiteral("40"));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(PerformanceFiguresTest)

#include "tst_performancefigures.moc"
