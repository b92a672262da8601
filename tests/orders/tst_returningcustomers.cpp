// The returning customers looked up by the beginning of their phone: the
// last order dates when more orders begin so than one read takes, and the
// typing that narrows a read instead of asking the database again.

#include "connection.h"
#include "customerlookup.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "testdatabase.h"
#include "valuerules.h"

#include <QTest>

namespace {
const QDate Day(2026, 12, 24);

void insertOrders(const QString& name, const QString& phone, int count, int firstDayBefore)
{
    for (int i = 0; i < count; ++i) {
        OrderFixture::insertOrder(name, {{"phone", phone},
                                         {"address", name + QStringLiteral(" Street")},
                                         {"order_date", Day.addDays(-(firstDayBefore + i)).toString(Qt::ISODate)}});
    }
}

QStringList offered(const Result<QList<KnownCustomer>>& found)
{
    QStringList rows;
    if (!found.ok())
        return {QStringLiteral("failed: ") + found.error().description};
    for (const KnownCustomer& customer : found.value())
        rows << customer.name + QLatin1Char('|') + customer.phone + QLatin1Char('|') + DateToText(customer.lastOrderDate);
    return rows;
}
}  // namespace

class ReturningCustomersTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
    }

    void cleanup() { m_connection.close(); }

    // More orders begin with the text than one read takes: the customers
    // offered still show the day of their last order, wherever it stands.
    void lastOrderDatesOverEveryOrderOfAPhone()
    {
        // Ali's last order is stored after the others, beyond the first read.
        insertOrders(QStringLiteral("Ali"), QStringLiteral("0300 111"), 449, 1);
        insertOrders(QStringLiteral("Sara"), QStringLiteral("0300 222"), 3, 10);
        insertOrders(QStringLiteral("Ali"), QStringLiteral("0300 111"), 1, 0);
        const QStringList all = offered(CustomerLookup::byPhoneBeginning(m_connection, QStringLiteral("0300")));
        // Which customers a read of many orders offers is the engine's;
        // each one offered has its true last order date.
        QVERIFY(!all.isEmpty());
        for (const QString& row : all) {
            QVERIFY2(row == QStringLiteral("Ali|0300 111|") + DateToText(Day)
                         || row == QStringLiteral("Sara|0300 222|") + DateToText(Day.addDays(-10)),
                     qPrintable(row));
        }
        QCOMPARE(offered(CustomerLookup::byPhoneBeginning(m_connection, QStringLiteral("0300 2"))),
                 QStringList{QStringLiteral("Sara|0300 222|") + DateToText(Day.addDays(-10))});
    }

    // Typing on after a read that held every match picks out of it: the
    // same customers as a fresh read, without a statement (the database
    // refusing every read now shows it).
    void typingOnNarrowsWhatWasRead_data()
    {
        QTest::addColumn<QString>("typedOn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two customers") << "0300 " << QStringList{"Ali|0300 111|12/24/2026", "Sara|0300 222|12/14/2026"};
        QTest::newRow("one customer") << "0300 2" << QStringList{"Sara|0300 222|12/14/2026"};
        QTest::newRow("none") << "0300 9" << QStringList();
        QTest::newRow("blanks around it") << " 0300 1 " << QStringList{"Ali|0300 111|12/24/2026"};
    }

    void typingOnNarrowsWhatWasRead()
    {
        QFETCH(QString, typedOn);
        QFETCH(QStringList, expected);
        insertOrders(QStringLiteral("Ali"), QStringLiteral("0300 111"), 3, 0);
        insertOrders(QStringLiteral("Sara"), QStringLiteral("0300 222"), 2, 10);
        insertOrders(QStringLiteral("Zoë"), QStringLiteral("0321 5"), 1, 3);
        QCOMPARE(offered(CustomerLookup::byPhoneBeginning(m_connection, typedOn)), expected);

        CustomerLookup::PhoneTyping typing;
        QCOMPARE(offered(typing.offerFor(m_connection, QStringLiteral("03"))).size(), 3);
        TestDatabase::exec(QStringLiteral("alter table customer rename column phone to phone_gone"));
        QCOMPARE(offered(typing.offerFor(m_connection, typedOn)), expected);
        // A shorter text, or another one, asks the database: it fails now.
        QVERIFY(!typing.offerFor(m_connection, QStringLiteral("0")).ok());
        QVERIFY(!typing.offerFor(m_connection, QStringLiteral("0321")).ok());
    }

    // A read that held only some of the matches cannot be narrowed: each
    // text typed on is asked for again.
    void aReadOfSomeMatchesIsAskedForAgain()
    {
        insertOrders(QStringLiteral("Ali"), QStringLiteral("0300 111"), 401, 0);
        CustomerLookup::PhoneTyping typing;
        QCOMPARE(offered(typing.offerFor(m_connection, QStringLiteral("0300"))),
                 QStringList{QStringLiteral("Ali|0300 111|") + DateToText(Day)});
        TestDatabase::exec(QStringLiteral("alter table customer rename column phone to phone_gone"));
        QVERIFY(!typing.offerFor(m_connection, QStringLiteral("0300 1")).ok());
    }

    void clearedItAsksAgain()
    {
        insertOrders(QStringLiteral("Ali"), QStringLiteral("0300 111"), 1, 0);
        CustomerLookup::PhoneTyping typing;
        QCOMPARE(offered(typing.offerFor(m_connection, QStringLiteral("03"))).size(), 1);
        insertOrders(QStringLiteral("Sara"), QStringLiteral("0300 222"), 1, 0);
        QCOMPARE(offered(typing.offerFor(m_connection, QStringLiteral("030"))).size(), 1);
        typing.clear();
        QCOMPARE(offered(typing.offerFor(m_connection, QStringLiteral("030"))).size(), 2);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(ReturningCustomersTest)
#include "tst_returningcustomers.moc"
