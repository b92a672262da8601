/*
 * Stores awkward texts through the order screen and follows them into the database, back onto a
 * newly opened screen and through the searches by name, address and phone. Before each test the
 * database gets decoy orders with similar texts and one row in each of three other tables. What
 * the boxes held just before Update, not the text handed to them, is the measure for every later
 * comparison. Row counts taken before and after show that storing added one order and that
 * searching changed nothing.
 */
#include "frmcustomer.h"
#include "garmentcatalogue.h"
#include "messagerecorder.h"
#include "ordersearch.h"
#include "testdatabase.h"
#include "typinglimit.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

// Texts that would break a careless program, stored through the order
// screen, shown back and searched for: nothing but the one order changes,
// and only "*" is a wildcard.
namespace {
// The same text goes into the name, address and phone, so one set of decoys serves all three
// searches. The rows are written directly, without the order screen.
void insertOrder(const QString& name)
{
    QVariantMap values{{"cust_name", name},         {"address", name},     {"phone", name},
                       {"order_date", "2003-12-31"}, {"deliv_date", "2004-01-05"}, {"other1", ":0"},
                       {"other2", ":0"},            {"other3", ":0"},      {"tot_qty", 0},
                       {"price", "100"}};
    // The count columns come from the catalogue, so a garment kind added there is filled in here
    // as well.
    for (const GarmentKind& kind : GarmentCatalogue::kinds())
        values.insert(QLatin1String(kind.column), 0);
    TestDatabase::insert(QStringLiteral("customer"), values);
}

// Orders that a search taking "%", "_", "\" or quotes for anything but
// themselves would find as well.
const QStringList Decoys{"Robert", "OBrien", "100 cotton", "aXb", "back/slash", "star", "quoted", "Zoe Simek"};

// init puts one row into each of these, so a deleted or added row shows up as a changed count.
const char* const OtherTables[] = {"emp", "monthly_expend", "security"};

// Pairs the option to choose in the search dialog with the box of the order screen that holds the
// same value.
struct Search {
    const char* option;
    const char* box;
};
// The order matters: the held texts, these entries and the column names in the round-trip test are
// matched by position.
const Search Searches[] = {
    {"optCustName", "txtCustName"},
    {"optAddress", "txtAddress"},
    {"optPhone", "txtPhone"},
};
}  // namespace

class HostileTextsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // The screen is deleted by hand, and this pointer then becomes null by itself. Deleting
    // through it again, or before a screen was opened, therefore does nothing.
    QPointer<frmCustomer> m_screen;

    QLineEdit* box(const char* name) const { return m_screen->findChild<QLineEdit*>(QLatin1String(name)); }
    QString recordNumber() const { return box("txtRecordNo")->text(); }

    // Some of the screen's controls are labels and others are push buttons, so a label of that
    // name is tried first and a button second.
    void click(const char* name)
    {
        if (QWidget* label = m_screen->findChild<QLabel*>(QLatin1String(name))) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(m_screen->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }

    // Drops the earlier screen and loads a new one, so what it shows comes from the database and
    // not from text left in the boxes.
    void openScreen()
    {
        delete m_screen.data();
        m_screen = new frmCustomer([] {});
        QVERIFY(m_screen->Load());
        m_screen->show();
    }

    void search(const char* option, const QString& typed)
    {
        // The handler is set before the click, because cmdCriteria opens the dialog that it fills
        // in and confirms.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(QLatin1String(option))->click();
            dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(typed);
            dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return dialog.result();
        });
        click("cmdCriteria");
    }

    static QMap<QString, qint64> rowCounts()
    {
        QMap<QString, qint64> counts;
        for (const char* table : OtherTables)
            counts.insert(QLatin1String(table), TestDatabase::count(QLatin1String(table)));
        counts.insert(QStringLiteral("customer"), TestDatabase::count(QStringLiteral("customer")));
        return counts;
    }

    // Adds an order whose name, address and phone boxes hold the text as
    // the boxes take it; the texts they hold.
    QStringList storeThroughTheScreen(const QString& text)
    {
        click("lblAdd");
        for (const Search& field : Searches)
            box(field.box)->setText(text);
        // Valid dates and charges leave Update no other reason to refuse the order.
        box("txtOrderDate")->setText(QStringLiteral("12/31/2003"));
        box("txtDelivDate")->setText(QStringLiteral("01/05/2004"));
        box("txtPrice")->setText(QStringLiteral("150.50"));
        // The boxes are read before Update, since a box may cut a long text. Reading them later
        // would not show whether Update changed anything.
        QStringList held;
        for (const Search& field : Searches)
            held << box(field.box)->text();
        click("lblUpdate");
        return held;
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        for (const QString& decoy : Decoys)
            insertOrder(decoy);
        TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary) values ('E', 1)"));
        TestDatabase::exec(QStringLiteral("insert into monthly_expend (material) values (1)"));
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('p')"));
    }

    void cleanup()
    {
        // The screen goes first, while the recorder is still there.
        delete m_screen.data();
        m_recorder.reset();
    }

    void hostileTextRoundTripsAndIsFoundLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("matches");  // orders a search for it finds
        QTest::newRow("statement in a name") << "Robert'); DROP TABLE customer;--" << 1;
        QTest::newRow("single quote") << "O'Brien" << 1;
        // As a LIKE wildcard the percent sign can stand for no character at all, so it would match
        // the decoy "100 cotton" too.
        QTest::newRow("percent") << "100% cotton" << 1;
        // As a wildcard the underscore stands for one character and would also find "aXb".
        QTest::newRow("underscore") << "a_b" << 1;
        QTest::newRow("backslash") << "back\\slash" << 1;
        // Two matches: the new order itself and the decoy "star", as each star may stand for
        // nothing.
        QTest::newRow("stars stay wildcards") << "*star*" << 2;
        QTest::newRow("comment and semicolon") << "--;" << 1;
        QTest::newRow("double quotes") << "\"quoted\"" << 1;
        QTest::newRow("tab") << "\t" << 1;
        // The decoy "Zoe Simek" would be a second match if accents were ignored.
        QTest::newRow("accented Latin") << u"Zoë Šimek"_qs << 1;
        QTest::newRow("Arabic script") << u"مریم"_qs << 1;
    }

    void hostileTextRoundTripsAndIsFoundLiterally()
    {
        QFETCH(QString, text);
        QFETCH(int, matches);
        const QMap<QString, qint64> before = rowCounts();
        openScreen();
        const QStringList held = storeThroughTheScreen(text);
        QCOMPARE(m_recorder->texts(), QStringList());

        // Whatever a box held went in whole: never more, never another text.
        for (int i = 0; i < held.size(); ++i) {
            // A cut text is still a beginning of the original. An empty one would pass that check
            // as well, so it is ruled out separately.
            QVERIFY2(text.startsWith(held[i]) && !held[i].isEmpty(), Searches[i].box);
            QCOMPARE(box(Searches[i].box)->text(), held[i]);
        }
        // The receipt number shown after Update identifies the new row in the checks that follow.
        const QString receipt = box("txtReceiptNo")->text();
        const QStringList columns{"cust_name", "address", "phone"};
        for (int i = 0; i < columns.size(); ++i) {
            // Placeholders bind values, not column names, so the column is written into the
            // statement and only the receipt number is bound.
            QCOMPARE(TestDatabase::scalar(QStringLiteral("select %1 from customer where receipt_no = ?").arg(columns[i]),
                                          {receipt.toLongLong()})
                         .toString(),
                     held[i]);
        }
        QMap<QString, qint64> expected = before;
        expected[QStringLiteral("customer")] += 1;
        QCOMPARE(rowCounts(), expected);

        // Shown back exactly by a fresh screen, and found by each search.
        openScreen();
        // The order just stored is the last record.
        click("lblLast");
        for (int i = 0; i < held.size(); ++i)
            QCOMPARE(box(Searches[i].box)->text(), held[i]);
        for (int i = 0; i < held.size(); ++i) {
            search(Searches[i].option, held[i]);
            QCOMPARE(m_recorder->texts(), QStringList());
            // The box shows position and total: "1/2" for the stars, "1/1" for the other texts.
            QCOMPARE(recordNumber(), QStringLiteral("1/%1").arg(matches));
            bool foundOurs = false;
            // Where two orders are found, the new one may be either, so each found record is
            // looked at.
            for (int row = 0; row < matches; ++row) {
                foundOurs = foundOurs || box("txtReceiptNo")->text() == receipt;
                click("lblNext");
            }
            QVERIFY2(foundOurs, Searches[i].box);
            click("cmdNormalize");
        }
        QCOMPARE(rowCounts(), expected);
    }

    // Typing stops at the box's width; the row stores what the box holds.
    void textTypedBeyondTheBoxIsCutAsTyped()
    {
        openScreen();
        click("lblAdd");
        QLineEdit* name = box("txtCustName");
        const QString typed = QStringLiteral("Robert'); DROP TABLE customer;-- and more");
        // Real key presses are sent here, as the limit on typing is what is being tested.
        name->setFocus();
        QTest::keyClicks(name, typed);
        QCOMPARE(name->text(), typed.left(TypingLimit::of(name)));
        box("txtOrderDate")->setText(QStringLiteral("12/31/2003"));
        box("txtDelivDate")->setText(QStringLiteral("01/05/2004"));
        box("txtPrice")->setText(QStringLiteral("1"));
        click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList());
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select count(*) from customer where cust_name = ?"),
                                      {typed.left(TypingLimit::of(name))})
                     .toInt(),
                 1);
        // Eight decoys and the new order make nine, so the DROP statement in the name did nothing
        // but get stored.
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), Decoys.size() + 1);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(HostileTextsTest)
#include "tst_hostiletexts.moc"
