// The price-list window: what it shows of the stored list, each change
// stored as its box is left, refusals and failures that lose nothing, the
// routes that close it, and the way from the main menu to it and from it to
// the order screen's charges.

#include "activelabel.h"
#include "connection.h"
#include "frmmain.h"
#include "frmpricelist.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "pricelist.h"
#include "settings.h"
#include "testdatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Drives the price-list window with real key presses and then checks the list in the database, not
// just what the boxes show. A test usually stores a starting list, opens the window on it, types
// into a box and leaves or closes; the result is read back over a connection of its own. Messages
// go to a recorder, so a refusal can be compared word for word. The starting list has to be stored
// before the window opens, because the boxes are filled on loading.
Q_DECLARE_METATYPE(MessageSeam::Icon)

namespace {
// Takes the value without checking it, so the text must be one that Amount can read; meant for
// literals in the tests.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// Serves both as the list stored at the start and as the one expected afterwards, so "nothing
// changed" is a single comparison. The prices include one with a fraction and one of 0.0001, four
// decimals deep; coat is left unpriced for the tests that need an item without a row.
PriceList shopList()
{
    PriceList list;
    list.prices = {{"shirt", rs("120")}, {"pant", rs("150.5")}, {"other2", rs("0.0001")}};
    list.expressSurchargePercent = rs("50");
    return list;
}

// The connection lives only as long as this call, so none stays open beside the window's own work.
void storeList(const PriceList& list)
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    KELMORA_VERIFY_OK(PriceListStore::store(connection, list));
}

// Reads through a new connection, so it sees what reached the database and not what the window
// holds. A failed open or read gives an empty list, which cannot equal shopList().
PriceList storedList()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return {};
    const Result<PriceList> list = PriceListStore::read(connection);
    return list.ok() ? list.value() : PriceList();
}

// A price as the list holds it, as its text; "none" for no row.
QString storedPrice(const PriceList& list, const QString& item)
{
    // The surcharge is a field of its own and not a key of prices, so it has no "none": without a
    // surcharge it reads "0".
    if (item == QLatin1String(PriceListStore::ExpressItem))
        return list.expressSurchargePercent.toText();
    return list.prices.contains(item) ? list.prices.value(item).toText() : QStringLiteral("none");
}

}  // namespace

// The recorder is declared before the window, so even without cleanup() the window would be
// destroyed first, while the recorder is still there.
class PriceListWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    std::unique_ptr<frmPriceList> m_window;

    // Waits until the window is really on screen, since the typing that follows depends on
    // keyboard focus. Load() must succeed here; the test of an unreachable shop therefore builds
    // its own window.
    void openWindow()
    {
        m_window = std::make_unique<frmPriceList>();
        QVERIFY(m_window->Load());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Needs openWindow() first. A misspelt name ends the whole run with that name, instead of
    // handing a null pointer to the caller.
    QLineEdit* box(const QString& name) const
    {
        auto* found = m_window->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no box %s", qPrintable(name));
        return found;
    }

    // Types over what the box holds, without leaving it.
    void typeInto(const QString& name, const QString& text)
    {
        // Taking the focus leaves whichever box had it, so typing into a second box also finishes
        // the change in the first.
        QLineEdit* typed = box(name);
        typed->setFocus();
        typed->selectAll();
        // Backspace removes the selected text by itself, because an empty text sends no keys: with
        // "" the box must still end up empty. Keys are used rather than setText(), which Qt does
        // not count as an edit by the user.
        QTest::keyClick(typed, Qt::Key_Backspace);
        QTest::keyClicks(typed, text);
    }

private slots:
    void init()
    {
        // A fresh database for each test, so no prices carry over from the one before.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The window goes first, while the recorder can still take whatever it might say on its
        // way out.
        m_window.reset();
        m_recorder.reset();
    }

    void showsTheStoredList()
    {
        storeList(shopList());
        openWindow();
        QCOMPARE(box(QStringLiteral("txtShirt"))->text(), QStringLiteral("120"));
        QCOMPARE(box(QStringLiteral("txtPant"))->text(), QStringLiteral("150.5"));
        QCOMPARE(box(QStringLiteral("txtOther2"))->text(), QStringLiteral("0.0001"));
        QCOMPARE(box(QStringLiteral("txtExpress"))->text(), QStringLiteral("50"));
        // An item without a row shows an empty box, not 0, since 0 is a price of its own: free of
        // charge.
        QCOMPARE(box(QStringLiteral("txtCoat"))->text(), QString());
        QCOMPARE(box(QStringLiteral("txtLeatherJacket"))->text(), QString());
        // 27 garments, three other items and the surcharge.
        QCOMPARE(m_window->findChildren<QLineEdit*>().size(), 31);
    }

    // Nothing is stored before opening, so this is a shop's first look at the window: no prices, a
    // surcharge of 0 and no message about the missing list.
    void withoutAListTheBoxesAreEmpty()
    {
        openWindow();
        QCOMPARE(box(QStringLiteral("txtShirt"))->text(), QString());
        QCOMPARE(box(QStringLiteral("txtExpress"))->text(), QStringLiteral("0"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void aChangeIsStoredAsTheBoxIsLeft_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // "none": no row
        QTest::addColumn<QString>("shown");   // the box afterwards
        QTest::newRow("a new price") << "txtCoat" << "coat" << "300" << "300" << "300";
        QTest::newRow("a changed price, as the list keeps it")
            << "txtShirt" << "shirt" << "125.50" << "125.5" << "125.5";
        QTest::newRow("to the ten-thousandth") << "txtPant" << "pant" << "1234.5678" << "1234.5678" << "1234.5678";
        // 0.00005 lies exactly between 0 and 0.0001; half to even picks 0, where rounding half up
        // would give 0.0001. The row stays, holding a price of 0.
        QTest::newRow("beyond it, rounded half to even") << "txtPant" << "pant" << "0.00005" << "0" << "0";
        QTest::newRow("with a thousands separator") << "txtCoat" << "coat" << "1,250" << "1250" << "1250";
        QTest::newRow("free of charge") << "txtShirt" << "shirt" << "0" << "0" << "0";
        // Compare with "free of charge" above: 0 keeps a row with the price 0, while an empty box
        // takes the row away.
        QTest::newRow("emptied: no price") << "txtShirt" << "shirt" << "" << "none" << "";
        QTest::newRow("an other item's default") << "txtOther1" << "other1" << "75" << "75" << "75";
        QTest::newRow("the surcharge") << "txtExpress" << "express_surcharge_percent" << "12.5" << "12.5" << "12.5";
        QTest::newRow("the surcharge emptied: none") << "txtExpress" << "express_surcharge_percent" << "" << "0"
                                                     << "0";
    }

    void aChangeIsStoredAsTheBoxIsLeft()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        storeList(shopList());
        openWindow();
        typeInto(boxName, typed);
        // Return finishes the editing, which stores the box without moving to another one.
        QTest::keyClick(box(boxName), Qt::Key_Return);
        // Checked before the list, so that if the change was refused the failure shows the message
        // itself.
        QCOMPARE(m_recorder->texts(), QStringList());
        const PriceList list = storedList();
        QCOMPARE(storedPrice(list, item), stored);
        QCOMPARE(box(boxName)->text(), shown);
        // Nothing else moved.
        PriceList others = list;
        PriceList expectedOthers = shopList();
        // The changed item is taken out of both lists, and what remains must match. For "coat"
        // that leaves shirt, pant, other2 and the surcharge.
        others.prices.remove(item);
        expectedOthers.prices.remove(item);
        // Removing the surcharge's name from prices does nothing, as it is no key there, so its
        // field is made equal instead.
        if (item == QLatin1String(PriceListStore::ExpressItem))
            others.expressSurchargePercent = expectedOthers.expressSurchargePercent;
        QCOMPARE(others, expectedOthers);
    }

    void aTextThatIsNoPriceIsRefused_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString price = QString::fromLatin1(frmPriceList::PriceMessage);
        QTest::newRow("letters") << "txtShirt" << "abc" << price;
        QTest::newRow("a negative price") << "txtShirt" << "-5" << price;
        // A well-formed number, but too large for an amount; it gets the same message as letters
        // do.
        QTest::newRow("beyond every amount") << "txtShirt" << "1E300" << price;
        QTest::newRow("a negative surcharge")
            << "txtExpress" << "-1" << QString::fromLatin1(frmPriceList::SurchargeMessage);
    }

    void aTextThatIsNoPriceIsRefused()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        storeList(shopList());
        openWindow();
        typeInto(boxName, typed);
        QTest::keyClick(box(boxName), Qt::Key_Return);
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        // The refused text stays in the box to be corrected, while the stored list is untouched.
        QCOMPARE(box(boxName)->text(), typed);
        QCOMPARE(storedList(), shopList());
        // Closing with it still there asks again and stays open.
        m_recorder->clear();
        // The window turns the close down, so it must still be visible, and the message comes once
        // more.
        m_window->close();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_recorder->texts(), QStringList{message});
        // Corrected, the window closes and keeps it.
        typeInto(boxName, QStringLiteral("7"));
        m_window->close();
        QVERIFY(!m_window->isVisible());
        // The data rows use just two boxes, so anything other than txtShirt is the surcharge.
        QCOMPARE(storedPrice(storedList(), boxName == QLatin1String("txtShirt") ? QStringLiteral("shirt")
                                                                               : QLatin1String(PriceListStore::ExpressItem)),
                 QStringLiteral("7"));
    }

    // Every way of closing the window first stores what was typed.
    void closingStoresTheChangeStillInItsBox_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("the close box") << 0;
        QTest::newRow("Escape") << 1;
    }

    // The box still has the focus when the window is told to close, so the closing itself has to
    // store the 45. No list was stored beforehand, so this is also the first row written.
    void closingStoresTheChangeStillInItsBox()
    {
        QFETCH(int, route);
        openWindow();
        typeInto(QStringLiteral("txtBedSheet"), QStringLiteral("45"));
        if (route == 0)
            m_window->close();
        else
            QTest::keyClick(box(QStringLiteral("txtBedSheet")), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(storedPrice(storedList(), QStringLiteral("bed_sheet")), QStringLiteral("45"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // A change stores its own item only: another counter's change to
    // another item made meanwhile stays.
    void aChangeKeepsAnotherCountersChanges()
    {
        storeList(shopList());
        openWindow();
        {
            // Comes after openWindow(), so the window still shows pant at 150.5 while the database
            // has 160. Were the whole list written back when shirt changes, pant would return to
            // 150.5. The inner block closes this connection before the window stores.
            Connection other;
            KELMORA_VERIFY_OK(other.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(PriceListStore::storeItem(other, QStringLiteral("pant"), rs("160")));
        }
        typeInto(QStringLiteral("txtShirt"), QStringLiteral("130"));
        QTest::keyClick(box(QStringLiteral("txtShirt")), Qt::Key_Return);
        const PriceList list = storedList();
        QCOMPARE(storedPrice(list, QStringLiteral("shirt")), QStringLiteral("130"));
        QCOMPARE(storedPrice(list, QStringLiteral("pant")), QStringLiteral("160"));
    }

    // The database refuses the change: the error box, the old price kept
    // whole (the change is one transaction), the typed text still there.
    void aRefusedStoreLosesNothing()
    {
        storeList(shopList());
        // Must follow storeList(), which itself adds rows to this table.
        TestDatabase::refuseNewRowsOf(QStringLiteral("price_list"));
        openWindow();
        typeInto(QStringLiteral("txtShirt"), QStringLiteral("130"));
        QTest::keyClick(box(QStringLiteral("txtShirt")), Qt::Key_Return);
        QCOMPARE(m_recorder->messages.size(), 1);
        // A failure of the database carries the Information icon; a text that is no price carries
        // None.
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::Information);
        QVERIFY(m_recorder->messages.first().text.contains(QStringLiteral("new rows are locked")));
        QCOMPARE(box(QStringLiteral("txtShirt"))->text(), QStringLiteral("130"));
        // Shirt is still 120: nothing of the failed change may remain, such as the old row gone
        // and no new one in its place.
        QCOMPARE(storedList(), shopList());
        // An emptied box takes a row away only: that is not refused.
        m_recorder->clear();
        typeInto(QStringLiteral("txtPant"), QString());
        QTest::keyClick(box(QStringLiteral("txtPant")), Qt::Key_Return);
        QCOMPARE(storedPrice(storedList(), QStringLiteral("pant")), QStringLiteral("none"));
    }

    void aShopThatCannotBeReachedShowsTheErrorBox()
    {
        TestDatabase::removeDataSource();
        // A local window, because openWindow() would fail on the false that Load() returns here.
        frmPriceList window;
        QVERIFY(!window.Load());
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::Information);
    }

    void theMenuOpensItOverItself()
    {
        frmMain* menu = frmMain::showFresh();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu->findChild<ActiveLabel*>(QStringLiteral("lblPriceList")), Qt::LeftButton);
        // No driver is queued for the dialog, so the recorder just notes its name.
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmPriceList")});
        QVERIFY(menu->isVisible());
        // The menu is not held by m_window, so cleanup() would not remove it.
        delete menu;
    }

    // From the window to the order screen: the next new order's charges
    // are worked out from the prices set.
    void thePricesSetMakeTheChargesOfTheNextOrder()
    {
        openWindow();
        typeInto(QStringLiteral("txtShirt"), QStringLiteral("80"));
        // Moving here leaves the shirt box, which stores its 80; the 25 is still in its box and is
        // stored by the close.
        typeInto(QStringLiteral("txtExpress"), QStringLiteral("25"));
        m_window->close();
        OrderScreenDriver orders;
        orders.open();
        orders.click(QStringLiteral("lblAdd"));
        QLineEdit* shirts = orders.box(QStringLiteral("txtShirt"));
        shirts->setFocus();
        shirts->selectAll();
        QTest::keyClicks(shirts, QStringLiteral("3"));
        // 3 shirts at 80 make 240. The 25 percent surcharge is not in it; with it the sum would be
        // 300. The price is there without leaving the box.
        QCOMPARE(orders.text(QStringLiteral("txtPrice")), QStringLiteral("240"));
        orders.close();
    }

    // A picture of the window for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfThePriceList()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        PriceList list;
        // Item names as the list stores them, spelling included. other3 has no price, so the
        // picture also shows an empty box.
        const std::pair<const char*, const char*> prices[] = {
            {"awami_suit_fan", "350"}, {"awami_suit_con", "320"}, {"awami_suit", "300"}, {"ladies_suit_2pc", "280"},
            {"ladies_shirt", "150"}, {"gharara_2pc", "450"}, {"shawl", "200"}, {"sari_blouse", "500"},
            {"pullovers", "180"}, {"shirt", "120"}, {"pant", "150.5"}, {"waistcoat", "160"}, {"suit_2pc", "600"},
            {"suit_3pc", "899.99"}, {"coat", "400"}, {"over_coat", "650"}, {"achken", "700"},
            {"blanket_single", "450"}, {"blanket_double", "750"}, {"tie", "60"}, {"jacket", "420"},
            {"curtain", "250"}, {"bunyan", "40"}, {"underwear", "30"}, {"bed_sheet", "120"},
            {"pillow_cover", "45"}, {"leather_jaket", "1200"}, {"other1", "75"}, {"other2", "100"}};
        for (const auto& [item, price] : prices)
            list.prices.insert(QLatin1String(item), rs(price));
        list.expressSurchargePercent = rs("50");
        storeList(list);
        openWindow();
        typeInto(QStringLiteral("txtShirt"), QStringLiteral("125"));
        QTest::keyClick(box(QStringLiteral("txtShirt")), Qt::Key_Return);
        // Gives the window time to repaint before it is grabbed.
        QTest::qWait(200);
        // The folder must already exist; saving does not create it, and the test then fails.
        QVERIFY(m_window->grab().save(QDir(folder).filePath(QStringLiteral("price-list.png"))));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(PriceListWindowTest)
#include "tst_pricelistwindow.moc"
