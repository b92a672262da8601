#include "activelabel.h"
#include "frmcustomer.h"
#include "garmentcatalogue.h"
#include "messagerecorder.h"
#include "testdatabase.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(MessageSeam::Icon)

namespace {
using Edits = QList<QPair<QString, QString>>;

void insertOrder(const QString& name, const QVariantMap& extra = {})
{
    QVariantMap values{{"cust_name", name},        {"address", QStringLiteral("Street of ") + name},
                       {"phone", "555"},           {"order_date", "2003-12-31"},
                       {"deliv_date", "2004-01-05"}, {"other1", ":0"},
                       {"other2", ":0"},           {"other3", ":0"},
                       {"tot_qty", 0},             {"price", "100"}};
    for (const GarmentKind& kind : GarmentCatalogue::kinds())
        values.insert(QLatin1String(kind.column), 0);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    QStringList columns;
    QStringList marks;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    TestDatabase::exec(QStringLiteral("insert into customer (%1) values (%2)").arg(columns.join(','), marks.join(',')),
                       binds);
}
}  // namespace

class OrderScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    QPointer<frmCustomer> m_screen;
    int m_menusShown = 0;

    QLineEdit* box(const QString& name) const
    {
        auto* found = m_screen->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no box %s", qPrintable(name));
        return found;
    }
    QString text(const QString& name) const { return box(name)->text(); }
    QString recordNumber() const { return text(QStringLiteral("txtRecordNo")); }
    QString status() const { return m_screen->findChild<QLabel*>(QStringLiteral("lblSearchStatus"))->text(); }

    void click(const char* name)
    {
        if (auto* label = m_screen->findChild<ActiveLabel*>(QLatin1String(name))) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(m_screen->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }

    void openScreen()
    {
        m_screen = new frmCustomer([this] { ++m_menusShown; });
        QVERIFY(m_screen->Load());
        m_screen->show();
    }

    void fillValidOrder(const QString& name = QStringLiteral("Ali"))
    {
        box(QStringLiteral("txtCustName"))->setText(name);
        box(QStringLiteral("txtOrderDate"))->setText(QStringLiteral("12/31/2003"));
        box(QStringLiteral("txtDelivDate"))->setText(QStringLiteral("01/05/2004"));
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("150.50"));
    }

    void apply(const Edits& edits)
    {
        for (const auto& [boxName, value] : edits)
            box(boxName)->setText(value);
    }

    QVariant stored(const QString& column, const QString& where = QStringLiteral("1=1"))
    {
        return TestDatabase::scalar(QStringLiteral("select %1 from customer where %2 order by receipt_no desc limit 1")
                                        .arg(column, where));
    }

    void insertThree()
    {
        insertOrder(QStringLiteral("A"));
        insertOrder(QStringLiteral("B"));
        insertOrder(QStringLiteral("C"));
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
    }

    void emptyTableOpensBlankThenTakesTheFirstOrder()
    {
        openScreen();
        QCOMPARE(text(QStringLiteral("txtCustName")), QString());
        QCOMPARE(recordNumber(), QString());
        QCOMPARE(status(), QStringLiteral("Normal Data"));

        click("lblNext");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Records are Available ! ")});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("0"));
        QVERIFY(m_screen->addMode());

        fillValidOrder();
        click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtReceiptNo")), stored(QStringLiteral("receipt_no")).toString());
        QCOMPARE(stored(QStringLiteral("other1")).toString(), QStringLiteral(":0"));
        QCOMPARE(stored(QStringLiteral("other3")).toString(), QStringLiteral(":0"));
        QCOMPARE(stored(QStringLiteral("tot_qty")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("shirt")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("price")).toDouble(), 150.5);
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.5"));
        QCOMPARE(text(QStringLiteral("txtOther1Name")), QString());
        QCOMPARE(text(QStringLiteral("txtOther1")), QStringLiteral("0"));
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
        click("lblNext");
        click("lblNext");
        click("lblLast");
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("C"));
        click("lblPrevious");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("B"));

        click("lblFirst");
        click("lblPrevious");
        click("lblFirst");
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("A"));
        click("lblNext");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("B"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    void deleteAnsweredNoOrYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void deleteAnsweredNoOrYes()
    {
        QFETCH(bool, yes);
        insertThree();
        openScreen();
        click("lblNext");
        m_recorder->answerNext(yes ? MessageSeam::Answer::Yes : MessageSeam::Answer::No);
        click("lblDelete");
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& question = m_recorder->messages.first();
        QCOMPARE(question.text, QStringLiteral("Do U want to Delete this record ?"));
        QCOMPARE(int(question.buttons), int(MessageSeam::Buttons::YesNo));
        QCOMPARE(question.icon, MessageSeam::Icon::None);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), yes ? 2 : 3);
        QCOMPARE(recordNumber(), yes ? QStringLiteral("1/2") : QStringLiteral("1/3"));
        QCOMPARE(text(QStringLiteral("txtCustName")), QStringLiteral("A"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where cust_name = 'B'")).toInt(),
                 yes ? 0 : 1);
    }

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
        QVERIFY(m_screen->addMode());
        QCOMPARE(m_screen->currentRecord(), 0);
        QCOMPARE(text(QStringLiteral("txtCoat")), QStringLiteral("0"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);

        fillValidOrder(QStringLiteral("Again"));
        click("lblUpdate");
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
    }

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

    void updateBeyondTheEndGetsTheSavesOwnBox()
    {
        insertOrder(QStringLiteral("A"));
        openScreen();
        click("lblNext");
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("5"));
        click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->messages[0].text.startsWith(QStringLiteral("3021:\r\n")));
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::None);
        QCOMPARE(stored(QStringLiteral("price")).toDouble(), 100.0);
    }

    void rejectedEntryDuringAddThenCorrectedStoresOneRow()
    {
        insertThree();
        openScreen();
        click("lblAdd");
        QCOMPARE(recordNumber(), QStringLiteral("3/3"));
        fillValidOrder(QString());
        click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)")});
        QCOMPARE(text(QStringLiteral("txtPrice")), QStringLiteral("150.50"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
        box(QStringLiteral("txtCustName"))->setText(QStringLiteral("D"));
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
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select price from customer where receipt_no = ?"), {receipt})
                     .toDouble(),
                 75.25);
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 3);
    }

    void saveTestsRunInOrder_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)");
        const QString date = QStringLiteral("Enter Vaild Date ! (DD/MM/YYYY)");
        QTest::newRow("empty name") << Edits{{"txtCustName", ""}} << name;
        QTest::newRow("numeric name") << Edits{{"txtCustName", "123"}} << name;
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
        QTest::newRow("other name") << Edits{{"txtOther1", "3"}}
                                    << "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("other name before next quantity") << Edits{{"txtOther1", "3"}, {"txtOther2", "x"}}
                                                         << "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("third other name") << Edits{{"txtOther3", "0.5"}}
                                          << "Enter a Valid Other3 Name Value! (Either 0 or Any Integer)";
        QTest::newRow("name of letters passes") << Edits{{"txtCustName", "A1"}} << "";
        QTest::newRow("delivery before order passes") << Edits{{"txtDelivDate", "01/01/2000"}} << "";
        QTest::newRow("negative other without name passes") << Edits{{"txtOther2", "-1"}} << "";
        QTest::newRow("named other passes") << Edits{{"txtOther2", "2"}, {"txtOther2Name", "Cap"}} << "";
    }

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
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
            return;
        }
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(int(m_recorder->messages.first().buttons), int(MessageSeam::Buttons::Ok));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
        for (const auto& [boxName, value] : edits)
            QCOMPARE(text(boxName), value);
    }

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
        QCOMPARE(stored(column).toString(), value.toString());
        QCOMPARE(stored(QStringLiteral("tot_qty")).toInt(), total);
        QCOMPARE(text(QStringLiteral("txtTotQty")), QString::number(total));
    }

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
    }

    void addWhileFilteredShowsTheWholeTable()
    {
        insertThree();
        openScreen();
        m_screen->FilterRecordSet(QStringLiteral("cust_name = 'B'"));
        QCOMPARE(status(), QStringLiteral("Searched Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/1"));
        click("lblAdd");
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QVERIFY(!m_screen->filtered());
        QCOMPARE(text(QStringLiteral("txtCustName")), QString());
        QCOMPARE(text(QStringLiteral("txtShirt")), QStringLiteral("0"));
        fillValidOrder(QStringLiteral("D"));
        click("lblUpdate");
        QCOMPARE(recordNumber(), QStringLiteral("4/4"));
    }

    void criteriaWhileFilteredOnlyWarns()
    {
        insertThree();
        openScreen();
        m_screen->FilterRecordSet(QStringLiteral("cust_name = 'B'"));
        click("cmdCriteria");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("First Normalize the Data then apply Search !")});
        QVERIFY(m_recorder->dialogs.isEmpty());
        click("cmdNormalize");
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
    }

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
        click("lblNext");
        m_screen->FilterRecordSet(filter);
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Matching Records Found !")});
        QCOMPARE(status(), QStringLiteral("Normal Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/3"));
        QVERIFY(!m_screen->filtered());
    }

    void normalizeWithoutFilterDoesNothing()
    {
        insertThree();
        openScreen();
        click("lblNext");
        click("cmdNormalize");
        QCOMPARE(recordNumber(), QStringLiteral("2/3"));
    }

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
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(status(), QStringLiteral("Searched Data"));
        QCOMPARE(recordNumber(), QStringLiteral("1/%1").arg(found.size()));
        QStringList seen;
        for (int i = 0; i < found.size(); ++i) {
            seen << text(QStringLiteral("txtCustName"));
            click("lblNext");
        }
        QCOMPARE(seen, found);
    }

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
        QVERIFY(!m_screen->filtered());
    }

    void backShowsAFreshMenuAndCloses()
    {
        openScreen();
        click("lblBack");
        QCOMPARE(m_menusShown, 1);
        QTRY_VERIFY(m_screen.isNull());
    }

    void exitEndsTheProgram()
    {
        openScreen();
        click("lblExit");
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    void missingDataSourceEndsTheProgramAfterTheBox()
    {
        TestDatabase::removeDataSource();
        m_screen = new frmCustomer({});
        QVERIFY(!m_screen->Load());
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::Information);
        QVERIFY(m_recorder->messages[0].text.contains(QStringLiteral(":\r\n")));
        QCOMPARE(m_recorder->exitRequests, 1);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderScreenTest)
#include "tst_orderscreen.moc"
