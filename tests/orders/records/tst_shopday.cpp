// The shop's day: the day book's lists and takings bounded by the shop's
// time zone from its database, the same at a counter whose clock keeps
// another zone; and the shop's settings as they are kept.

#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "owedorders.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {
// Writes payments and settings under one time zone and reads them under another, checking that a
// day begins and ends by the shop's zone. The computer's zone is changed through TZ for as long as
// a guard lives, and the connection is opened again after each change. When the settings hold no
// zone, the day falls back to the computer's. The remaining tests cover ShopSettings itself: what
// is written reads back, what is not stored falls back, and what cannot be understood is an error.
const QDate Thursday(2027, 1, 7);
const QDate Friday(2027, 1, 8);

// Takes the value unchecked, so the text must be a valid decimal number.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// The computer's clock keeps this zone until the guard ends.
auto computerZone(const QByteArray& zone)
{
    const QByteArray previous = qgetenv("TZ");
    // Asked apart from the value, since qgetenv() gives the same empty result for a variable that
    // is unset and one that is set but empty.
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // The C library reads TZ again only when told to, so it is called after each change, in the
    // guard as well.
    tzset();
    // The caller must keep the guard in a named variable: dropped at once, it would put the former
    // zone back before the next line. The former value is captured by copy, as the locals are gone
    // by then.
    return qScopeGuard([previous, had] {
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    });
}

// A moment as the computer's clock shows it.
QDateTime local(const QDate& day, int hour, int minute, int second = 0)
{
    // A time without a zone is local time, so the moment it stands for depends on TZ. It is to be
    // called while the wanted guard lives.
    return QDateTime(day, QTime(hour, minute, second));
}
}  // namespace

class ShopDayTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    // init() has left the connection open, so it is closed first. The data stays; only the
    // connection is new.
    void reopen()
    {
        m_connection.close();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        // The payments and the settings have tables of their own, and a recreated database has
        // neither until both are installed.
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        KELMORA_VERIFY_OK(ShopSettings::install(m_connection));
    }

    void cleanup() { m_connection.close(); }

    // Four payments on Thursday and a balance at half past midnight on
    // Friday at a counter in Karachi; the same shop read where the clock
    // keeps another zone.
    void takingsKeepTheShopsDayWhateverTheComputersZone_data()
    {
        QTest::addColumn<QByteArray>("readingZone");
        QTest::newRow("read in Karachi") << QByteArray("Asia/Karachi");
        QTest::newRow("read in UTC") << QByteArray("UTC");
        QTest::newRow("read in New York") << QByteArray("America/New_York");
    }

    void takingsKeepTheShopsDayWhateverTheComputersZone()
    {
        QFETCH(QByteArray, readingZone);
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{ShopSettings::TimeZoneKey, QStringLiteral("Asia/Karachi")}}));
        TestDatabase::insert(QStringLiteral("customer"), {{"receipt_no", 1}, {"cust_name", "Hina"},
                                                          {"order_date", "2027-01-07"}, {"deliv_date", "2027-01-08"},
                                                          {"price", "1712.7"}});
        {
            // The guard ends with this block, so the counter's zone is put back before the reading
            // zone is set below.
            const auto karachi = computerZone("Asia/Karachi");
            reopen();
            const DayBook book(m_connection);
            Amount paid;
            // The first and the last payment lie near the ends of the shop's day: 00:10 on
            // Thursday in Karachi is 19:10 on Wednesday in UTC, so a day cut by UTC would lose it.
            // Together they make 300 + 450.5 + 281.8 + 300 = 1332.3.
            for (const auto& [hour, amount] : {std::pair{0, "300"}, std::pair{9, "450.5"}, std::pair{14, "281.8"},
                                               std::pair{23, "300"}}) {
                KELMORA_VERIFY_OK(book.takePayment(1, rs(amount), PaymentKind::Advance, local(Thursday, hour, 10), paid));
                paid = paid.plus(rs(amount)).value();
            }
            // Collecting with true also takes what is still owed, 1712.7 - 1332.3 = 380.4, and
            // stores it as a payment of the kind balance.
            KELMORA_VERIFY_OK(book.markCollected(1, local(Friday, 0, 30, 9), true, paid));
        }
        // Stored in UTC, five hours behind Karachi: half past midnight on Friday is still Thursday
        // in the database, which is why the date in the text cannot be used as the shop's day.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select paid_at from payment where kind = 'balance'")).toString(),
                 QStringLiteral("2027-01-07T19:30:09Z"));

        const auto reading = computerZone(readingZone);
        reopen();
        const DayBook book(m_connection);
        const Result<Takings> thursday = book.takingsOn(Thursday);
        const Result<Takings> friday = book.takingsOn(Friday);
        KELMORA_VERIFY_OK(thursday);
        KELMORA_VERIFY_OK(friday);
        QCOMPARE(thursday.value().total.toText(), QStringLiteral("1332.3"));
        QCOMPARE(thursday.value().payments.size(), 4);
        QCOMPARE(friday.value().total.toText(), QStringLiteral("380.4"));
        QCOMPARE(friday.value().balance.toText(), QStringLiteral("380.4"));
        const Result<QList<DayBookOrder>> collected = book.collectedOn(Friday);
        KELMORA_VERIFY_OK(collected);
        QCOMPARE(collected.value().size(), 1);
        // Counted in days of the shop: collected on Friday and seen on Saturday is one day.
        QCOMPARE(OwedOrders::daysSinceCollection(collected.value().front(), Friday.addDays(1)), 1);
        KELMORA_VERIFY_OK(book.collectedOn(Thursday));
        QVERIFY(book.collectedOn(Thursday).value().isEmpty());
        // The times read are the shop's clock's.
        QCOMPARE(collected.value().front().collectedAt->toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")),
                 QStringLiteral("01/08/2027 00:30:09"));
        QCOMPARE(friday.value().payments.front().paidAt.time(), QTime(0, 30, 9));
    }

    // Without a time zone of the shop's, the day is the computer's, as it
    // was before the shop kept one.
    void withoutTheShopsZoneTheDayIsTheComputers()
    {
        // init() installs the settings but writes no zone, so the only zone known here is the one
        // set for the computer.
        const auto karachi = computerZone("Asia/Karachi");
        reopen();
        const Result<ShopSettings> shop = ShopSettings::read(m_connection);
        KELMORA_VERIFY_OK(shop);
        const auto [from, to] = shop.value().dayBounds(Friday);
        // Friday in Karachi begins at 19:00 UTC on Thursday. The second bound is the beginning of
        // Saturday, not the last second of Friday.
        QCOMPARE(from, QDateTime(QDate(2027, 1, 7), QTime(19, 0), QTimeZone::utc()));
        QCOMPARE(to, QDateTime(QDate(2027, 1, 8), QTime(19, 0), QTimeZone::utc()));
    }

    // Each setting reads back as written, the awkward ones too; one the
    // table does not hold takes the counter's file or the default.
    void settingsReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("a name with quotes") << "name" << "Neat 'n' \"Tidy\" Cleaners";
        QTest::newRow("an address in Urdu") << "address" << QString::fromUtf8("مال روڈ، لاہور");
        QTest::newRow("an empty phone") << "phone" << "";
        QTest::newRow("a footer of 80 characters") << "receipt_footer" << QString(80, QLatin1Char('z'));
        QTest::newRow("a setting of another part") << "day_close" << QString(1000, QLatin1Char(';'));
    }

    void settingsReadBackAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        ShopDetails own;
        own.name = QStringLiteral("Counter's Own");
        own.phone = QStringLiteral("042 111");
        // The counter's own details are the fallback, set to values that differ from the rows' so
        // that the checks can tell where each came from.
        KELMORA_VERIFY_OK(AppSettings::writeShopDetails(own));
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{name, value}}));
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{name, value}}));  // again: replaced, not doubled

        const Result<ShopSettings> shop = ShopSettings::read(m_connection);
        KELMORA_VERIFY_OK(shop);
        QCOMPARE(shop.value().value(name), value);
        const ShopDetails details = shop.value().details();
        // Only the setting this row wrote may override the counter's; in the other rows the name
        // and the phone stay its own.
        QCOMPARE(details.name, name == QLatin1String("name") ? value : own.name);
        QCOMPARE(details.phone, name == QLatin1String("phone") ? value : own.phone);
        // No row writes the payment methods or the rounding, so these are the defaults.
        QCOMPARE(shop.value().paymentMethods(), (QStringList{"cash", "card", "mobile wallet"}));
        QCOMPARE(shop.value().rounding(), ChargeRounding::Paisa);
    }

    void storedValueThatDoesNotReadIsAnError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("an unknown time zone") << "time_zone" << "Karachi";
        QTest::newRow("a rounding of another name") << "rounding" << "anna";
    }

    void storedValueThatDoesNotReadIsAnError()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        // write() turns the value down, so the next line puts it into the table directly to see
        // what reading makes of it.
        QVERIFY(!ShopSettings::write(m_connection, {{name, value}}).ok());
        TestDatabase::exec(QStringLiteral("insert into shop_setting (name, value) values (?, ?)"), {name, value});
        const Result<ShopSettings> shop = ShopSettings::read(m_connection);
        QVERIFY(!shop.ok());
        // The message must name the option that mends the setting, written with dashes: time_zone
        // is looked for as --time-zone.
        QVERIFY2(shop.error().description.contains(QStringLiteral("kelmora-admin shop --%1").arg(QString(name).replace('_', '-'))),
                 qPrintable(shop.error().description));
        // And the day book says so rather than count another day.
        QVERIFY(!DayBook(m_connection).takingsOn(Friday).ok());
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ShopDayTest)
#include "tst_shopday.moc"
