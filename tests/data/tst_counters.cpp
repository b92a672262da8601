#include "connection.h"
#include "frmcustomer.h"
#include "frmemp.h"
#include "frmexpenditure.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "recordscreenprobe.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// Several counters on one shop database: each with its own connection and
// static snapshot, as two computers at the counter (or two processes on one
// SQLite file) work it.

namespace {
QString counterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelmora-test-counter");
}

// Runs the other counter to its end; its error output on failure.
QString runOtherCounter(const QStringList& arguments)
{
    QProcess counter;
    counter.start(counterProgram(), arguments);
    if (!counter.waitForFinished(60000))
        return QStringLiteral("the other counter did not finish");
    if (counter.exitStatus() != QProcess::NormalExit || counter.exitCode() != 0)
        return QStringLiteral("the other counter failed: ") + QString::fromLocal8Bit(counter.readAllStandardError());
    return {};
}

const QStringList ExpenditureAmounts{"material",   "plastic_bag", "hanger",     "printer",  "elect_bill",
                                     "phone_bill", "gas_bill",    "water_bill", "maintain", "stationary"};

void insertEmployee()
{
    TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "Ali"},   {"address", "Street 0"}, {"phone", "555"},
                                      {"salary", "900"},     {"attendance", 30},      {"date", "2001-02-01"},
                                      {"overtime", "0"}});
}

void insertExpenditure()
{
    QVariantMap values{{"date", "2001-01-31"}, {"tot_monthly_expend", "1"}};
    for (const QString& column : ExpenditureAmounts)
        values.insert(column, column == QLatin1String("material") ? "1" : "0");
    TestDatabase::insert(QStringLiteral("monthly_expend"), values);
}

// A table of the shop's as another tool may have made it: no key at all.
void makeExpenditureKeyless()
{
    QStringList columns{QStringLiteral("\"date\" DATE")};
    for (const QString& column : ExpenditureAmounts + QStringList{QStringLiteral("tot_monthly_expend")})
        columns << column + QStringLiteral(" NUMERIC(19,4)");
    TestDatabase::replaceTable(QStringLiteral("monthly_expend"), columns.join(QStringLiteral(", ")));
}

// One record screen with the row both counters work on, and the box whose
// change they make.
struct ScreenCase {
    std::function<RecordScreen*()> make;
    std::function<void()> prepare;  // the table and its one row
    QString table;
    QString box;
    QString column;
    QString filter;  // finds the row for the other process
    QString firstValue;
    QString secondValue;
};

QHash<QString, ScreenCase> screenCases()
{
    const auto order = [] { return new frmCustomer({}); };
    const auto employee = [] { return new frmEmp({}); };
    const auto expenditure = [] { return new frmExpenditure({}); };
    return {
        {"order",
         {order, [] { OrderFixture::insertOrder(QStringLiteral("Ali")); }, "customer", "txtAddress", "address",
          "address = 'Street of Ali'", "First Street", "Second Street"}},
        {"employee",
         {employee, insertEmployee, "emp", "txtAddress", "address", "address = 'Street 0'", "First Street",
          "Second Street"}},
        {"expenditure",
         {expenditure, insertExpenditure, "monthly_expend", "txtMaterial", "material", "material = 1", "5", "7"}},
        {"keyless expenditure",
         {expenditure,
          [] {
              makeExpenditureKeyless();
              insertExpenditure();
          },
          "monthly_expend", "txtMaterial", "material", "material = 1", "5", "7"}},
    };
}

// What the database holds in the column, as the screen writes it.
QString storedValue(const ScreenCase& screenCase)
{
    const QVariant value =
        TestDatabase::scalar(QStringLiteral("select %1 from %2").arg(screenCase.column, screenCase.table));
    if (screenCase.column == QLatin1String("material"))
        return QString::number(value.toDouble());
    return value.toString();
}

// A counter: one record screen, worked as the operator works it.
struct Counter {
    QPointer<RecordScreen> screen;
    RecordScreenProbe probe;

    void open(const ScreenCase& screenCase)
    {
        screen = screenCase.make();
        probe.setScreen(screen);
        QVERIFY(screen->Load());
        screen->show();
    }
    void reopen(const ScreenCase& screenCase)
    {
        delete screen.data();
        open(screenCase);
    }
    ~Counter() { delete screen.data(); }

    void store(const ScreenCase& screenCase, const QString& value) const
    {
        probe.type(screenCase.box, value);
        probe.click("lblUpdate");
    }
    void remove(MessageRecorder& recorder) const
    {
        recorder.answerNext(MessageSeam::Answer::Yes);
        probe.click("lblDelete");
    }
};

enum class FirstAct { Store, Delete };
enum class SecondAct { Store, Delete };
}  // namespace

Q_DECLARE_METATYPE(FirstAct)
Q_DECLARE_METATYPE(SecondAct)

class CountersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup() { m_recorder.reset(); }

    // Both counters open the screen on the same row; the first stores a
    // change or deletes the row, at another screen or in another process.
    // The second's stale copy is then refused, whatever it tries, with the
    // box and a description of what happened, and the first counter's work
    // is what the database holds; opened again, the second screen shows it.
    void staleCopyIsRefusedAndFirstCounterWins_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("otherProcess");
        QTest::addColumn<FirstAct>("first");
        QTest::addColumn<SecondAct>("second");
        const std::pair<const char*, FirstAct> firsts[] = {{"stored", FirstAct::Store}, {"deleted", FirstAct::Delete}};
        const std::pair<const char*, SecondAct> seconds[] = {{"update", SecondAct::Store},
                                                             {"delete", SecondAct::Delete}};
        for (const char* screen : {"order", "employee", "expenditure", "keyless expenditure"}) {
            for (const bool otherProcess : {false, true}) {
                for (const auto& [firstName, first] : firsts) {
                    for (const auto& [secondName, second] : seconds) {
                        QTest::addRow("%s, %s by another %s, then %s", screen, firstName,
                                      otherProcess ? "process" : "screen", secondName)
                            << QString::fromLatin1(screen) << otherProcess << first << second;
                    }
                }
            }
        }
    }

    void staleCopyIsRefusedAndFirstCounterWins()
    {
        QFETCH(QString, screen);
        QFETCH(bool, otherProcess);
        QFETCH(FirstAct, first);
        QFETCH(SecondAct, second);
        const ScreenCase screenCase = screenCases().value(screen);
        screenCase.prepare();

        Counter firstCounter;
        Counter secondCounter;
        if (!otherProcess)
            firstCounter.open(screenCase);
        secondCounter.open(screenCase);
        const QString original = secondCounter.probe.text(screenCase.box);

        if (otherProcess) {
            const QStringList arguments =
                first == FirstAct::Store
                    ? QStringList{"change", screenCase.table, screenCase.filter, screenCase.column,
                                  screenCase.firstValue}
                    : QStringList{"delete", screenCase.table, screenCase.filter};
            const QString failure = runOtherCounter(arguments);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        } else if (first == FirstAct::Store) {
            firstCounter.store(screenCase, screenCase.firstValue);
        } else {
            firstCounter.remove(*m_recorder);
        }
        m_recorder->clear();
        const qint64 rowsAfterFirst = first == FirstAct::Store ? 1 : 0;
        QCOMPARE(TestDatabase::count(screenCase.table), rowsAfterFirst);

        if (second == SecondAct::Store)
            secondCounter.store(screenCase, screenCase.secondValue);
        else
            secondCounter.remove(*m_recorder);
        const QList<MessageSeam::Message>& boxes = m_recorder->messages;
        const qsizetype errorBox = second == SecondAct::Store ? 0 : 1;  // after the question
        QCOMPARE(boxes.size(), errorBox + 1);
        QVERIFY2(boxes[errorBox].text.startsWith(QLatin1String("3640:\r\nAnother counter has changed or deleted "
                                                               "this row since it was read.")),
                 qPrintable(boxes[errorBox].text));
        QVERIFY(boxes[errorBox].text.contains(QLatin1String("close this screen and open it again")));
        QCOMPARE(TestDatabase::count(screenCase.table), rowsAfterFirst);
        if (first == FirstAct::Store)
            QCOMPARE(storedValue(screenCase), screenCase.firstValue);

        // The refusal leaves the screen as it was: the boxes as typed, Back at hand.
        if (second == SecondAct::Store)
            QCOMPARE(secondCounter.probe.text(screenCase.box), screenCase.secondValue);
        else
            QCOMPARE(secondCounter.probe.text(screenCase.box), original);

        m_recorder->clear();
        secondCounter.reopen(screenCase);
        if (first == FirstAct::Store) {
            QCOMPARE(secondCounter.probe.text(screenCase.box), screenCase.firstValue);
            QCOMPARE(secondCounter.probe.recordNumber(), QStringLiteral("1/1"));
            QVERIFY(m_recorder->messages.isEmpty());
        } else {
            QCOMPARE(secondCounter.probe.recordNumber(), QString());
            QCOMPARE(secondCounter.screen->totalRecords(), 0);
        }
    }

    // Another counter is in the middle of a store: Update waits for it, and
    // goes in once it ends. A counter that holds on for longer than the
    // wait gets a box saying so; nothing is stored, and once the other
    // counter is done the same Update goes in.
    void storeWaitsForAnotherCountersStore_data()
    {
        QTest::addColumn<int>("holdMilliseconds");
        QTest::addColumn<bool>("waitedEnough");
        // PostgreSQL gives up after 5 s; SQLite's driver tries a busy
        // statement twice, each time waiting for its timeout: after 10 s.
        QTest::newRow("within the wait") << 1500 << true;
        QTest::newRow("longer than the wait") << (TestDatabase::engine() == Engine::SQLite ? 11000 : 6500) << false;
    }

    void storeWaitsForAnotherCountersStore()
    {
        QFETCH(int, holdMilliseconds);
        QFETCH(bool, waitedEnough);
        const ScreenCase screenCase = screenCases().value(QStringLiteral("order"));
        screenCase.prepare();
        Counter counter;
        counter.open(screenCase);

        QProcess holder;
        holder.start(counterProgram(), {QStringLiteral("hold"), screenCase.table, QString::number(holdMilliseconds)});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("holding"));
        QElapsedTimer waited;
        waited.start();
        counter.store(screenCase, screenCase.firstValue);
        qInfo("Update waited %lld ms for a store of %d ms", waited.elapsed(), holdMilliseconds);
        if (waitedEnough) {
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(storedValue(screenCase), screenCase.firstValue);
        } else {
            QCOMPARE(m_recorder->messages.size(), 1);
            const QString text = m_recorder->messages.first().text;
            QVERIFY2(text.contains(QLatin1String(TestDatabase::engine() == Engine::SQLite
                                                     ? "Another counter kept the database busy"
                                                     : "lock timeout")),
                     qPrintable(text));
            QCOMPARE(storedValue(screenCase), QStringLiteral("Street of Ali"));
        }
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        if (!waitedEnough) {
            m_recorder->clear();
            counter.probe.click("lblUpdate");
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(storedValue(screenCase), screenCase.firstValue);
        }
        QCOMPARE(TestDatabase::count(screenCase.table), 1);
    }

    // Two counters work one shop, each with its order screen open all along:
    // an order stored at either is found at the other by a search for its
    // receipt number, numbered as the search shows it, and is among all the
    // orders, counted and in its place, once the search is removed.
    void countersFindEachOthersNewOrdersBySearch()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        QProcess other;
        other.start(counterProgram(), {QStringLiteral("counter")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        const auto answer = [&other]() -> QString {
            while (!other.canReadLine() && other.state() == QProcess::Running)
                other.waitForReadyRead(30000);
            if (!other.canReadLine())
                qWarning("the other counter: %s", other.readAllStandardError().constData());
            return QString::fromUtf8(other.readLine()).trimmed();
        };
        const auto ask = [&](const QString& command) {
            other.write(command.toUtf8() + '\n');
            return answer().split(QLatin1Char('|'));
        };
        QCOMPARE(answer(), QStringLiteral("ready"));
        const ScreenCase orders = screenCases().value(QStringLiteral("order"));
        Counter here;
        here.open(orders);
        QCOMPARE(here.probe.recordNumber(), QStringLiteral("1/1"));

        const QStringList stored = ask(QStringLiteral("add Bilal"));
        QCOMPARE(stored.mid(1), (QStringList{"Bilal", "2/2", "Normal Data", ""}));
        const QString bilal = stored[0];
        m_recorder->driveNextDialog([&bilal](QDialog& dialog) {
            RecordScreenProbe::search(dialog, QStringLiteral("optReceiptNo"), bilal);
            return dialog.result();
        });
        here.probe.click("cmdCriteria");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(here.probe.text(QStringLiteral("txtCustName")), QStringLiteral("Bilal"));
        QCOMPARE(here.probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(here.probe.status(), QStringLiteral("Searched Data"));
        here.probe.click("cmdNormalize");
        QCOMPARE(here.probe.text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
        QCOMPARE(here.probe.recordNumber(), QStringLiteral("1/2"));
        here.probe.click("lblNext");
        QCOMPARE(here.probe.text(QStringLiteral("txtCustName")), QStringLiteral("Bilal"));
        QCOMPARE(here.probe.recordNumber(), QStringLiteral("2/2"));

        here.probe.click("lblAdd");
        OrderScreenDriver driver;
        driver.screen = qobject_cast<frmCustomer*>(here.screen.data());
        driver.fillValidOrder(QStringLiteral("Chand"));
        here.probe.click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(here.probe.recordNumber(), QStringLiteral("3/3"));
        const QString chand = here.probe.text(QStringLiteral("txtReceiptNo"));

        QCOMPARE(ask(QStringLiteral("find ") + chand), (QStringList{chand, "Chand", "1/1", "Searched Data", ""}));
        QCOMPARE(ask(QStringLiteral("normalize")).mid(1), (QStringList{"Ali", "1/3", "Normal Data", ""}));
        QCOMPARE(ask(QStringLiteral("last")), (QStringList{chand, "Chand", "3/3", "Normal Data", ""}));
        other.write("quit\n");
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
    }

    // Eight counters add two hundred orders each, all at once, and correct
    // each once. Each order is stored once under a receipt number of its
    // own, each screen shows the receipt number of the order it stored, and
    // no counter meets a box (no lock or busy failure).
    void manyCountersAddingAtOnceStoreEveryOrderOnce()
    {
        constexpr int Counters = 8;
        constexpr int OrdersEach = 200;
        std::vector<std::unique_ptr<QProcess>> counters;
        for (int i = 0; i < Counters; ++i) {
            auto counter = std::make_unique<QProcess>();
            counter->start(counterProgram(),
                           {QStringLiteral("add"), QString::number(OrdersEach), QStringLiteral("c%1").arg(i)});
            QVERIFY2(counter->waitForStarted(), qPrintable(counter->errorString()));
            counters.push_back(std::move(counter));
        }
        for (const auto& counter : counters) {
            while (!counter->canReadLine() && counter->state() == QProcess::Running)
                counter->waitForReadyRead(30000);
            QCOMPARE(counter->readLine().trimmed(), QByteArray("ready"));
        }
        QElapsedTimer timer;
        timer.start();
        for (const auto& counter : counters)
            counter->write("go\n");

        QHash<qint64, QString> shown;  // receipt number: the order the screen stored under it
        for (const auto& counter : counters) {
            QVERIFY(counter->waitForFinished(120000));
            QVERIFY2(counter->exitStatus() == QProcess::NormalExit && counter->exitCode() == 0,
                     counter->readAllStandardError().constData());
            const QList<QByteArray> lines = counter->readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines) {
                if (line.isEmpty())
                    continue;
                const QList<QByteArray> parts = line.split(' ');
                QCOMPARE(parts.size(), 2);
                QVERIFY2(!shown.contains(parts[0].toLongLong()), line.constData());
                shown.insert(parts[0].toLongLong(), QString::fromUtf8(parts[1]));
            }
        }
        qInfo("%d counters stored %d orders each in %lld ms", Counters, OrdersEach, timer.elapsed());
        QCOMPARE(shown.size(), Counters * OrdersEach);

        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), qint64(Counters * OrdersEach));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(distinct receipt_no) from customer")).toLongLong(),
                 qint64(Counters * OrdersEach));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(distinct cust_name) from customer")).toLongLong(),
                 qint64(Counters * OrdersEach));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where phone like '555-%'"))
                     .toLongLong(),
                 qint64(Counters * OrdersEach));
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        QSqlQuery stored(connection.database());
        QVERIFY2(stored.exec(QStringLiteral("select receipt_no, cust_name from customer")),
                 qPrintable(stored.lastError().text()));
        int matching = 0;
        while (stored.next()) {
            QCOMPARE(shown.value(stored.value(0).toLongLong()), stored.value(1).toString());
            ++matching;
        }
        QCOMPARE(matching, Counters * OrdersEach);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(CountersTest)
#include "tst_counters.moc"
