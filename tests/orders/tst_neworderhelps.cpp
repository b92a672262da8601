// The order screen's helps while a new order is typed: the charges worked
// out from the shop's price list, and the returning customers offered by
// the beginning of their phone. Without a price list, and when the offer is
// not taken, the screen behaves as it always has.

#include "connection.h"
#include "customeroffer.h"
#include "daybookschema.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "pricelist.h"
#include "settings.h"
#include "shopsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

namespace {
using OrderFixture::insertOrder;
using Typing = QList<QPair<QString, QString>>;  // box, text typed over what it holds

// Unwraps without checking, so the text must be a valid decimal.
Amount rs(const char* text)
{
    return Amount::fromDecimalText(QString::fromLatin1(text)).value();
}

// The expected charges below are worked out from these figures. Coats are left without a price on
// purpose of a row that counts them as nothing, and the 0.0001 for leather_jaket lets a count land
// just below or exactly on half a paisa.
PriceList shopList()
{
    PriceList list;
    list.prices = {{"shirt", rs("120")}, {"pant", rs("150.5")}, {"suit_3pc", rs("899.99")}, {"other1", rs("75")},
                   {"leather_jaket", rs("0.0001")}, {"jacket", rs("350")}};
    list.expressSurchargePercent = rs("50");
    return list;
}

// Writes the list over a connection of its own, so it can be called before the screen opens or
// while it is open. The screen takes up a new list at the next Add.
void storeList(const PriceList& list)
{
    Connection connection;
    KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
    KELMORA_VERIFY_OK(PriceListStore::store(connection, list));
}

// Returning customers: name, phone, address, order date.
void insertCustomers()
{
    // Ali has two orders under one phone and is to be offered once, with the later date. Nobody's
    // phone holds 0300 further on, so a search in the middle of phones would wrongly bring him up.
    const struct {
        const char* name;
        const char* phone;
        const char* address;
        const char* orderDate;
    } orders[] = {
        {"Ali", "0300 111", "Mall Road 4", "2004-02-01"},   {"Ali", "0300 111", "Mall Road 4", "2004-03-09"},
        {"Sara", "0300 222", "Canal View 9", "2004-01-15"}, {"Zoë", "0321 5", "Gulberg 2", "2003-11-30"},
        {"Nobody", "111 0300", "Elsewhere", "2004-01-01"},
    };
    for (const auto& order : orders) {
        // Names and addresses go through fromUtf8 because of the letter outside ASCII in Zoë.
        insertOrder(QString::fromUtf8(order.name), {{"phone", order.phone},
                                                    {"address", QString::fromUtf8(order.address)},
                                                    {"order_date", order.orderDate}});
    }
}
}  // namespace

// Each test sets up the shop's tables, opens the order screen, and drives it with real key and
// mouse events, because the helps answer to what is typed. Results are read back from the boxes,
// from the offer's list and from the customer table. The recorder shows that the helps themselves
// raise no message.
class NewOrderHelpsTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    // Made afresh for each data row and kept until the screen is closed.
    std::unique_ptr<MessageRecorder> m_recorder;

    // Types over what the box holds, as the operator does after selecting it.
    void typeInto(const QString& boxName, const QString& text)
    {
        // The whole text is selected after the box has the focus, so the first key replaces it. An
        // empty text would send no key at all, hence the Backspace, which deletes the selection.
        QLineEdit* typed = box(boxName);
        typed->setFocus();
        typed->selectAll();
        if (text.isEmpty())
            QTest::keyClick(typed, Qt::Key_Backspace);
        else
            QTest::keyClicks(typed, text);
    }

    // Types in the order of the list, and a box may come more than once: {"txtShirt", "2"}
    // followed by {"txtShirt", ""} fills the count and then empties it.
    void type(const Typing& typing)
    {
        for (const auto& [boxName, text] : typing)
            typeInto(boxName, text);
    }

    // Found by its object name among the screen's children, so the screen must be open.
    QCheckBox* express() const { return screen->findChild<QCheckBox*>(QStringLiteral("chkExpress")); }
    CustomerOffer* offer() const { return screen->findChild<CustomerOffer*>(); }

    // Reads the offer as the operator sees it, one string to a row with the cells joined by a bar,
    // such as "Sara|Canal View 9|0300 222|01/15/2004".
    QStringList offeredRows() const
    {
        QStringList rows;
        const QAbstractItemModel* model = offer()->list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    bool offerShown() const { return offer()->list()->isVisible(); }

    // Name, address and phone in one string. While only 0300 has been typed into the phone it
    // reads "||0300", which shows at once that nothing else was filled.
    QString header() const
    {
        return text(QStringLiteral("txtCustName")) + QLatin1Char('|') + text(QStringLiteral("txtAddress"))
               + QLatin1Char('|') + text(QStringLiteral("txtPhone"));
    }

    // Takes the order with the highest receipt number, which is the one just stored by Update.
    QVariant storedPrice() const
    {
        return TestDatabase::scalar(QStringLiteral("select price from customer order by receipt_no desc limit 1"));
    }

private slots:
    // The database is made anew before each data row, so there is no price list unless the test
    // stores one.
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    // The screen goes first, while the recorder can still take its messages.
    void cleanup()
    {
        close();
        m_recorder.reset();
    }

    void chargesFollowTheCountsTyped_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<bool>("expressOrder");
        QTest::addColumn<QString>("charges");
        // 5 x 120 + 2 x 150.5 = 600 + 301 = 901.
        QTest::newRow("counts times prices") << Typing{{"txtShirt", "5"}, {"txtPant", "2"}} << false << "901";
        // 120 + 3 x 75 = 345. The typed name Cap has no bearing on the price.
        QTest::newRow("an other item at its default price")
            << Typing{{"txtShirt", "1"}, {"txtOther1Name", "Cap"}, {"txtOther1", "3"}} << false << "345";
        // "1x" is not read as 1: the shirt drops out and the pant's 150.5 remains.
        QTest::newRow("a count that is no number counts nothing")
            << Typing{{"txtShirt", "1x"}, {"txtPant", "1"}} << false << "150.5";
        // 2.7 counts as 2, so 2 x 120 = 240.
        QTest::newRow("a count as it is stored, rounded down") << Typing{{"txtShirt", "2.7"}} << false << "240";
        // The charges go back from 240 to 0, not to an empty box; emptiness is kept for charges
        // that cannot be worked out.
        QTest::newRow("an emptied count counts nothing") << Typing{{"txtShirt", "2"}, {"txtShirt", ""}} << false << "0";
        QTest::newRow("a kind without a price counts nothing") << Typing{{"txtCoat", "4"}} << false << "0";
        // 5 x 120 - 150.5 = 449.5.
        QTest::newRow("a negative count lowers the charges")
            << Typing{{"txtShirt", "5"}, {"txtPant", "-1"}} << false << "449.5";
        // Worked-out charges are offered to the paisa, a half away from zero.
        QTest::newRow("less than half a paisa is nothing") << Typing{{"txtLeatherJacket", "49"}} << false << "0";
        // 50 x 0.0001 = 0.005, exactly half a paisa, goes up to 0.01, while 49 pieces make 0.0049
        // and go down to 0.
        QTest::newRow("half a paisa is a paisa") << Typing{{"txtLeatherJacket", "50"}} << false << "0.01";
        // The surcharge of 50 percent: 150.5 x 1.5 = 225.75.
        QTest::newRow("express") << Typing{{"txtPant", "1"}} << true << "225.75";
        // 899.99 less 10 percent is 809.991, shown as 809.99.
        QTest::newRow("discount") << Typing{{"txt3pcSuit", "1"}, {"txtDiscount", "10"}} << false << "809.99";
        // 301 x 1.5 = 451.5, and less 12.5 percent 395.0625, shown as 395.06.
        QTest::newRow("express, then the discount")
            << Typing{{"txtPant", "2"}, {"txtDiscount", "12.5"}} << true << "395.06";
        // 350 x 0.6667 = 233.345, a half that goes up to 233.35.
        QTest::newRow("a third off a jacket") << Typing{{"txtJacket", "1"}, {"txtDiscount", "33.33"}} << false << "233.35";
        // The box is left empty rather than showing the undiscounted 120, which could be taken for
        // the discounted charge.
        QTest::newRow("a discount that is no percentage leaves the box empty")
            << Typing{{"txtShirt", "1"}, {"txtDiscount", "ten"}} << false << "";
        QTest::newRow("a discount above 100 leaves the box empty")
            << Typing{{"txtShirt", "1"}, {"txtDiscount", "101"}} << false << "";
        // 9E99 is read as a number, but the product is more than an amount can hold, so there is
        // no charge to show.
        QTest::newRow("a count beyond every amount leaves the box empty") << Typing{{"txtShirt", "9E99"}} << false << "";
    }

    void chargesFollowTheCountsTyped()
    {
        QFETCH(Typing, typing);
        QFETCH(bool, expressOrder);
        QFETCH(QString, charges);
        storeList(shopList());
        open();
        click(QStringLiteral("lblAdd"));
        QVERIFY(express()->isVisible());
        // Add alone fills in nothing; the charges appear with the first count typed.
        QCOMPARE(text(QStringLiteral("txtPrice")), QString());
        // The click lands near the left edge, on the check mark's square, since the middle of a
        // wide check box may lie beyond its label and not toggle it.
        if (expressOrder)
            QTest::mouseClick(express(), Qt::LeftButton, {}, QPoint(6, express()->height() / 2));
        type(typing);
        QCOMPARE(text(QStringLiteral("txtPrice")), charges);
        // Rows with an unusable discount or count end here too: they empty the box without a
        // message.
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // The charges shown are what Update stores.
    void workedOutChargesAreStored()
    {
        storeList(shopList());
        open();
        click(QStringLiteral("lblAdd"));
        QTest::mouseClick(express(), Qt::LeftButton, {}, QPoint(6, express()->height() / 2));
        // The name and dates are there so that Update accepts the order. The jacket adds 0.0001
        // before surcharge and discount: 301.0001 x 1.5 x 0.875 = 395.0626..., so the unrounded
        // figure differs from the 395.06 shown, and storing it would fail the comparison below.
        type({{"txtCustName", "Ali"}, {"txtOrderDate", "12/31/2003"}, {"txtDelivDate", "01/05/2004"},
              {"txtPant", "2"}, {"txtDiscount", "12.5"}, {"txtLeatherJacket", "1"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("395.06"));
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->texts(), QStringList());
        // Compared as amounts, not as text, so it does not matter how many decimals the engine
        // writes.
        QCOMPARE(Amount::fromDecimalText(storedPrice().toString()).value(), rs("395.06"));
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("395.06"));
        // The stored order is shown as any other: the helps are gone.
        QVERIFY(!express()->isVisible());
        QVERIFY(!box(QStringLiteral("txtDiscount"))->isVisible());
    }

    // A shop that rounds to the rupee is offered whole rupees; what the
    // operator types stays as typed.
    void chargesRoundToTheRupeeWhereTheShopSaysSo()
    {
        storeList(shopList());
        {
            // The block ends this connection's life before the screen opens. The settings must be
            // installed before they can be written.
            Connection connection;
            KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(ShopSettings::install(connection));
            KELMORA_VERIFY_OK(ShopSettings::write(connection, {{ShopSettings::RoundingKey, QStringLiteral("rupee")}}));
        }
        open();
        click(QStringLiteral("lblAdd"));
        type({{"txtJacket", "1"}, {"txtDiscount", "33.33"}});
        // The same 233.345 that comes to 233.35 in a shop that rounds to the paisa.
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("233"));
        type({{"txtPant", "1"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("334"));  // 500.5 less a third: 333.6834
        // The operator's 233.345 is neither rounded to the rupee nor worked out again when a shirt
        // is added after it.
        type({{"txtPrice", "233.345"}, {"txtShirt", "1"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("233.345"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void chargesTypedByTheOperatorStayAsTyped_data()
    {
        QTest::addColumn<Typing>("before");  // then the charges are typed, then more counts
        // The shirts first bring up 600, so typing 500.00 has to win over a charge that is already
        // shown.
        QTest::newRow("over a worked-out charge") << Typing{{"txtShirt", "5"}};
        QTest::newRow("before any count") << Typing{};
    }

    void chargesTypedByTheOperatorStayAsTyped()
    {
        QFETCH(Typing, before);
        storeList(shopList());
        open();
        click(QStringLiteral("lblAdd"));
        type(before);
        // After the charges, a count, a discount and the express box are changed, each of which
        // would alter a worked-out charge. The text must stay 500.00 with its zeros, so it is
        // compared as text here and as a number once stored.
        type({{"txtPrice", "500.00"}, {"txtPant", "3"}, {"txtDiscount", "5"}});
        QTest::mouseClick(express(), Qt::LeftButton, {}, QPoint(6, express()->height() / 2));
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("500.00"));
        type({{"txtCustName", "Ali"}, {"txtOrderDate", "12/31/2003"}, {"txtDelivDate", "01/05/2004"}});
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->texts(), QStringList());
        QCOMPARE(storedPrice().toDouble(), 500.0);
    }

    // Emptying the Charges box hands it back: the next count fills it, and
    // nothing is filled in at the moment it is emptied.
    void emptiedChargesFollowTheNextCount()
    {
        storeList(shopList());
        open();
        click(QStringLiteral("lblAdd"));
        // The shirt brings up 120, the operator types 99 over it and then empties the box.
        type({{"txtShirt", "1"}, {"txtPrice", "99"}, {"txtPrice", ""}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QString());
        // From the next count on the charges are worked out again: 2 x 120 = 240.
        type({{"txtShirt", "2"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("240"));
    }

    // Without a price list (no table, or one that prices nothing) the order
    // screen is as it always was: no helps, the charges typed or refused.
    void withoutAPriceListNothingChanges_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("no price list table") << false;
        QTest::newRow("a list without prices") << true;
    }

    void withoutAPriceListNothingChanges()
    {
        QFETCH(bool, emptyList);
        if (emptyList) {
            // This list is stored and has a surcharge but no price, so the table exists and still
            // there is nothing to work out from.
            PriceList surchargeOnly;
            surchargeOnly.expressSurchargePercent = rs("50");
            storeList(surchargeOnly);
        }
        open();
        click(QStringLiteral("lblAdd"));
        QVERIFY(!express()->isVisible());
        QVERIFY(!box(QStringLiteral("txtDiscount"))->isVisible());
        // With the price list of the other tests these counts would come to 901; here the box
        // stays empty and Update refuses the order for want of charges.
        type({{"txtCustName", "Ali"}, {"txtOrderDate", "12/31/2003"}, {"txtDelivDate", "01/05/2004"},
              {"txtShirt", "5"}, {"txtPant", "2"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QString());
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->texts(), QStringList{QLatin1String(frmCustomer::PriceMessage)});
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
    }

    // A stored order's charges are the order's: correcting its counts
    // leaves them as they are.
    void correctingAStoredOrderKeepsItsCharges()
    {
        // The list is in place, so five shirts would come to 600. The order keeps the 100 it was
        // stored with, because the helps belong to Add.
        storeList(shopList());
        insertOrder(QStringLiteral("Ali"));
        open();
        QVERIFY(!express()->isVisible());
        type({{"txtShirt", "5"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("100"));
    }

    // The price list is read at each Add: a change made while the screen
    // is open counts from the next new order on.
    void eachNewOrderTakesThePricesOfTheMoment()
    {
        open();
        click(QStringLiteral("lblAdd"));
        type({{"txtShirt", "1"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QString());
        // Stored after Add was clicked, so the order being typed goes on without prices and its
        // box stays empty at the next count as well.
        storeList(shopList());
        type({{"txtShirt", "2"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QString());
        // A second Add starts another new order though the first was not stored, and this one
        // finds the list.
        click(QStringLiteral("lblAdd"));
        type({{"txtShirt", "2"}});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("240"));
    }

    void returningCustomersAreOffered_data()
    {
        QTest::addColumn<bool>("phoneIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // The cells are name, address, phone and the date of the latest order, month first. Ali's
        // two orders make one row, dated 9 March.
        const QStringList both{"Ali|Mall Road 4|0300 111|03/09/2004", "Sara|Canal View 9|0300 222|01/15/2004"};
        // The same rows are expected with and without the index: it may change how the lookup is
        // done, but not what it finds.
        for (const bool index : {false, true}) {
            const char* withIndex = index ? "phone index" : "no index";
            // addRow builds the name from a format, so the rows of the two passes can be told
            // apart in the output.
            QTest::addRow("the beginning of two phones, %s", withIndex) << index << "0300" << both;
            QTest::addRow("one phone, %s", withIndex)
                << index << "0321" << QStringList{QString::fromUtf8("Zoë|Gulberg 2|0321 5|11/30/2003")};
            QTest::addRow("no phone begins so, %s", withIndex) << index << "0399" << QStringList();
        }
        // Ali's 0300 111 also holds 111, but not at its beginning, so Nobody is the only one
        // offered.
        QTest::newRow("a phone holding it further on is not offered") << false << "111" << QStringList{"Nobody|Elsewhere|111 0300|01/01/2004"};
    }

    void returningCustomersAreOffered()
    {
        QFETCH(bool, phoneIndex);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        insertCustomers();
        // The rows named after the phone index install the day book's schema; the others keep the
        // customer table as it was made.
        if (phoneIndex) {
            Connection connection;
            KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
            KELMORA_VERIFY_OK(DayBookSchema::install(connection));
        }
        open();
        click(QStringLiteral("lblAdd"));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), typed);
        // With nobody to offer, the list must stay hidden rather than come up empty.
        QCOMPARE(offerShown(), !offered.isEmpty());
        if (!offered.isEmpty()) {
            QCOMPARE(offeredRows(), offered);
            // The list must lie wholly within the screen, or part of its rows would be cut off.
            QVERIFY(screen->rect().contains(offer()->list()->geometry()));
        }
        // Offered is not chosen: nothing but the typed phone is filled.
        QCOMPARE(header(), QStringLiteral("||") + typed);
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void choosingACustomerFillsTheNameAndAddress_data()
    {
        QTest::addColumn<bool>("byMouse");
        // The click row carries 0, which the mouse branch does not use.
        QTest::addColumn<int>("key");  // after the arrow keys
        QTest::newRow("arrow keys and Enter") << false << int(Qt::Key_Return);
        QTest::newRow("arrow keys and Tab") << false << int(Qt::Key_Tab);
        QTest::newRow("a click") << true << 0;
    }

    void choosingACustomerFillsTheNameAndAddress()
    {
        QFETCH(bool, byMouse);
        QFETCH(int, key);
        insertCustomers();
        open();
        click(QStringLiteral("lblAdd"));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        QTreeView* list = offer()->list();
        QVERIFY(list->isVisible());
        if (byMouse) {
            // Row 1 is Sara, the second of the two offered. The click goes to the viewport because
            // visualRect counts in its coordinates.
            const QRect second = list->visualRect(list->model()->index(1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        } else {
            // Down past the last row stays on it; up again to the second.
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
                QTest::keyClick(box(QStringLiteral("txtPhone")), key);
            // Going through the rows fills nothing.
            QCOMPARE(header(), QStringLiteral("||0300"));
            // Here key is the data row's Enter or Tab again; the loop above has a variable of the
            // same name that hides it only inside the loop.
            QTest::keyClick(box(QStringLiteral("txtPhone")), Qt::Key(key));
        }
        QVERIFY(!list->isVisible());
        // Choosing also completes the phone, from the 0300 typed to the customer's 0300 222.
        QCOMPARE(header(), QStringLiteral("Sara|Canal View 9|0300 222"));

        // No price list is stored in this test, so the charges have to be typed before Update
        // accepts the order.
        type({{"txtOrderDate", "12/31/2003"}, {"txtDelivDate", "01/05/2004"}, {"txtPrice", "10"}});
        click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->texts(), QStringList());
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address from customer where cust_name = 'Sara' "
                                                     "order by receipt_no desc limit 1"))
                     .toString(),
                 QStringLiteral("Canal View 9"));
    }

    // Enter, Tab or Escape with no row gone to, or typing on, chooses nothing.
    void keysWithoutARowChosenFillNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("another digit") << int(Qt::Key_2);
        // Up with no row gone to must not land on one, or the Enter that follows would choose it.
        QTest::newRow("up from no row, then Enter") << int(Qt::Key_Up);
    }

    void keysWithoutARowChosenFillNothing()
    {
        QFETCH(int, key);
        insertCustomers();
        open();
        click(QStringLiteral("lblAdd"));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        QVERIFY(offerShown());
        QTest::keyClick(box(QStringLiteral("txtPhone")), Qt::Key(key));
        // Only the Up row needs a second key; in the other rows the single key is the whole case.
        if (key == Qt::Key_Up)
            QTest::keyClick(box(QStringLiteral("txtPhone")), Qt::Key_Return);
        QCOMPARE(text(QStringLiteral("txtCustName")), QString());
        QCOMPARE(text(QStringLiteral("txtAddress")), QString());
        // Not an exact comparison, because the row with another digit goes on typing and leaves
        // 03002.
        QVERIFY(text(QStringLiteral("txtPhone")).startsWith(QStringLiteral("0300")));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // Away from Add the phone box is a box like the others.
    void noOfferOutsideANewOrder()
    {
        insertCustomers();
        open();
        // No Add yet: the screen shows a stored order, whose phone is emptied first so that the
        // same four digits are typed as in the new order below.
        box(QStringLiteral("txtPhone"))->setFocus();
        box(QStringLiteral("txtPhone"))->clear();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        QVERIFY(!offerShown());
        click(QStringLiteral("lblAdd"));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        QVERIFY(offerShown());
        // Going to a stored order gives up the new one, and an offer left open would belong to
        // nothing on the screen.
        click(QStringLiteral("lblFirst"));
        QVERIFY(!offerShown());
    }

    // The offer is a help only: when the lookup fails there is no offer,
    // no message, and the order is taken as always.
    void aFailingLookupOffersNothingAndShowsNothing()
    {
        insertCustomers();
        open();
        click(QStringLiteral("lblAdd"));
        // Renamed once the screen is open and Add has been clicked, so the phone lookup is the
        // first to miss the column.
        TestDatabase::exec(QStringLiteral("alter table customer rename column phone to phone_gone"));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        QVERIFY(!offerShown());
        QVERIFY(m_recorder->messages.isEmpty());
        // What was typed stays in the box although the lookup failed.
        QCOMPARE(header(), QStringLiteral("||0300"));
    }

    // A picture of the helps for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfANewOrderWithItsHelps()
    {
        // Unset or empty, the variable makes this a skipped test, so ordinary runs write no
        // picture.
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        storeList(shopList());
        insertCustomers();
        open();
        // The window must be on the display before anything is typed, so that the picture shows it
        // as drawn there.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        click(QStringLiteral("lblAdd"));
        type({{"txtOrderDate", "12/24/2026"}, {"txtDelivDate", "12/28/2026"}, {"txtShirt", "4"}, {"txtPant", "2"},
              {"txtDiscount", "5"}});
        QTest::mouseClick(express(), Qt::LeftButton, {}, QPoint(6, express()->height() / 2));
        box(QStringLiteral("txtPhone"))->setFocus();
        QTest::keyClicks(box(QStringLiteral("txtPhone")), QStringLiteral("0300"));
        // Down marks the first row, so the picture shows the offer with a row gone to but not yet
        // chosen.
        QTest::keyClick(box(QStringLiteral("txtPhone")), Qt::Key_Down);
        // Lets the event loop run so that pending repaints are done before the screen is grabbed.
        QTest::qWait(200);
        QVERIFY(screen->grab().save(QDir(folder).filePath(QStringLiteral("returning-customer.png"))));
    }
};

// As the class is declared in this source file, its moc output is included below it.
KELMORA_TEST_MAIN_EVERY_ENGINE(NewOrderHelpsTest)
#include "tst_neworderhelps.moc"
