// What the three record screens do with stored values a tidy fixture never
// holds: texts longer than QLineEdit keeps by default, values wider than
// their boxes, and (on SQLite) texts in numeric and date columns.

#include "frmcustomer.h"
#include "frmemp.h"
#include "frmexpenditure.h"
#include "garmentcatalogue.h"
#include "messagerecorder.h"
#include "recordscreenprobe.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {
// The names of a screen's table and of its key column, as pointers to string literals, so nothing
// here owns or frees them.
struct ScreenTable {
    const char* table;
    const char* key;
};

// Maps the screen name used in the data rows to its table. Any name other than "order" and
// "employee" ends at the expenditure table; insertRow and openScreen branch the same way, so a
// fourth screen needs a branch in all three.
ScreenTable tableOf(const QString& screen)
{
    if (screen == QLatin1String("order"))
        return {"customer", "receipt_no"};
    if (screen == QLatin1String("employee"))
        return {"emp", "emp_id"};
    return {"monthly_expend", "expend_id"};
}

// A row every check of its screen passes; `extra` overrides any column.
void insertRow(const QString& screen, const QVariantMap& extra = {})
{
    QVariantMap values;
    if (screen == QLatin1String("order")) {
        // Dates are given in ISO form, as the columns hold them. An other item is one text made of
        // its name, a colon and a number, so ":0" is an item without a name.
        values = {{"cust_name", "Ali"},  {"address", "Mall Road"}, {"phone", "555"},  {"order_date", "2003-12-31"},
                  {"deliv_date", "2004-01-05"}, {"other1", ":0"},  {"other2", ":0"}, {"other3", ":0"},
                  {"tot_qty", 0},        {"price", "100"}};
        // The garment columns come from the catalogue, so a kind added there gets its 0 here
        // without a change to this function.
        for (const GarmentKind& kind : GarmentCatalogue::kinds())
            values.insert(QLatin1String(kind.column), 0);
    } else if (screen == QLatin1String("employee")) {
        values = {{"emp_name", "Ali"}, {"address", "Mall Road"}, {"phone", "555"},     {"salary", "900"},
                  {"attendance", 20},  {"date", "2001-01-31"},   {"overtime", "0"}};
    } else {
        values = {{"date", "2001-01-31"}, {"tot_monthly_expend", "0"}};
        for (const char* column : {"material", "plastic_bag", "hanger", "printer", "elect_bill", "phone_bill",
                                   "gas_bill", "water_bill", "maintain", "stationary"})
            values.insert(QLatin1String(column), QStringLiteral("0"));
    }
    // The overrides go in after the defaults because QVariantMap::insert replaces the value of a
    // key already there: {"price", "abc"} takes the place of "100". A key that is not among the
    // defaults becomes a further column of the insert.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    // No key value is passed. The tests then address the rows as 1, 2, 3 in the order of their
    // insertion, which holds because init starts with a new database.
    TestDatabase::insert(QLatin1String(tableOf(screen).table), values);
}

// The column as the engine keeps it, as text, in the row with that key
// (without the trailing zeros of a decimal, which PostgreSQL writes).
QString storedText(const QString& screen, const QString& column, int key)
{
    const ScreenTable table = tableOf(screen);
    // Table and column names cannot be bound as parameters, so they are put into the statement's
    // text, while the key is bound. The cast makes the engine return its own spelling of the value
    // instead of a number or date converted on the way. For a row that no longer exists the result
    // is an empty string, which the delete check relies on.
    QString text = TestDatabase::scalar(QStringLiteral("select CAST(\"%1\" AS TEXT) from %2 where %3 = ?")
                                            .arg(column, QLatin1String(table.table), QLatin1String(table.key)),
                                        {key})
                       .toString();
    // The first group takes the whole part, the second the decimals up to the last digit that is
    // not 0, and the rest matches what is dropped. "150.50" splits into "150", ".5" and "0" and
    // gives "150.5". In "900.00" the second group takes no part and is captured as empty, which
    // gives "900". Texts such as "abc", "NaN" or "1,500" do not match and are returned unchanged.
    static const QRegularExpression trailingZeros(QStringLiteral("^(-?[0-9]+)(\\.[0-9]*[1-9])?\\.?0*$"));
    if (const QRegularExpressionMatch decimal = trailingZeros.match(text); decimal.hasMatch() && text.contains(u'.'))
        text = decimal.captured(1) + decimal.captured(2);
    return text;
}
}  // namespace

// Each data row runs between its own init and cleanup. A test inserts its rows, opens the screen
// with openScreen, works it through m_probe by object names, and then compares three things: the
// messages in m_recorder, the texts in the boxes, and the columns read straight from the database
// without going through the screen.
class StoredValuesTest : public QObject {
    Q_OBJECT

private:
    // Collects the texts of the messages the screen raises. It must exist before openScreen, which
    // reads it to explain a failed Load.
    std::unique_ptr<MessageRecorder> m_recorder;
    // A QPointer turns null when the screen is destroyed by someone else, so the delete in cleanup
    // cannot free it twice.
    QPointer<RecordScreen> m_screen;
    RecordScreenProbe m_probe;

    // Creates the screen, points the probe at it and loads it. The rows must be inserted before
    // this call, since the callers check the boxes right after it.
    void openScreen(const QString& screen)
    {
        if (screen == QLatin1String("order"))
            m_screen = new frmCustomer({});
        else if (screen == QLatin1String("employee"))
            m_screen = new frmEmp({});
        else
            m_screen = new frmExpenditure({});
        m_probe.setScreen(m_screen);
        // If loading fails, the test's output carries the messages the screen raised, joined with
        // "|".
        QVERIFY2(m_screen->Load(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        m_screen->show();
    }

    // Every box that holds a text shows its beginning: the cursor before
    // the first character, and so at the box's left.
    void verifyBoxesShowTheirStart() const
    {
        // Collects the names of the offending boxes instead of stopping at the first, so that the
        // comparison with an empty list prints them all in one failure.
        QStringList seenFromElsewhere;
        for (const QLineEdit* box : m_screen->findChildren<QLineEdit*>()) {
            // The cursor position alone does not tell where the text is drawn, so the cursor's
            // rectangle is checked too: in a box 100 pixels wide its left edge must be below 25.
            // Empty boxes are passed over, as they have no beginning to show.
            const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            if (!box->text().isEmpty() && (box->cursorPosition() != 0 || cursor.left() >= box->width() / 4))
                seenFromElsewhere << box->objectName();
        }
        QCOMPARE(seenFromElsewhere, QStringList());
    }

private slots:
    void init()
    {
        // A new database for each data row restarts the keys and removes the rows and column
        // changes of the run before.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The screen goes first, while the recorder that takes its messages still exists. Deleting
        // a null pointer does nothing, which covers a run skipped before a screen was opened.
        delete m_screen.data();
        m_recorder.reset();
    }

    // QLineEdit keeps 32767 characters unless told otherwise; a save of
    // another box must store the long text back whole.
    void longTextIsStoredBackWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("suffix");  // after the text in the column
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("editedBox");
        QTest::addColumn<QString>("editedColumn");
        QTest::newRow("order address") << "order" << "address" << "" << "txtAddress" << "txtPhone" << "phone";
        QTest::newRow("order name") << "order" << "cust_name" << "" << "txtCustName" << "txtPhone" << "phone";
        // The column holds the name and the number in one text, but the name box shows the part
        // before the colon. The suffix ":2" is therefore added for the insert and for the final
        // comparison, and left out when the box is compared.
        QTest::newRow("order other item name")
            << "order" << "other1" << ":2" << "txtOther1Name" << "txtAddress" << "address";
        QTest::newRow("employee address") << "employee" << "address" << "" << "txtAddress" << "txtPhone" << "phone";
        QTest::newRow("employee name") << "employee" << "emp_name" << "" << "txtEmpName" << "txtAddress"
                                       << "address";
    }

    void longTextIsStoredBackWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, column);
        QFETCH(QString, suffix);
        QFETCH(QString, boxName);
        QFETCH(QString, editedBox);
        QFETCH(QString, editedColumn);
        const QString table = QLatin1String(tableOf(screen).table);
        // On PostgreSQL the column is first made text, so that a length in its declared type
        // cannot refuse the 40003 characters. The change lasts until init recreates the database.
        if (TestDatabase::engine() == Engine::PostgreSQL)
            TestDatabase::exec(QStringLiteral("alter table %1 alter column %2 type text").arg(table, column));
        // 9 characters, 39987 and 7 make 40003, well above 32767. The beginning and the end differ
        // from the middle, so a cut or a shift at either side shows. The ö takes two bytes in
        // UTF-8, which also exposes a length counted in bytes.
        const QString text = QStringLiteral("Block 7, ") + QString(u'ö').repeated(39987) + QStringLiteral(" Lahore");
        QCOMPARE(text.size(), 40003);
        insertRow(screen, {{column, text + suffix}});
        openScreen(screen);
        // Checked before the save, so that a text cut while loading is told apart from one cut
        // while storing.
        QCOMPARE(m_probe.text(boxName), text);

        m_probe.type(editedBox, QStringLiteral("Changed"));
        m_probe.click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        const QString where = QStringLiteral(" from %1").arg(table);
        // Shows that the save really wrote the row. Without this the long text could be intact
        // just because nothing was stored. The select needs no condition, as the table has a
        // single row.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select %1").arg(editedColumn) + where).toString(),
                 QStringLiteral("Changed"));
        const QString stored = TestDatabase::scalar(QStringLiteral("select %1").arg(column) + where).toString();
        // The lengths are compared first because a failure then prints two numbers instead of two
        // texts of 40000 characters.
        QCOMPARE(stored.size(), text.size() + suffix.size());
        QCOMPARE(stored, text + suffix);
        QCOMPARE(m_probe.text(boxName), text);
    }

    void boxesShowTheStartOfWhatTheyHold_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");
        const QString name = QStringLiteral("Muhammad Abdullah Khan Niazi Sahib");
        const QString phone = QStringLiteral("+92 42 3512 5772");
        const QString amount = QStringLiteral("92233720368547.5");
        // The map's keys are column names; the test hands it to insertRow as the overrides, and
        // columns not named here keep their defaults.
        QTest::newRow("order") << "order"
                               << QVariantMap{{"cust_name", name},
                                              {"address", name + QStringLiteral(", House 7, Mall Road, Lahore")},
                                              {"phone", phone},
                                              {"other1", name + QStringLiteral(":2")},
                                              {"price", amount}};
        QTest::newRow("employee") << "employee"
                                  << QVariantMap{{"emp_name", name}, {"phone", phone}, {"salary", amount}};
        QTest::newRow("expenditure") << "expenditure"
                                     << QVariantMap{{"material", amount}, {"tot_monthly_expend", amount}};
    }

    void boxesShowTheStartOfWhatTheyHold()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        insertRow(screen, values);
        // A second, ordinary row gives lblNext somewhere to go, so that lblPrevious can bring the
        // first one back.
        insertRow(screen);
        openScreen(screen);
        verifyBoxesShowTheirStart();
        // A failed QCOMPARE inside the helper returns from the helper only, so the test has to ask
        // for the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        // Leaving the record and coming back fills the boxes again, a different path from the
        // first load. The save below is the third occasion on which the texts could end up
        // scrolled.
        m_probe.click("lblNext");
        m_probe.click("lblPrevious");
        verifyBoxesShowTheirStart();
        if (QTest::currentTestFailed())
            return;
        m_probe.click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(QLatin1Char('|'))));
        verifyBoxesShowTheirStart();
    }

    // SQLite keeps a text in a numeric or date column of a database made
    // elsewhere, and both engines keep "NaN" in a numeric one. The screen
    // opens and shows it as stored; a save refuses it with the box's own
    // message until it is corrected, unless it reads as a number as typed
    // (then it is stored as that number); the rows around it go on working,
    // and so does deleting another row that holds such a value.
    void unreadableStoredValue_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("message");    // empty: the text passes the box's check
        QTest::addColumn<QString>("corrected");  // typed after the refusal
        QTest::addColumn<QString>("kept");       // what the column holds after the save
        const QString orderDate = QString::fromLatin1(frmCustomer::DateMessage);
        QTest::newRow("order charges") << "order" << "price" << "abc" << "txtPrice"
                                       << QString::fromLatin1(frmCustomer::PriceMessage) << "150" << "150";
        // The typed "150.50" is expected as "150.5" because storedText drops the trailing zero,
        // whichever way the engine writes the decimal.
        QTest::newRow("order charges not a number") << "order" << "price" << "NaN" << "txtPrice"
                                                    << QString::fromLatin1(frmCustomer::PriceMessage) << "150.50"
                                                    << "150.5";
        QTest::newRow("order charges grouped") << "order" << "price" << "1,500" << "txtPrice" << "" << "" << "1500";
        QTest::newRow("order count") << "order" << "shirt" << "abc" << "txtShirt"
                                     << "Enter a Valid Shirt Value! (Either 0 or Any Integer)" << "2" << "2";
        QTest::newRow("order count holding a note")
            << "order" << "shirt" << "two shirts, one with a torn collar (ask Ali)" << "txtShirt"
            << "Enter a Valid Shirt Value! (Either 0 or Any Integer)" << "2" << "2";
        QTest::newRow("order count grouped") << "order" << "shirt" << "1,500" << "txtShirt" << "" << "" << "1500";
        // The date is typed month first and stored year first: 12/31/2003 becomes 2003-12-31.
        QTest::newRow("order date") << "order" << "order_date" << "N/A" << "txtOrderDate" << orderDate
                                    << "12/31/2003" << "2003-12-31";
        QTest::newRow("employee salary") << "employee" << "salary" << "abc" << "txtSalary"
                                         << QString::fromLatin1(frmEmp::SalaryMessage) << "900" << "900";
        // The same "1,500" that passes in the order's charges and counts is refused for the
        // attendance.
        QTest::newRow("employee attendance grouped")
            << "employee" << "attendance" << "1,500" << "txtAttendance"
            << QString::fromLatin1(frmEmp::AttendanceMessage) << "20" << "20";
        QTest::newRow("employee date") << "employee" << "date" << "N/A" << "txtDate"
                                       << QString::fromLatin1(frmEmp::DateMessage) << "01/31/2001" << "2001-01-31";
        QTest::newRow("expenditure amount") << "expenditure" << "gas_bill" << "abc" << "txtGas"
                                            << "Enter a Valid Gas Bill Price. ! (Either 0 or Any Numeric Value.)"
                                            << "5" << "5";
        QTest::newRow("expenditure amount grouped")
            << "expenditure" << "material" << "1,500" << "txtMaterial" << "" << "" << "1500";
        // The total is not corrected by typing: the save raises no message and replaces "none"
        // with 0, which is also the sum of the amounts in the default row.
        QTest::newRow("expenditure total") << "expenditure" << "tot_monthly_expend" << "none" << "txtTotMonExpend"
                                           << "" << "" << "0";
    }

    void unreadableStoredValue()
    {
        QFETCH(QString, screen);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, boxName);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        QFETCH(QString, kept);
        // "NaN" is the one stored value that runs on the other engine as well. The skip comes
        // before the inserts, which that engine would refuse.
        if (TestDatabase::engine() != Engine::SQLite && stored != QLatin1String("NaN"))
            QSKIP("only SQLite keeps a text in a numeric or date column");
        // Rows 2 and 3 hold the unreadable text, rows 1 and 4 are ordinary. Row 2 is for saving,
        // row 3 for deleting, and the outer two show that their neighbours do no harm.
        insertRow(screen);
        insertRow(screen, {{column, stored}});
        insertRow(screen, {{column, stored}});
        insertRow(screen);
        // Confirms that the engine kept the text as given. Had it been converted on insert, the
        // steps below would test nothing.
        QCOMPARE(storedText(screen, column, 2), stored);

        openScreen(screen);
        // Opening must raise no message, although rows 2 and 3 cannot be read as their column's
        // type.
        QCOMPARE(m_recorder->texts(), QStringList());
        m_probe.click("lblNext");
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/4"));
        QCOMPARE(m_probe.text(boxName), stored);

        m_probe.click("lblUpdate");
        if (!message.isEmpty()) {
            // A refused save leaves both the column and the box as they were.
            QCOMPARE(m_recorder->texts(), QStringList{message});
            QCOMPARE(storedText(screen, column, 2), stored);
            QCOMPARE(m_probe.text(boxName), stored);
            // Saving again without a change must be refused again, so the first refusal may not
            // have let the text through or replaced it.
            m_probe.click("lblUpdate");
            QCOMPARE(m_recorder->texts(), (QStringList{message, message}));
            // Cleared so that the check after this block sees just the messages of the corrected
            // save.
            m_recorder->messages.clear();
            m_probe.type(boxName, corrected);
            m_probe.click("lblUpdate");
        }
        // For rows with a message this judges the save after the correction; for those without,
        // the one save made above.
        QCOMPARE(m_recorder->texts(), QStringList());
        QCOMPARE(storedText(screen, column, 2), kept);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/4"));

        // The next row still holds the text: shown so, and deleted as it is.
        m_probe.click("lblNext");
        // This also shows that saving row 2 changed no other row.
        QCOMPARE(m_probe.text(boxName), stored);
        // The answer is set before the click because the question comes up while the click is
        // being handled.
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        m_probe.click("lblDelete");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Do U want to Delete this record ?")});
        QCOMPARE(TestDatabase::count(QLatin1String(tableOf(screen).table)), 3);
        // With row 3 gone the query finds nothing and gives an empty text, so it was this row that
        // was deleted and not another.
        QCOMPARE(storedText(screen, column, 3), QString());
        m_recorder->messages.clear();

        // The rows around it are stored as ever.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/3"));
        // After the delete the screen stands on the first record. The record number is a position
        // and not a key: the row with key 4 is now "3/3".
        m_probe.click("lblUpdate");
        m_probe.click("lblLast");
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("3/3"));
        m_probe.click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList());
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp file and
// not in a header.
KELMORA_TEST_MAIN_EVERY_ENGINE(StoredValuesTest)
#include "tst_storedvalues.moc"
