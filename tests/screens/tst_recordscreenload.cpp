#include "connection.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "readpace.h"
#include "recordscreen.h"
#include "settings.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <chrono>

namespace {
// The order screen with its table read slowed down by a pause after every
// block (ReadPace::pauseAfterBlock).
class SlowOrderScreen : public frmCustomer {
public:
    explicit SlowOrderScreen(std::chrono::milliseconds pause) : frmCustomer({}) { recordSet().setReadPacing(pause); }
    bool stillReading() { return recordSet().loading(); }
};
}  // namespace

// The order screen over a table large enough to be read behind its first
// rows, the reading slowed down so that the operator acts while it runs:
// the first order shows at once, and whatever needs every row waits for
// them and shows what a whole load shows.
class RecordScreenLoadTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    static constexpr int Orders = 4000;
    // The read's pace: a pause per so many orders, whatever orders the
    // engine reads per block.
    static constexpr int PacedOrders = 256;
    std::unique_ptr<MessageRecorder> m_recorder;
    std::chrono::milliseconds m_pause{0};

    // The screens opened next pause for this long per PacedOrders orders.
    void paceReads(std::chrono::milliseconds pause)
    {
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        m_pause = ReadPace{pause, PacedOrders}.pauseAfterBlock(connection, QStringLiteral("customer"));
    }

    // The driver's open, on a screen that reads at the test's pace.
    void open()
    {
        screen = new SlowOrderScreen(m_pause);
        QVERIFY(screen->Load());
        screen->show();
    }

    static void insertOrders(int orders = Orders)
    {
        TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO customer (cust_name, price) SELECT 'R' || (%2 + i), 100 FROM n")
                               .arg(orders)
                               .arg(TestDatabase::count(QStringLiteral("customer"))));
    }

    void openWhileLoading()
    {
        open();
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("R1"));
        // The count is not known before every row is in.
        QCOMPARE(recordNumber(), QString());
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        insertOrders();
        m_recorder = std::make_unique<MessageRecorder>();
        paceReads(std::chrono::milliseconds(25));
    }

    void cleanup()
    {
        m_pause = {};
        close();
        m_recorder.reset();
    }

    void firstOrderShownAtOnceAndCountedOnceEveryRowIsIn()
    {
        openWhileLoading();
        click(QStringLiteral("lblNext"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("R2"));
        QTRY_COMPARE_WITH_TIMEOUT(recordNumber(), QStringLiteral("2/%1").arg(Orders), 30000);
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void lastDuringTheLoadShowsTheLastOrder()
    {
        openWhileLoading();
        click(QStringLiteral("lblLast"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("R%1").arg(Orders));
        QCOMPARE(recordNumber(), QStringLiteral("%1/%1").arg(Orders));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void searchDuringTheLoadFindsEveryMatch()
    {
        openWhileLoading();
        screen->FilterRecordSet(QStringLiteral("cust_name like '*399*'"));
        QCOMPARE(status(), QStringLiteral("Searched Data"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("R399"));
        // R399, R1399, R2399, R3399, R3990 to R3999
        QCOMPARE(recordNumber(), QStringLiteral("1/14"));
    }

    // A table read in several ranges: Add shows the last order at once, and
    // the new order is stored before the rest is in, numbered once it is.
    void addDuringTheLoadIsStoredAtOnce()
    {
        constexpr int ManyOrders = 40000;
        insertOrders(ManyOrders - Orders);
        openWhileLoading();
        click(QStringLiteral("lblAdd"));
        fillValidOrder(QStringLiteral("Added While Loading"));
        click(QStringLiteral("lblUpdate"));
        QVERIFY(static_cast<SlowOrderScreen*>(screen.data())->stillReading());
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM customer WHERE cust_name = ?"),
                                      {QStringLiteral("Added While Loading")})
                     .toLongLong(),
                 1);
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("Added While Loading"));
        QTRY_COMPARE_WITH_TIMEOUT(recordNumber(), QStringLiteral("%1/%1").arg(ManyOrders + 1), 60000);
        click(QStringLiteral("lblPrevious"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("R%1").arg(ManyOrders));
        QCOMPARE(recordNumber(), QStringLiteral("%1/%2").arg(ManyOrders).arg(ManyOrders + 1));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void closingDuringTheLoadStopsItAndTheScreenOpensAgain()
    {
        paceReads(std::chrono::milliseconds(300));
        if (QTest::currentTestFailed())
            return;
        openWhileLoading();
        QElapsedTimer clock;
        clock.start();
        close();
        QVERIFY(!screen);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        m_pause = {};
        open();
        QTRY_COMPARE_WITH_TIMEOUT(recordNumber(), QStringLiteral("1/%1").arg(Orders), 30000);
        QVERIFY(m_recorder->messages.isEmpty());
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(RecordScreenLoadTest)
#include "tst_recordscreenload.moc"
