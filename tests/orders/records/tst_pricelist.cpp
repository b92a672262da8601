// The charge worked out from the price list, and the list as it is kept.

#include "connection.h"
#include "pricelist.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

namespace {
// Works out charges from a small fixed price list, rounds them, and stores the list and reads it
// back. The charge tests go straight to Pricing with ChargeInputs and open no connection; only the
// last test does, to check PriceListStore. Amounts are compared as text or as exact values, never
// within a tolerance. This helper unwraps the parsed amount unchecked, so its text must be a valid
// decimal number.
Amount rs(const QString& text)
{
    return Amount::fromDecimalText(text).value();
}

// The prices are chosen for the rows below: 0.0001 is the smallest step an amount has, so the
// surcharge of 50 per cent on it falls on half a step.
PriceList shopList()
{
    PriceList list;
    list.prices = {{"shirt", rs("120")}, {"pant", rs("150.5")}, {"suit_3pc", rs("899.99")}, {"other1", rs("75")},
                   {"other2", rs("0.0001")}};
    list.expressSurchargePercent = rs("50");
    return list;
}
}  // namespace

class PriceListTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    // The rows follow from the list above: 5 x 120 + 2 x 150.5 = 901, and 5 x 120 - 150.5 = 449.5.
    // An item the list has no price for adds nothing and is no error, so four coats leave the
    // charge at one shirt's 120.
    void chargeWorkedOut_data()
    {
        QTest::addColumn<QString>("counts");  // item=count,...
        QTest::addColumn<bool>("express");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("charge");
        QTest::newRow("nothing counted") << "" << false << "0" << "0";
        QTest::newRow("counts times prices") << "shirt=5,pant=2" << false << "0" << "901";
        QTest::newRow("a free-named item") << "shirt=1,other1=3" << false << "0" << "345";
        QTest::newRow("an item without a price") << "shirt=1,coat=4" << false << "0" << "120";
        QTest::newRow("a negative count lowers it") << "shirt=5,pant=-1" << false << "0" << "449.5";
        QTest::newRow("express") << "pant=1" << true << "0" << "225.75";
        QTest::newRow("discount") << "suit_3pc=1" << false << "10" << "809.991";
        // The discount is taken off the sum with the surcharge in it: 301 becomes 451.5, and 12.5
        // per cent off that leaves 395.0625. Taken from the bare 301 it would be 37.625, leaving
        // 413.875.
        QTest::newRow("express, then the discount") << "pant=2" << true << "12.5" << "395.0625";
        // Half of 0.0001 is half a unit: the surcharge rounds to the even 0;
        // half of 0.0003 rounds to the even 0.0002.
        QTest::newRow("a half rounded down to even") << "other2=1" << true << "0" << "0.0001";
        QTest::newRow("a half rounded up to even") << "other2=3" << true << "0" << "0.0005";
        QTest::newRow("all off") << "shirt=3" << false << "100" << "0";
    }

    void chargeWorkedOut()
    {
        QFETCH(QString, counts);
        QFETCH(bool, express);
        QFETCH(QString, discount);
        QFETCH(QString, charge);
        ChargeInputs inputs;
        // Without SkipEmptyParts an empty text would still split into one part and add an item
        // without a name.
        for (const QString& pair : counts.split(QLatin1Char(','), Qt::SkipEmptyParts))
            inputs.counts.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toLongLong()});
        inputs.express = express;
        inputs.discountPercent = rs(discount);
        const Result<Amount> worked = Pricing::workedOutCharge(shopList(), inputs);
        KELMORA_VERIFY_OK(worked);
        // Compared as text, which also pins how an amount is written: 901, without decimals.
        QCOMPARE(worked.value().toText(), charge);
    }

    // An offered charge: to the paisa or the rupee, a half away from zero.
    void chargeRounded_data()
    {
        QTest::addColumn<QString>("charge");
        QTest::addColumn<ChargeRounding>("rounding");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("a third off 350") << "233.345" << ChargeRounding::Paisa << "233.35";
        QTest::newRow("a third off 350, in rupees") << "233.345" << ChargeRounding::Rupee << "233";
        // 10.0049 lies just under the half at 10.005 and goes down.
        QTest::newRow("just below half a paisa") << "10.0049" << ChargeRounding::Paisa << "10";
        QTest::newRow("half a rupee") << "10.5" << ChargeRounding::Rupee << "11";
        QTest::newRow("a negative half, away from zero") << "-0.005" << ChargeRounding::Paisa << "-0.01";
        // Tells this rounding from the one to even used inside the working out, which would give
        // -2.
        QTest::newRow("a negative half rupee") << "-2.5" << ChargeRounding::Rupee << "-3";
        QTest::newRow("exact stays") << "809.99" << ChargeRounding::Paisa << "809.99";
        // The next whole rupee, 922337203685478, is more than an amount can hold, so the charge
        // comes back as it was.
        QTest::newRow("the largest amount") << "922337203685477.5807" << ChargeRounding::Rupee << "922337203685477.5807";
    }

    void chargeRounded()
    {
        QFETCH(QString, charge);
        QFETCH(ChargeRounding, rounding);
        QFETCH(QString, rounded);
        QCOMPARE(Pricing::rounded(rs(charge), rounding).toText(), rounded);
    }

    // A count of 2,000,000,000,000 fits its own type, but times 899.99 it is about twice the
    // largest amount. A discount of 100 per cent is still allowed, as "all off" above shows;
    // 100.01 is not.
    void chargeOutOfRangeIsRefused_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("discount");
        QTest::newRow("too many") << qint64(2'000'000'000'000) << "0";
        QTest::newRow("discount above all") << qint64(1) << "100.01";
        QTest::newRow("negative discount") << qint64(1) << "-5";
    }

    void chargeOutOfRangeIsRefused()
    {
        QFETCH(qint64, count);
        QFETCH(QString, discount);
        ChargeInputs inputs{{{QStringLiteral("suit_3pc"), count}}, false, rs(discount)};
        QVERIFY(!Pricing::workedOutCharge(shopList(), inputs).ok());
    }

    void listIsStoredAndReadBackExactly()
    {
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        // On a new database reading gives an empty list rather than an error. No install step is
        // called before store(), which has to work without the list being there.
        QCOMPARE(PriceListStore::isInstalled(connection).value(), false);
        QVERIFY(PriceListStore::read(connection).value().isEmpty());
        KELMORA_VERIFY_OK(PriceListStore::store(connection, shopList()));
        QCOMPARE(PriceListStore::read(connection).value(), shopList());

        // The second store must replace the list as a whole: merged into the first, it would leave
        // the price of the removed pant behind. The coat's price uses all four decimals, to show
        // that none is lost.
        PriceList changed = shopList();
        changed.prices.remove(QStringLiteral("pant"));
        changed.prices.insert(QStringLiteral("coat"), rs("1234.5678"));
        changed.expressSurchargePercent = rs("25");
        KELMORA_VERIFY_OK(PriceListStore::store(connection, changed));
        QCOMPARE(PriceListStore::read(connection).value(), changed);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(PriceListTest)
#include "tst_pricelist.moc"
