/*
 * Drives the order screen through its buttons and text boxes and checks what it shows against what
 * the customer table then holds. Each test starts from a recreated database and a new recorder,
 * inserts its rows, opens the screen, and reads back three things: the boxes, the recorded
 * messages and the table. Rows must be inserted before the screen opens, and an answer or a dialog
 * script must be queued before the click that needs it, because the question is dealt with during
 * that click. Tests whose names end in _data supply rows to the test of the same name.
 */
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "recordscreenprobe.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

Q_DECLARE_METATYPE(MessageSeam::Icon)
Q_DECLARE_METATYPE(MessageSeam::Answer)

namespace {
using Edits = QList<QPair<QString, QString>>;
using OrderFixture::insertOrder;
}  // namespace

// The driver is a private base, so its helpers (click, box, text, status, recordNumber) and its
// screen pointer are used here unqualified without becoming part of the test object's public
// interface. Qt Test runs the private slots in the order they are declared.
class OrderScreenTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    // While this object exists, messages, dialogs and exit requests are recorded instead of being
    // shown or carried out. Without it the real message box appears, which one test below relies
    // on.
    std::unique_ptr<MessageRecorder> m_recorder;
    // Counts calls of the callback given to the screen; init sets it back to zero so that counts
    // do not carry over between tests.
    int m_menusShown = 0;

    // The callback only counts, so leaving the screen opens no real menu.
    void openScreen() { open([this] { ++m_menusShown; }); }

    // Sets the boxes in list order. It uses setText, which is not held to the typing width, so
    // values such as "13/45/2003" arrive exactly as written.
    void apply(const Edits& edits)
    {
        for (const auto& [boxName, value] : edits)
            box(boxName)->setText(value);
    }

    // Reads one column of the row with the highest receipt number, which is the latest order. The
    // default condition "1=1" keeps the where clause valid when no condition is given. Both
    // arguments are pasted into the SQL as they stand, so pass column names and conditions written
    // in the tests.
    QVariant stored(const QString& column, const QString& where = QStringLiteral("1=1"))
    {
        return TestDatabase::scalar(QStringLiteral("select %1 from customer where %2 order by receipt_no desc limit 1")
                                        .arg(column, where));
    }

    // Gives A, B and C the positions 1, 2 and 3, which the record number checks below count on.
    void insertThree()
    {
        insertOrder(QStringLiteral("A"));
        insertOrder(QStringLiteral("B"));
        insertOrder(QStringLiteral("C"));
    }

private slots:
    // Runs before each test and each data row. The table must exist and the recorder must be in
    // place before a screen is opened, since opening can already raise a message.
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
    }

    // The screen is closed while the recorder still exists, so a message raised during closing
    // would be recorded rather than block the run.
    void cleanup()
    {
        close();
        m_recorder.reset();
    }

    void emptyTableOpensBlankThenTakesTheFirstOrder()
    {
        openScreen();
        QCOMPARE(text(QStringLiteral("txtCustName")), QString());
        QCOMPARE(recordNumber(), QString());
        QCOMPARE(status(), QStringLiteral("Normal Data"));

        // With no rows to move to, Next warns and then starts a new order, which is why the
        // garment boxes go from blank to "0".
        click("lblNext");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Records are Available ! ")});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("0"));
        QVERIFY(screen->addMode());

        fillValidOrder();
        click("lblUpdate");
        // Still the one message from Next: the save itself raised none.
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), stored(QStringLiteral("receipt_no")).toString());
        // An other item is stored as name, colon, quantity. An empty name with quantity 0
        // therefore becomes ":0", and it reads back as an empty name box and "0".
        QCOMPARE(stored(QStringLiteral("other1")).toString(), QStringLiteral(":0"));
        QCOMPARE(stored(QStringLiteral("other3")).toString(), QStringLiteral(":0"));
        QCOMPARE(stored(QStringLiteral("tot_qty")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("shirt")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("price")).toDouble(), 150.5);
        // The price was typed as "150.50". Showing "150.5" proves that the box was filled again
        // from the stored number after the save.
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.5"));
        QCOMPARE(text(QStringLiteral("txtOther1Name")), QString());
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("0"));
    }

    // Six-digit counts and a charge of twelve digits and four decimals are
    // seen whole in their boxes.
    void largeCountsAndChargesAreSeenWhole()
    {
        // The total is 999999 + 123456 = 1123455. The price is passed as text so that its four
        // decimals reach the database without passing through a double in the test.
        insertOrder(QStringLiteral("A"), {{"shirt", 999999}, {"tot_qty", 1123455}, {"other1", "Rugs:123456"},
                                          {"price", "123456789.1234"}});
        openScreen();
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("999999"));
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("123456"));
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("123456789.1234"));
        // An empty result means that nothing of the text is cut off in the box. Comparing text
        // alone would not show this, because a line edit returns its full text even when part of
        // it is out of sight.
        for (const char* name : {"txtShirt", "txtOther1", "txtTotQty", "txtPrice"})
            QCOMPARE(RecordScreenProbe::cutTextOf(box(QLatin1String(name))), QString());
    }

    void walksBothEnds()
    {
        insertThree();
        openScreen();
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
        click("lblNext");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("B"));
        click("lblLast");
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
        // Next may step past the last row. Last must then return to C itself, so that the
        // following Previous lands on B and not on C again.
        click("lblNext");
        click("lblNext");
        click("lblLast");
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("C"));
        click("lblPrevious");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("B"));

        // The same at the other end: after Previous has gone ahead of the first row, First must
        // stand on A again for Next to reach B.
        click("lblFirst");
        click("lblPrevious");
        click("lblFirst");
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("A"));
        click("lblNext");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("B"));
        // Stepping past either end of a table that has rows is silent; the warning belongs to the
        // empty table.
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void deleteAnsweredNoOrYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    // Deletes from the middle row, so that a wrong choice of row would show up as A or C missing.
    // The closing count on B checks which row went, as the total alone could not.
    void deleteAnsweredNoOrYes()
    {
        QFETCH(bool, yes);
        insertThree();
        openScreen();
        click("lblNext");
        // Queued first because the click does not return until the question has been answered.
        m_recorder->answerNext(yes ? MessageSeam::Answer::Yes : MessageSeam::Answer::No);
        click("lblDelete");
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& question = m_recorder->messages.first();
        QCOMPARE(question.text, QStringLiteral("Do U want to Delete this record ?"));
        QCOMPARE(int(question.buttons), int(MessageSeam::Buttons::YesNo));
        QCOMPARE(question.icon, MessageSeam::Icon::None);
        // No is the default, so a careless Enter keeps the order.
        QCOMPARE(question.defaultButton, MessageSeam::Answer::No);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), yes ? 2 : 3);
        // Either answer brings the screen back to the first record instead of leaving it on B: 1
        // of 2 after Yes, 1 of 3 after No.
        QCOMPARE(recordNumber(), yes ? QStringLiteral("1/2") : QStringLiteral("1/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("A"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where cust_name = 'B'")).toInt(),
                 yes ? 0 : 1);
    }

    // Expects three messages in order: the question, an error starting with 3021 once no row is
    // left to stand on, and the warning for an empty table. The screen then behaves as if Add had
    // been pressed, so the next Update stores a new first order.
    void deletingTheOnlyRowLeavesAnAddPending()
    {
        insertOrder(QStringLiteral("A"));
        openScreen();
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        click("lblDelete");
        QCOMPARE(m_recorder->messages.size(), 3);
        QVERIFY(m_recorder->messages[1].text.startsWith(QStringLiteral("3021:\r\n")));
        QCOMPARE(m_recorder->messages[1].icon, MessageSeam::Icon::Information);
        QCOMPARE(m_recorder->messages[2].text, QStringLiteral("No Records are Available ! "));
        QVERIFY(screen->addMode());
        QCOMPARE(screen->currentRecord(), 0);
        QCOMPARE(text(QStringLiteral("txtCoat")), QStringLiteral("0"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);

        fillValidOrder(QStringLiteral("Again"));
        click("lblUpdate");
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
    }

    // Next after Last leaves no current row. The question is still asked, and the Yes is met by
    // the 3021 error. No third message follows because the table still has rows, and the screen
    // ends on the last one.
    void deleteBeyondTheEndDeletesNothing()
    {
        insertThree();
        openScreen();
        click("lblLast");
        click("lblNext");
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        click("lblDelete");
        QCOMPARE(m_recorder->messages.size(), 2);
        QVERIFY(m_recorder->messages[1].text.startsWith(QStringLiteral("3021:\r\n")));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
    }

    // With a single row, one Next is enough to stand past the end. The typed 5 must not reach the
    // table, where the price stays at the 100 that insertOrder gives.
    void updateBeyondTheEndGetsTheSavesOwnBox()
    {
        insertOrder(QStringLiteral("A"));
        openScreen();
        click("lblNext");
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("5"));
        click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->messages[0].text.startsWith(QStringLiteral("3021:\r\n")));
        // The same 3021 error carries the Information icon when it follows deleting the only row.
        // Having no icon here shows that the save reports the error in its own way.
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::None);
        QCOMPARE(stored(QStringLiteral("price")).toDouble(), 100.0);
    }

    void rejectedEntryDuringAddThenCorrectedStoresOneRow()
    {
        insertThree();
        openScreen();
        click("lblAdd");
        // Starting an add moves the record number to the last row; the new order is not counted
        // until it is stored.
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
        fillValidOrder(QString());
        click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)")});
        // The price still reads "150.50" and not "150.5", so the rejected save left the typed text
        // alone and did not reload the boxes.
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.50"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
        box(QStringLiteral("txtCustName"))->setText(QStringLiteral("D"));
        // The second Update must complete the add still pending from before the rejection. Four
        // rows show that the first attempt left nothing behind.
        click("lblUpdate");
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 4);
        QCOMPARE(recordNumber(), QStringLiteral("4/4"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("D"));
    }

    void correctingAnOrderKeepsItsReceiptAndPlace()
    {
        insertThree();
        openScreen();
        click("lblNext");
        const QString receipt = text(QStringLiteral("txtReceiptNo"));
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("75.25"));
        click("lblUpdate");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), receipt);
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        // Looks the row up by its receipt because stored() would return the newest order, C, and
        // not the corrected B.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select price from customer where receipt_no = ?"), {receipt})
                     .toDouble(),
                 75.25);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
    }

    // Each row changes a valid order and names the message expected, with an empty message meaning
    // that the order is stored. Rows that spoil two boxes fix the order of the checks, since just
    // the first failure is reported.
    void saveTestsRunInOrder_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)");
        const QString date = QStringLiteral("Enter Vaild Date ! (MM/DD/YYYY)");
        QTest::newRow("empty name") << Edits{{"txtCustName", ""}} << name;
        QTest::newRow("numeric name") << Edits{{"txtCustName", "123"}} << name;
        // Blanks around the number and a thousands comma do not turn it into a name: " 1,000 "
        // still counts as numeric.
        QTest::newRow("numeric name with blanks") << Edits{{"txtCustName", " 1,000 "}} << name;
        QTest::newRow("name before date") << Edits{{"txtCustName", ""}, {"txtOrderDate", "13/45/2003"}} << name;
        QTest::newRow("order date") << Edits{{"txtOrderDate", "13/45/2003"}} << date;
        QTest::newRow("empty order date") << Edits{{"txtOrderDate", ""}} << date;
        QTest::newRow("delivery date") << Edits{{"txtDelivDate", "02/30/2003"}} << date;
        QTest::newRow("price before garments") << Edits{{"txtPrice", ""}, {"txtShirt", ""}}
                                               << "Enter a Valid Price ! ";
        QTest::newRow("price not a number") << Edits{{"txtPrice", "Rs 5"}} << "Enter a Valid Price ! ";
        QTest::newRow("first garment") << Edits{{"txtAwamiSuitFan", ""}}
                                       << "Enter a Valid Awami Suit Fancy Value! (Either 0 or Any Integer)";
        // Both boxes are wrong and Shirt is the one reported, so the checks follow the catalogue's
        // order of garments and not the layout on the screen.
        QTest::newRow("catalogue order, not screen order") << Edits{{"txtPant", "x"}, {"txtShirt", "x"}}
                                                           << "Enter a Valid Shirt Value! (Either 0 or Any Integer)";
        QTest::newRow("sari and blouse") << Edits{{"txtSariBlouse", "-"}}
                                         << "Enter a Valid Sari & Blouse Value! (Either 0 or Any Integer)";
        QTest::newRow("last garment") << Edits{{"txtLeatherJacket", "a"}}
                                      << "Enter a Valid Leather Jacket Value! (Either 0 or Any Integer)";
        QTest::newRow("garment before others") << Edits{{"txtOther1", ""}, {"txtLeatherJacket", ""}}
                                               << "Enter a Valid Leather Jacket Value! (Either 0 or Any Integer)";
        QTest::newRow("other quantity") << Edits{{"txtOther1", ""}}
                                        << "Enter a Valid Other1 Quantity Value! (Either 0 or Any Integer)";
        // A quantity above zero needs a name. The test is made on the value as typed, so 0.5 in
        // the third item fails as well although it would be floored to 0, while -1 without a name
        // passes.
        QTest::newRow("other name") << Edits{{"txtOther1", "3"}}
                                    << "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("other name before next quantity") << Edits{{"txtOther1", "3"}, {"txtOther2", "x"}}
                                                         << "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("third other name") << Edits{{"txtOther3", "0.5"}}
                                          << "Enter a Valid Other3 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("name of letters passes") << Edits{{"txtCustName", "A1"}} << "";
        // The two dates are checked for being valid dates but not against each other, so a
        // delivery in 2000 is accepted.
        QTest::newRow("delivery before order passes") << Edits{{"txtDelivDate", "01/01/2000"}} << "";
        QTest::newRow("negative other without name passes") << Edits{{"txtOther2", "-1"}} << "";
        QTest::newRow("named other passes") << Edits{{"txtOther2", "2"}, {"txtOther2Name", "Cap"}} << "";
    }

    // The table starts empty, so a count of 1 or 0 says directly whether the order was stored.
    void saveTestsRunInOrder()
    {
        QFETCH(Edits, edits);
        QFETCH(QString, message);
        openScreen();
        click("lblAdd");
        fillValidOrder();
        apply(edits);
        click("lblUpdate");
        if (message.isEmpty()) {
            // On failure this prints the messages that did appear, which tells more than a plain
            // false.
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
            return;
        }
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(int(m_recorder->messages.first().buttons), int(MessageSeam::Buttons::Ok));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
        // A rejected order leaves the boxes as typed, so the user can correct one value without
        // entering the rest again.
        for (const auto& [boxName, value] : edits)
            QCOMPARE(text(boxName), value);
    }

    // Each count is floored for storage, but the total is taken from the values as typed and then
    // rounded. Two counts of 2.5 are stored as 2 each with a total of 5, and 2.7 is stored as 2
    // with a total of 3. A single 2.5 gives a total of 2, so that half is not rounded up.
    void countsAreFlooredAndTotalRounded_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("total");
        QTest::newRow("halves") << Edits{{"txtShirt", "2.5"}, {"txtPant", "2.5"}} << "shirt" << QVariant(2) << 5;
        QTest::newRow("fraction") << Edits{{"txtCoat", "2.7"}} << "coat" << QVariant(2) << 3;
        QTest::newRow("negative") << Edits{{"txtTie", "-1"}, {"txtCoat", "4"}} << "tie" << QVariant(-1) << 3;
        QTest::newRow("other item joined") << Edits{{"txtOther2", "2.5"}, {"txtOther2Name", "Cap"}} << "other2"
                                           << QVariant("Cap:2") << 2;
        QTest::newRow("colon in other name") << Edits{{"txtOther1", "2"}, {"txtOther1Name", "a:b"}} << "other1"
                                             << QVariant("a:b:2") << 2;
    }

    void countsAreFlooredAndTotalRounded()
    {
        QFETCH(Edits, edits);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, total);
        openScreen();
        click("lblAdd");
        fillValidOrder();
        apply(edits);
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        // Compared as text so that the numeric type in which the database hands back the column
        // does not matter.
        QCOMPARE(stored(column).toString(), value.toString());
        QCOMPARE(stored(QStringLiteral("tot_qty")).toInt(), total);
        QCOMPARE(text(QStringLiteral("txtTotQty")), QString::number(total));
    }

    // "a:b:2" has to be split at its last colon. Splitting at the first would give the name "a"
    // and the quantity "b:2", and the second Update would then be refused.
    void otherItemWithColonInNameShowsBackWhole()
    {
        openScreen();
        click("lblAdd");
        fillValidOrder();
        apply({{"txtOther1", "2"}, {"txtOther1Name", "a:b"}});
        click("lblUpdate");
        QCOMPARE(text(QStringLiteral("txtOther1Name")), QStringLiteral("a:b"));
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("2"));
        // and it can be stored again unchanged
        click("lblUpdate");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(stored(QStringLiteral("other1")).toString(), QStringLiteral("a:b:2"));
    }

    void storedValuesThatCannotBeTypedStillShowWhole()
    {
        // "Cap2" has no colon to split at, so the whole text goes into the quantity box and the
        // name stays empty. The typed null variants store SQL NULL, which must show as empty boxes
        // without a message.
        insertOrder(QStringLiteral("A"), {{"other1", "Cap2"}, {"other2", QVariant(QMetaType::fromType<QString>())},
                                         {"address", QVariant(QMetaType::fromType<QString>())}});
        openScreen();
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("Cap2"));
        QCOMPARE(text(QStringLiteral("txtOther1Name")), QString());
        QCOMPARE(text(QStringLiteral("txtOther2")), QString());
        QCOMPARE(text(QStringLiteral("txtAddress")), QString());
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("100"));
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
    }

    // 9e99 is a valid number, so it passes the entry checks and fails later, when the total does
    // not fit an integer. Nothing may be stored by then, and the boxes keep what was typed, with
    // the total still blank.
    void totalOutside32BitsGetsTheSavesOwnBox()
    {
        openScreen();
        click("lblAdd");
        fillValidOrder();
        apply({{"txtShirt", "9e99"}});
        click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->messages[0].text.startsWith(QStringLiteral("6:\r\n")));
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::None);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("9e99"));
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.50"));
        QCOMPARE(text(QStringLiteral("txtTotQty")), QString());
    }

    void enterOnTheRealDeleteQuestionDeletesNothing()
    {
        insertThree();
        openScreen();
        m_recorder.reset();  // the real message box from here on
        QString defaultButton;
        // Scheduled before the click because the message box runs its own event loop inside the
        // click. The timer fires in that loop, finds the open box and presses Enter. A failed
        // QVERIFY in here leaves just the lambda, not the test.
        QTimer::singleShot(0, [&defaultButton] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(question);
            // A button's text can hold an ampersand marking its shortcut key, which would spoil
            // the comparison.
            defaultButton = question->defaultButton()->text().remove(QLatin1Char('&'));
            QTest::keyClick(question, Qt::Key_Return);
        });
        click("lblDelete");
        // Put back before the comparisons, so that whatever follows is recorded again, even when
        // one of them fails and ends the test early.
        m_recorder = std::make_unique<MessageRecorder>();
        QCOMPARE(defaultButton, QStringLiteral("No"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
    }

    // Three ways into a new order: the Add button, Next with nothing in the table, and deleting
    // the last remaining row.
    void addPutsTheFocusInTheNameBox_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("action");
        QTest::newRow("Add") << 3 << "lblAdd";
        QTest::newRow("Next on an empty table") << 0 << "lblNext";
        QTest::newRow("deleting the only row") << 1 << "lblDelete";
    }

    void addPutsTheFocusInTheNameBox()
    {
        QFETCH(int, rows);
        QFETCH(QString, action);
        for (int i = 0; i < rows; ++i)
            insertOrder(QStringLiteral("R%1").arg(i));
        openScreen();
        QCOMPARE(screen->focusWidget(), box(QStringLiteral("txtCustName")));
        // The name box has the focus from the start, so the focus is moved away first; otherwise
        // the final check would pass even if the action did nothing about it.
        box(QStringLiteral("txtPrice"))->setFocus();
        // Needed for the question that the delete row raises; it is queued in each case because
        // the actions share this one path.
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        click(action);
        QVERIFY(screen->addMode());
        QCOMPARE(screen->focusWidget(), box(QStringLiteral("txtCustName")));
    }

    // Each value is longer than its box lets a user type: the name has 41 characters against 28,
    // the address 59 against 48, and the counts have five digits against four. The last column is
    // the total expected after the save.
    void storedValuesWiderThanTheirBoxesSurviveAnUpdate_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Edits>("shown");
        QTest::addColumn<int>("total");
        const QString wide = QStringLiteral("Muhammad Abdul Rahman Siddiqui Qureshi Jr");
        const QString wider = QStringLiteral("House 12, Street 7, Block C, Gulshan-e-Iqbal, Karachi 75300");
        QTest::newRow("name") << "cust_name" << QVariant(wide) << Edits{{"txtCustName", wide}} << 0;
        QTest::newRow("address") << "address" << QVariant(wider) << Edits{{"txtAddress", wider}} << 0;
        QTest::newRow("phone") << "phone" << QVariant(QStringLiteral("+92 21 3456 7890 ext. 1234 (evenings)"))
                               << Edits{{"txtPhone", "+92 21 3456 7890 ext. 1234 (evenings)"}} << 0;
        QTest::newRow("garment count") << "shirt" << QVariant(12345) << Edits{{"txtShirt", "12345"}} << 12345;
        QTest::newRow("other item") << "other1" << QVariant(QStringLiteral("Cap:12345"))
                                    << Edits{{"txtOther1Name", "Cap"}, {"txtOther1", "12345"}} << 12345;
    }

    // Changes nothing but the price. If a box cut its text to the typing width on loading, the
    // save could write the shortened text back, so both the table and the boxes are compared with
    // the full value afterwards.
    void storedValuesWiderThanTheirBoxesSurviveAnUpdate()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(Edits, shown);
        QFETCH(int, total);
        insertOrder(QStringLiteral("A"), {{column, value}});
        openScreen();
        for (const auto& [boxName, whole] : shown)
            QCOMPARE(text(boxName), whole);
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("75"));
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(stored(column).toString(), value.toString());
        QCOMPARE(stored(QStringLiteral("tot_qty")).toInt(), total);
        QCOMPARE(stored(QStringLiteral("price")).toDouble(), 75.0);
        for (const auto& [boxName, whole] : shown)
            QCOMPARE(text(boxName), whole);
    }

    void aCountTypedWithAnExponentShowsWhole()
    {
        openScreen();
        click("lblAdd");
        fillValidOrder();
        // The keys land behind the "0" that Add put there, giving "01e9", which just fills the
        // four characters of the box. The text is then set to "1e9" for the save. The stored
        // 1000000000 comes back with ten digits and must still show in full.
        QTest::keyClicks(box(QStringLiteral("txtShirt")), QStringLiteral("1e9"));
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("01e9"));  // typed after Add's "0"
        box(QStringLiteral("txtShirt"))->setText(QStringLiteral("1e9"));
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(stored(QStringLiteral("shirt")).toLongLong(), 1000000000);
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("1000000000"));
        QCOMPARE(text(QStringLiteral("txtTotQty")), QStringLiteral("1000000000"));
    }

    void typingStopsAtTheBoxWidth_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<int>("width");
        QTest::newRow("name") << "txtCustName" << 28;
        QTest::newRow("address") << "txtAddress" << 48;
        QTest::newRow("phone") << "txtPhone" << 28;
        QTest::newRow("order date") << "txtOrderDate" << 10;
        QTest::newRow("delivery date") << "txtDelivDate" << 10;
        QTest::newRow("garment") << "txtLeatherJacket" << 4;
        QTest::newRow("other quantity") << "txtOther3" << 4;
    }

    // The limit applies to typing and pasting but not to text set by the program. Where a set text
    // is wider than the box, its own length becomes the limit until the text is replaced.
    void typingStopsAtTheBoxWidth()
    {
        QFETCH(QString, boxName);
        QFETCH(int, width);
        openScreen();
        QLineEdit* edit = box(boxName);
        edit->clear();
        QTest::keyClicks(edit, QString(width + 3, QLatin1Char('7')));
        QCOMPARE(edit->text(), QString(width, QLatin1Char('7')));

        // A stored text wider than the box takes no further key, but can be
        // changed in place, up to its own width; a paste is cut to what fits.
        const QString wide(width + 5, QLatin1Char('w'));
        // For a box of width 4 this sets nine letters w. A further key is refused; after Backspace
        // leaves eight, x fits as the ninth and y is refused.
        edit->setText(wide);
        QCOMPARE(edit->text(), wide);
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(edit->text(), wide);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("xy"));
        QCOMPARE(edit->text(), wide.left(width + 4) + QLatin1Char('x'));
        // One undo takes back the typed x and the other the Backspace, so enforcing the limit must
        // not disturb the undo history of the line edit.
        edit->undo();
        edit->undo();
        QCOMPARE(edit->text(), wide);
        edit->selectAll();
        // Pasting over the whole selection frees all nine places of the example, so twelve letters
        // are cut to nine.
        edit->insert(QString(width + 8, QLatin1Char('p')));
        QCOMPARE(edit->text(), QString(width + 5, QLatin1Char('p')));
        // Clearing the text brings the limit back to the box width: six pasted letters are cut to
        // four.
        edit->setText(QString());
        edit->insert(QString(width + 2, QLatin1Char('p')));
        QCOMPARE(edit->text(), QString(width, QLatin1Char('p')));
    }

    // Add drops the filter at once. The saved order then counts as 4 of 4; had the filter stayed,
    // the number would have been taken from the narrowed set.
    void addWhileFilteredShowsTheWholeTable()
    {
        insertThree();
        openScreen();
        screen->FilterRecordSet(QStringLiteral("cust_name = 'B'"));
        QCOMPARE(status(), QStringLiteral("Searched Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        click("lblAdd");
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QVERIFY(!screen->filtered());
        QCOMPARE(text(QStringLiteral("txtCustName")), QString());
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("0"));
        fillValidOrder(QStringLiteral("D"));
        click("lblUpdate");
        QCOMPARE(recordNumber(), QStringLiteral("4/4"));
    }

    // The search must not open over an existing filter, so no dialog is recorded. Normalizing
    // afterwards returns to the first record and not to B's place in the whole table.
    void criteriaWhileFilteredOnlyWarns()
    {
        insertThree();
        openScreen();
        screen->FilterRecordSet(QStringLiteral("cust_name = 'B'"));
        click("cmdCriteria");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("First Normalize the Data then apply Search !")});
        QVERIFY(m_recorder->dialogs.isEmpty());
        click("cmdNormalize");
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
    }

    // The unclosed quote makes the condition invalid SQL. The user sees the same message for it as
    // for a search without a match.
    void filterMatchingNothingOrRefusedRestoresTheTable_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("no match") << "cust_name = 'Nobody'";
        QTest::newRow("refused") << "cust_name = 'unclosed";
    }

    void filterMatchingNothingOrRefusedRestoresTheTable()
    {
        QFETCH(QString, filter);
        insertThree();
        openScreen();
        // Moves off the first record so that ending at 1/3 shows that the table was loaded again.
        click("lblNext");
        screen->FilterRecordSet(filter);
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Matching Records Found !")});
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
        QVERIFY(!screen->filtered());
    }

    // With nothing to undo, the button must not reload the table, since that would lose the user's
    // place at 2/3.
    void normalizeWithoutFilterDoesNothing()
    {
        insertThree();
        openScreen();
        click("lblNext");
        click("cmdNormalize");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
    }

    // The typed text is trimmed and matched without regard to case anywhere in the value, so "
    // ali " finds Ali Khan and also Salim. An empty name matches all three orders, but an empty or
    // non-numeric receipt matches none. Dates are read month first: "2/1/2004" is the first of
    // February, and "31/12/2003" is no date.
    void searchDialogNarrowsTheOrders_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name contains") << "optCustName" << "  ali " << QStringList{"Ali Khan", "Salim"};
        QTest::newRow("quote in name") << "optCustName" << "O'Brien" << QStringList{"O'Brien"};
        QTest::newRow("empty name") << "optCustName" << "" << QStringList{"Ali Khan", "Salim", "O'Brien"};
        QTest::newRow("receipt number") << "optReceiptNo" << "2" << QStringList{"Salim"};
        QTest::newRow("receipt not a number") << "optReceiptNo" << "abc" << QStringList{};
        QTest::newRow("receipt empty") << "optReceiptNo" << "" << QStringList{};
        QTest::newRow("order date") << "optOrderDate" << "12/31/2003" << QStringList{"Ali Khan", "Salim"};
        QTest::newRow("order date not a date") << "optOrderDate" << "31/12/2003" << QStringList{};
        QTest::newRow("delivery date") << "optDelivDate" << "2/1/2004" << QStringList{"O'Brien"};
        QTest::newRow("phone") << "optPhone" << "77" << QStringList{"O'Brien"};
        QTest::newRow("address") << "optAddress" << "of sal" << QStringList{"Salim"};
    }

    void searchDialogNarrowsTheOrders()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        insertOrder(QStringLiteral("Ali Khan"));
        insertOrder(QStringLiteral("Salim"));
        insertOrder(QStringLiteral("O'Brien"),
                    {{"order_date", "2004-01-01"}, {"deliv_date", "2004-02-01"}, {"phone", "0771"}});
        openScreen();
        // Runs inside the click on the criteria button below. The captured references stay valid
        // because that click returns before the test does.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(option)->click();
            dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(typed);
            dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return dialog.result();
        });
        click("cmdCriteria");
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmCriteria")});
        if (found.isEmpty()) {
            QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Matching Records Found !")});
            QCOMPARE(status(), QStringLiteral("Normal Data"));
            return;
        }
        // Checked before walking the results, so the message list covers the search alone.
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(status(), QStringLiteral("Searched Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/%1").arg(found.size()));
        QStringList seen;
        // The last Next steps past the end, which is harmless because the names have been read by
        // then.
        for (int i = 0; i < found.size(); ++i) {
            seen << text(QStringLiteral("txtCustName"));
            click("lblNext");
        }
        QCOMPARE(seen, found);
    }

    // Text is typed before the dialog is dismissed, so the test shows that dismissing it discards
    // a criterion and not merely that an empty one has no effect.
    void closingTheSearchDialogHandsNothing()
    {
        insertThree();
        openScreen();
        m_recorder->driveNextDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(QStringLiteral("1"));
            dialog.reject();
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QVERIFY(!screen->filtered());
    }

    void backShowsAFreshMenuAndCloses()
    {
        openScreen();
        click("lblBack");
        QCOMPARE(m_menusShown, 1);
        // Waits instead of checking at once, because the screen may be deleted later from the
        // event loop; the pointer turns null when that happens.
        QTRY_VERIFY(screen.isNull());
    }

    // The exit is counted by the recorder; a real one would end the test program.
    void exitEndsTheProgram()
    {
        openScreen();
        click("lblExit");
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    void missingDataSourceEndsTheProgramAfterTheBox()
    {
        TestDatabase::removeDataSource();
        // Built by hand because the test needs the result of Load, which has to be false here. The
        // callback is left empty since no menu is reached.
        screen = new frmCustomer({});
        QVERIFY(!screen->Load());
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        // Checks just for the separator between the error number and its text, leaving both open.
        QVERIFY(m_recorder->messages[0].text.contains(QStringLiteral(":\r\n")));
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    // A picture of the screen for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfAStoredOrder()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        // These counts add up to 17, and the one cap brings the total to the 18 given below. A
        // changed count needs a matching tot_qty, because the picture shows the stored total and
        // nothing is recalculated on loading.
        const QMap<QString, int> counts{{"awami_suit", 2}, {"ladies_shirt", 1}, {"sari_blouse", 1}, {"shirt", 4},
                                        {"leather_jaket", 1}, {"suit_2pc", 1}, {"coat", 1}, {"blanket_double", 1},
                                        {"tie", 2}, {"pant", 3}};
        QVariantMap order{{"address", "12 Mall Road"}, {"phone", "0300 1234567"}, {"order_date", "2003-12-20"},
                          {"deliv_date", "2003-12-24"}, {"other1", "Cap:1"}, {"tot_qty", 18}, {"price", "850.5"}};
        for (auto it = counts.begin(); it != counts.end(); ++it)
            order.insert(it.key(), it.value());
        insertOrder(QStringLiteral("Ali Khan"), order);
        // A second order makes the picture read record 1 of 2.
        insertOrder(QStringLiteral("Salim"));
        openScreen();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // Being exposed does not mean that the window has been fully painted, so a short wait
        // comes before the grab. The folder must already exist, as saving does not create it.
        QTest::qWait(200);
        QVERIFY(screen->grab().save(QDir(folder).filePath(QStringLiteral("order-screen.png"))));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here, below the class.
KELMORA_TEST_MAIN_EVERY_ENGINE(OrderScreenTest)
#include "tst_orderscreen.moc"
