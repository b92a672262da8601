#include "connection.h"
#include "errornumbers.h"
#include "performancefigures.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <mutex>
#include <thread>

Q_DECLARE_METATYPE(QList<QDate>)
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

// Many orders in few statements: a multi-row insert per hundred.
void addOrders(const QList<std::pair<QDate, QString>>& orders)
{
    for (qsizetype first = 0; first < orders.size(); first += 100) {
        QStringList rows;
        QVariantList binds;
        for (qsizetype i = first; i < std::min(first + 100, orders.size()); ++i) {
            rows << QStringLiteral("('Customer', ?, ?, 0)");
            binds << orders[i].first << orders[i].second;
        }
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price, tot_qty) values ")
                               + rows.join(QLatin1String(", ")),
                           binds);
    }
}

// The statements a sum sends, as its observer sees them on whichever thread
// runs them; each may be made to cost some time before it runs.
class StatementLog {
public:
    std::function<void(const QString&)> observer(std::chrono::milliseconds cost = {})
    {
        return [this, cost](const QString& statement) {
            {
                const std::lock_guard lock(m_mutex);
                m_statements << statement;
            }
            if (cost.count() > 0)
                std::this_thread::sleep_for(cost);
        };
    }
    QStringList statements() const
    {
        const std::lock_guard lock(m_mutex);
        return m_statements;
    }
    // The statements that sum in the engine, and those that read the rows
    // for the program to add.
    int engineSums() const { return int(statements().filter(QLatin1String("sum(")).size()); }
    int rowReads() const { return int(statements().filter(QLatin1String(" ORDER BY ")).size()); }

private:
    mutable std::mutex m_mutex;
    QStringList m_statements;
};

FigureTotal sumWith(PerformanceFigure figure, const FigurePeriod& period, StatementLog& log, qint64 rowsPerPart = 0,
                    std::chrono::milliseconds cost = {})
{
    SumOptions options;
    options.statementStarted = log.observer(cost);
    options.rowsPerPart = rowsPerPart;
    return PerformanceFigures::sum(figure, period, AppSettings::connection(), options);
}

// The customer table as a shop database made by another tool might hold it,
// its price column of the given type.
void replaceCustomerTable(const QString& priceType)
{
    TestDatabase::replaceTable(QStringLiteral("customer"),
                               QStringLiteral("receipt_no %1, cust_name VARCHAR(255), order_date DATE, price %2, "
                                              "tot_qty INTEGER")
                                   .arg(TestDatabase::assignedKeyType(), priceType));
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

    // Every row counts once, whatever part of the period it falls in.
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

    // However dear each statement, the figures of ten years take a handful
    // of statements: as many as the table's size asks for, not one a day.
    void statementsOverTenYearsStayFewWhateverTheyCost()
    {
        QList<std::pair<QDate, QString>> orders;
        for (QDate day(2001, 1, 1); day <= QDate(2010, 12, 31); day = day.addDays(3))
            orders.append({day, QStringLiteral("1.25")});
        addOrders(orders);
        constexpr qint64 RowsPerPart = 100;
        // The parts, and a few statements that plan them.
        const qint64 mostStatements = orders.size() / RowsPerPart + 8;
        QList<int> sent;
        for (const std::chrono::milliseconds cost : {std::chrono::milliseconds(0), std::chrono::milliseconds(40)}) {
            StatementLog log;
            const FigureTotal total =
                sumWith(PerformanceFigure::Income, period("01/01/2001", "12/31/2010"), log, RowsPerPart, cost);
            QVERIFY2(!total.failure, qPrintable(failureText(total)));
            QCOMPARE(total.total, Amount::fromUnits(orders.size() * 12500));
            QVERIFY2(log.statements().size() <= mostStatements, qPrintable(log.statements().join(QLatin1Char('\n'))));
            sent << int(log.statements().size());
        }
        QCOMPARE(sent.first(), sent.last());
    }

    // A large period is summed in parts at once where the engine lets them
    // be told to have seen one moment: by sub-periods when an index finds
    // the dates, by ranges of rows when the whole table is read anyway.
    void partsCountEveryRowOnce_data()
    {
        QTest::addColumn<bool>("dateIndex");
        QTest::newRow("date index") << true;
        QTest::newRow("no index") << false;
    }

    void partsCountEveryRowOnce()
    {
        QFETCH(bool, dateIndex);
        if (!dateIndex)
            TestDatabase::exec(QStringLiteral("drop index customer_order_date"));
        QList<std::pair<QDate, QString>> orders;
        for (int i = 0; i < 900; ++i)
            orders.append({QDate(2000, 12, 1).addDays(i % 500), QString::number(i % 7) + QStringLiteral(".05")});
        addOrders(orders);
        StatementLog log;
        const FigureTotal total = sumWith(PerformanceFigure::Income, period("01/01/2001", "12/31/2001"), log, 64);
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        Amount expected;
        for (const auto& [day, price] : orders) {
            if (day >= QDate(2001, 1, 1) && day <= QDate(2001, 12, 31))
                expected = expected.plus(Amount::fromDecimalText(price).value()).value();
        }
        QCOMPARE(total.total.toText(), expected.toText());
        QCOMPARE(log.rowReads(), 0);
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            QCOMPARE(log.engineSums(), 1);
            return;
        }
        QVERIFY2(log.engineSums() > 1, qPrintable(log.statements().join(QLatin1Char('\n'))));
        const qsizetype byRows = log.statements().filter(QLatin1String("sum(")).filter(QLatin1String("rowid")).size();
        QCOMPARE(byRows > 0, !dateIndex);
    }

    // Where an index finds the dates, the parts follow the share of the
    // table's rows the period holds: a month of a large table is one part.
    void monthOfALargeTableTakesOnePart()
    {
        QList<std::pair<QDate, QString>> orders;
        for (int i = 0; i < 1000; ++i)
            orders.append({QDate(2001, 1, 1).addDays(i % 1000), QStringLiteral("4")});
        addOrders(orders);
        StatementLog log;
        const FigureTotal total = sumWith(PerformanceFigure::Income, period("03/01/2001", "03/31/2001"), log, 50);
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        QCOMPARE(total.total.toText(), QStringLiteral("124"));
        QCOMPARE(log.engineSums(), 1);
    }

    // A column named rowid hides SQLite's own row positions: its values
    // (Nulls, repeats) divide no table into ranges, and the period is summed
    // whole.
    void tableWithARowidColumnIsSummedWhole()
    {
        TestDatabase::replaceTable(QStringLiteral("customer"),
                                   QStringLiteral("rowid INTEGER, cust_name VARCHAR(255), order_date DATE, "
                                                  "price NUMERIC(19,4), tot_qty INTEGER"));
        QList<std::pair<QDate, QString>> orders;
        for (int i = 0; i < 300; ++i)
            orders.append({QDate(2001, 1, 1).addDays(i % 28), QStringLiteral("3")});
        addOrders(orders);
        TestDatabase::exec(QStringLiteral("update customer set rowid = 1 where price = 3 and order_date < ?"),
                           {QDate(2001, 1, 10)});
        TestDatabase::exec(QStringLiteral("update customer set rowid = 5000 where order_date = ?"), {QDate(2001, 1, 20)});
        StatementLog log;
        const FigureTotal total = sumWith(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"), log, 10);
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        QCOMPARE(total.total.toText(), QStringLiteral("900"));
        QCOMPARE(log.engineSums(), 1);
    }

    // Amounts the engine keeps exactly at four decimals are summed by the
    // engine, Null overtime included, without a row read by the program.
    void engineSumsWhatItHoldsExactly()
    {
        for (int day = 1; day <= 10; ++day)
            addOrder(QDate(2001, 1, day), QStringLiteral("0.1"));
        addOrder(QDate(2001, 1, 20), QStringLiteral("12345678.9999"));
        addOrder(QDate(2001, 1, 21), QStringLiteral("-0.0001"));
        addOrder(QDate(2001, 1, 22), QStringLiteral("150"));
        addEmployee(QDate(2001, 1, 10), QStringLiteral("1000.5"), QStringLiteral("150.25"));
        addEmployee(QDate(2001, 1, 20), QStringLiteral("500"), QString());
        addExpenditure(QDate(2001, 1, 31), QStringLiteral("1500.0001"));
        const QStringList expected{"12345829.9998", "1650.75", "1500.0001"};
        int i = 0;
        for (PerformanceFigure figure :
             {PerformanceFigure::Income, PerformanceFigure::Salary, PerformanceFigure::Expenditure}) {
            StatementLog log;
            const FigureTotal total = sumWith(figure, period("01/01/2001", "01/31/2001"), log);
            QVERIFY2(!total.failure, qPrintable(failureText(total)));
            QCOMPARE(total.total.toText(), expected[i++]);
            QCOMPARE(log.engineSums(), 1);
            QCOMPARE(log.rowReads(), 0);
        }
    }

    // A column of another type than ours, as a database made elsewhere may
    // hold: where the engine cannot add its amounts exactly, the program
    // reads them and adds each as it reads it (to four decimals, a half to
    // the even neighbour).
    void amountsOfOtherColumnTypesAddAsTheProgramReadsThem_data()
    {
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("readByTheProgram");
        QTest::newRow("five decimals") << "NUMERIC" << QStringList{"1.23456", "2.00005", "10"} << "13.2346" << true;
        QTest::newRow("texts") << "TEXT" << QStringList{"12.5", "7.25", "100"} << "119.75" << true;
        // SQLite keeps each as the double nearest to it, which it sums exactly;
        // PostgreSQL's double precision is left to the program.
        QTest::newRow("doubles") << "DOUBLE PRECISION" << QStringList{"0.1", "0.2", "1234.5678"} << "1234.8678"
                                 << (TestDatabase::engine() == Engine::PostgreSQL);
    }

    void amountsOfOtherColumnTypesAddAsTheProgramReadsThem()
    {
        QFETCH(QString, priceType);
        QFETCH(QStringList, prices);
        QFETCH(QString, expected);
        QFETCH(bool, readByTheProgram);
        replaceCustomerTable(priceType);
        for (int i = 0; i < prices.size(); ++i)
            addOrder(QDate(2001, 1, 2 + i), prices[i]);
        addOrder(QDate(2001, 3, 1), QStringLiteral("1000.00001"));
        StatementLog log;
        const FigureTotal total = sumWith(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"), log);
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        QCOMPARE(total.total.toText(), expected);
        QCOMPARE(log.rowReads(), readByTheProgram ? 1 : 0);
    }

    // A total past what an amount holds is an overflow, after the rows
    // before it, whichever engine noticed it first.
    void totalTooLargeIsAnOverflowAfterTheRowsBefore()
    {
        addOrder(QDate(2001, 1, 2), QStringLiteral("40"));
        addOrder(QDate(2001, 1, 10), QStringLiteral("922337203685477"));
        addOrder(QDate(2001, 1, 20), QStringLiteral("1"));
        const FigureTotal total = sum(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"));
        QVERIFY(total.failure);
        QCOMPARE(total.failure->number, ErrorNumber::Overflow);
        QCOMPARE(total.total.toText(), QStringLiteral("40"));
    }

    // A stop asked for while the sum runs ends it without its total: on
    // SQLite no part starts after it, on PostgreSQL the running statement is
    // cancelled (here one that waits for a table another connection locks).
    void stopEndsTheSumWithoutItsTotal()
    {
        QList<std::pair<QDate, QString>> orders;
        for (int i = 0; i < 600; ++i)
            orders.append({QDate(2001, 1, 1).addDays(i % 300), QStringLiteral("2")});
        addOrders(orders);
        Connection locker;
        const bool postgres = TestDatabase::engine() == Engine::PostgreSQL;
        if (postgres) {
            KELMORA_VERIFY_OK(locker.open(AppSettings::connection()));
            QVERIFY(locker.database().transaction());
            QSqlQuery lock(locker.database());
            QVERIFY2(lock.exec(QStringLiteral("LOCK TABLE customer IN ACCESS EXCLUSIVE MODE")),
                     qPrintable(lock.lastError().text()));
        }
        StatementLog log;
        int rounds = 0;
        SumOptions options;
        options.statementStarted = log.observer(std::chrono::milliseconds(30));
        options.rowsPerPart = 50;
        options.parallelParts = 1;
        options.whileSumming = [&rounds] { ++rounds; };
        options.stopAsked = [&rounds] { return rounds >= 3; };
        const FigureTotal total = PerformanceFigures::sum(PerformanceFigure::Income, period("01/01/2001", "12/31/2001"),
                                                          AppSettings::connection(), options);
        if (postgres)
            locker.database().rollback();
        QVERIFY(total.stopped);
        QVERIFY(total.failure);
        QCOMPARE(total.total.toText(), QStringLiteral("0"));
        QCOMPARE(log.rowReads(), 0);
        if (!postgres)
            QVERIFY2(log.engineSums() < 12, qPrintable(log.statements().join(QLatin1Char('\n'))));
    }

    // Rows changed by another connection in the middle of a sum in parts:
    // the parts may have seen the table before and after the change, so the
    // period is summed again in one statement, as of one moment.
    void changeWhilePartsAreSummedIsSummedAsOfOneMoment()
    {
        if (TestDatabase::engine() == Engine::PostgreSQL)
            QSKIP("PostgreSQL sums a period in one statement.");
        for (int day = 1; day <= 10; ++day)
            addOrder(QDate(2001, 1, day), QStringLiteral("10"));
        const ConnectionSettings settings = AppSettings::connection();
        StatementLog log;
        const std::function<void(const QString&)> logged = log.observer();
        int partsStarted = 0;
        SumOptions options;
        options.rowsPerPart = 2;
        options.parallelParts = 1;
        // The second part starts after the first has been summed: every
        // price then doubles, in one transaction.
        options.statementStarted = [&](const QString& statement) {
            logged(statement);
            if (!statement.contains(QLatin1String("sum(")) || ++partsStarted != 2)
                return;
            Connection writer;
            if (!writer.open(settings).ok())
                return;
            QSqlQuery update(writer.database());
            update.exec(QStringLiteral("update customer set price = 20"));
        };
        const FigureTotal total = PerformanceFigures::sum(PerformanceFigure::Income, period("01/01/2001", "01/31/2001"),
                                                          settings, options);
        QVERIFY2(!total.failure, qPrintable(failureText(total)));
        QCOMPARE(total.total.toText(), QStringLiteral("200"));
        QCOMPARE(log.engineSums(), 6);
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

    // Twelve-digit amounts kept as binary numbers (SQLite's REAL, or a
    // double precision column of a shop made elsewhere) add up exactly.
    void twelveDigitDoublesAddExactly()
    {
        if (TestDatabase::engine() == Engine::PostgreSQL)
            TestDatabase::replaceTable(QStringLiteral("monthly_expend"),
                                       QStringLiteral("\"date\" date, tot_monthly_expend double precision"));
        for (const double total : {124124691005.7068, 12207655261.5371, -0.0002})
            TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", tot_monthly_expend) values (?, ?)"),
                               {QDate(2001, 1, 31), total});
        VERIFY_TOTAL(PerformanceFigure::Expenditure, period("01/01/2001", "01/31/2001"), "136332346267.2437");
    }

    // A figure with missing amounts is no figure: the failure says which
    // figure and which rows, by their dates, after every row is read; the
    // total is still the rows added before the first.
    void nullAmountsNameTheFigureAndEachRow_data()
    {
        QTest::addColumn<PerformanceFigure>("figure");
        QTest::addColumn<QList<QDate>>("missing");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("description");
        const QDate january(2001, 1, 1);
        QTest::newRow("one price") << PerformanceFigure::Income << QList<QDate>{january.addDays(19)} << "40"
                                   << "Income is not available: price is missing in the customer row dated 01/20/2001";
        QTest::newRow("three salaries") << PerformanceFigure::Salary
                                        << QList<QDate>{january.addDays(4), january.addDays(9), january.addDays(19)}
                                        << "40"
                                        << "Salary is not available: salary is missing in 3 emp rows dated "
                                           "01/05/2001, 01/10/2001 and 01/20/2001";
        QList<QDate> seven;
        for (int day = 3; day <= 9; ++day)
            seven << QDate(2001, 1, day);
        QTest::newRow("seven totals") << PerformanceFigure::Expenditure << seven << "40"
                                      << "Expenditure is not available: tot_monthly_expend is missing in 7 "
                                         "monthly_expend rows dated 01/03/2001, 01/04/2001, 01/05/2001, 01/06/2001, "
                                         "01/07/2001 and 2 more";
    }

    void nullAmountsNameTheFigureAndEachRow()
    {
        QFETCH(PerformanceFigure, figure);
        QFETCH(QList<QDate>, missing);
        QFETCH(QString, added);
        QFETCH(QString, description);
        const QDate before(2001, 1, 2);
        switch (figure) {
        case PerformanceFigure::Income:
            addOrder(before, QStringLiteral("40"));
            for (const QDate& date : missing)
                TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price) values ('N', ?, NULL)"),
                                   {date});
            addOrder(QDate(2001, 1, 25), QStringLiteral("7"));
            break;
        case PerformanceFigure::Salary:
            // A Null overtime counts nothing and is no failure.
            addEmployee(before, QStringLiteral("40"), QString());
            for (const QDate& date : missing)
                TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary, attendance, \"date\", overtime) "
                                                  "values ('N', NULL, 26, ?, 5)"),
                                   {date});
            break;
        case PerformanceFigure::Expenditure:
            addExpenditure(before, QStringLiteral("40"));
            for (const QDate& date : missing)
                TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", tot_monthly_expend) values (?, NULL)"),
                                   {date});
            break;
        }
        const FigureTotal total = sum(figure, period("01/01/2001", "01/31/2001"));
        QVERIFY(total.failure);
        QCOMPARE(total.failure->number, ErrorNumber::InvalidUseOfNull);
        QCOMPARE(total.failure->description, QStringLiteral("Invalid use of Null: ") + description);
        QCOMPARE(total.total.toText(), added);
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
