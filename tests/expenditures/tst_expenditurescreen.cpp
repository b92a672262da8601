/*
 * Drives the monthly expenditure screen through its own controls and checks what it shows, what it
 * stores in monthly_expend and which message boxes it raises. Before each test or data row the
 * database is rebuilt and a new recorder made; the test then inserts its rows, opens the screen,
 * and types and clicks through the probe. Message boxes and dialogs go to the recorder, so an
 * answer or a dialog handler must be queued before the click that needs it. Results are read back
 * both from the boxes and straight from the table, so display and storage are checked separately.
 */
#include "frmexpenditure.h"
#include "messagerecorder.h"
#include "recordscreenprobe.h"
#include "searchdialog.h"
#include "testdatabase.h"
#include "typinglimit.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

// Stands outside the unnamed namespace because the macro specializes a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(MessageSeam::Icon)

namespace {
using Edits = QList<QPair<QString, QString>>;

// Compared character for character with the recorded box, so the spelling and spacing here must
// stay the same as what the screen shows.
const QString DateMessage = QStringLiteral("Enter Vaild Date ! (MM/DD/YYYY)");

// Takes the wording used inside the message, not the box name: txtElectricity is reported as
// "Electric Bill" and txtMaintain as "Maintenance".
QString amountMessage(const char* what)
{
    return QStringLiteral("Enter a Valid %1 Price. ! (Either 0 or Any Numeric Value.)").arg(QLatin1String(what));
}

// The ten amount boxes in the order the save checks them.
const QStringList AmountBoxes{"txtMaterial", "txtPlasticBag", "txtHanger", "txtPrinter",  "txtElectricity",
                              "txtPhone",    "txtGas",        "txtWater",  "txtMaintain", "txtStationary"};
// Same order as AmountBoxes, position by position. The order matters to largeAmountsAreSeenWhole,
// which takes the first three entries by index.
const QStringList AmountColumns{"material",   "plastic_bag", "hanger",     "printer",  "elect_bill",
                                "phone_bill", "gas_bill",    "water_bill", "maintain", "stationary"};

// Writes one row past the screen, with the date as yyyy-MM-dd rather than the MM/DD/YYYY that is
// typed into the boxes. Columns left out become 0, the total included: it is not summed here, so a
// test that needs a matching total passes tot_monthly_expend itself.
void insertExpenditure(const QString& date, const QVariantMap& amounts = {})
{
    QVariantMap values{{QStringLiteral("date"), date}};
    // Only the listed columns are looked up, so a misspelt key in amounts is silently dropped and
    // its column stays 0.
    for (const QString& column : AmountColumns + QStringList{QStringLiteral("tot_monthly_expend")})
        values.insert(column, amounts.value(column, QStringLiteral("0")));
    TestDatabase::insert(QStringLiteral("monthly_expend"), values);
}

// Column list for a hand-made monthly_expend, without a key so that the caller can put one in
// front or leave it out. NUMERIC(19,4) holds fifteen digits before the point and four after it.
QString expenditureColumns()
{
    QStringList columns{QStringLiteral("\"date\" DATE")};
    for (const QString& column : AmountColumns + QStringList{QStringLiteral("tot_monthly_expend")})
        columns << column + QStringLiteral(" NUMERIC(19,4)");
    return columns.join(QStringLiteral(", "));
}
}  // namespace

// Qt Test calls each private slot as a test, and a slot named with _data supplies the rows for its
// namesake. init and cleanup run around every row, so no row sees the records or messages of
// another.
class ExpenditureScreenTest : public QObject {
    Q_OBJECT

private:
    // Collects messages from init onwards and is not emptied between clicks, so a count or text
    // list in a test covers everything raised so far in that row.
    std::unique_ptr<MessageRecorder> m_recorder;
    // Becomes null by itself if the screen is destroyed elsewhere, which keeps the delete in
    // cleanup valid in that case and in a test that never opened a screen.
    QPointer<frmExpenditure> m_screen;
    RecordScreenProbe m_probe;

    // Call it after inserting the starting rows, so that Load finds them. The probe gets the
    // screen first because the other helpers reach the boxes through it.
    void openScreen()
    {
        m_screen = new frmExpenditure({});
        m_probe.setScreen(m_screen);
        // A failed check leaves this helper before show(), but it does not by itself return from
        // the calling test.
        QVERIFY(m_screen->Load());
        m_screen->show();
    }
    QString text(const QString& name) const { return m_probe.text(name); }
    void click(const char* name) const { m_probe.click(name); }
    // Types in list order, so if a box is named twice the later value is the one left standing.
    void apply(const Edits& edits) const
    {
        for (const auto& [boxName, value] : edits)
            m_probe.type(boxName, value);
    }
    // Add has to come first: it clears the date box, so a date typed before it would be lost.
    void addWithDate(const QString& date = QStringLiteral("01/31/2001"))
    {
        click("lblAdd");
        m_probe.type(QStringLiteral("txtDate"), date);
    }

    // The handler is queued before the click that opens the dialog. It captures option and typed
    // by reference, which holds because the click comes before this function returns.
    void searchFor(const QString& option, const QString& typed)
    {
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            RecordScreenProbe::search(dialog, option, typed);
            return dialog.result();
        });
        click("cmdCriteria");
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    // Runs after failed and skipped tests too. The screen goes before the recorder, so the
    // recorder is still there while the screen is being torn down.
    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
    }

    // Starts from a stored row with 5 in material and total, so that the later 0 and the empty
    // total can only come from Add and not from an already blank screen.
    void addFillsTheDefaults()
    {
        insertExpenditure(QStringLiteral("2001-01-31"), {{"material", "5"}, {"tot_monthly_expend", "5"}});
        openScreen();
        QCOMPARE(text(QStringLiteral("txtMaterial")), QStringLiteral("5"));
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("5"));
        click("lblAdd");
        QCOMPARE(text(QStringLiteral("txtDate")), QString());
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QString());
        for (const QString& boxName : AmountBoxes)
            QCOMPARE(text(boxName), QStringLiteral("0"));
        // The entry being added is not counted until it is saved, so the counter still shows the
        // one stored row.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // With no rows the screen is already in a state where a first entry can be typed and saved,
    // without clicking Add.
    void emptyTableOpensBlankThenTakesTheFirstEntry()
    {
        openScreen();
        QCOMPARE(text(QStringLiteral("txtDate")), QString());
        // An empty table gives an empty counter, not 0/0.
        QCOMPARE(m_probe.recordNumber(), QString());
        QCOMPARE(m_probe.status(), QStringLiteral("Normal Data"));
        click("lblPrevious");
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("No Records are Available ! ")});
        // After the refused move the amounts hold 0, so only the date has to be typed before the
        // save below.
        QCOMPARE(text(QStringLiteral("txtWater")), QStringLiteral("0"));
        m_probe.type(QStringLiteral("txtDate"), QStringLiteral("12/05/2001"));
        click("lblUpdate");
        // The one message is still the one from Previous; the save added none.
        QCOMPARE(m_recorder->messages.size(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 1);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtDate")), QStringLiteral("12/05/2001"));
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("0"));
    }

    // Rows with two wrong boxes name the message of the box that is checked first, which pins the
    // order of the checks. An empty message means that the save must succeed.
    void checksRunInOrder_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty date before a wrong amount")
            << Edits{{"txtDate", ""}, {"txtMaterial", "x"}} << DateMessage;
        // Has the right shape, but February has no 30th day, so the check must look at the
        // calendar and not just at the pattern.
        QTest::newRow("no such date") << Edits{{"txtDate", "02/30/2001"}} << DateMessage;
        QTest::newRow("maintenance before stationery")
            << Edits{{"txtMaintain", "x"}, {"txtStationary", "y"}} << amountMessage("Maintenance");
        QTest::newRow("stationery") << Edits{{"txtStationary", ""}} << amountMessage("Stationary");
        QTest::newRow("material blank") << Edits{{"txtMaterial", ""}} << amountMessage("Material");
        QTest::newRow("plastic bag blanks") << Edits{{"txtPlasticBag", "   "}} << amountMessage("Plastic Bag");
        QTest::newRow("hanger") << Edits{{"txtHanger", "abc"}} << amountMessage("Hanger");
        QTest::newRow("printer before bills") << Edits{{"txtPrinter", "-"}, {"txtElectricity", "x"}}
                                              << amountMessage("Printer");
        // A blank between digits is refused, whereas blanks around a number are accepted, as the "
        // 7 " row of the next test shows.
        QTest::newRow("electricity") << Edits{{"txtElectricity", "1 2"}} << amountMessage("Electric Bill");
        QTest::newRow("phone") << Edits{{"txtPhone", "Rs"}} << amountMessage("Phone Bill");
        QTest::newRow("gas") << Edits{{"txtGas", ""}} << amountMessage("Gas Bill");
        QTest::newRow("water before maintenance") << Edits{{"txtWater", ""}, {"txtMaintain", ""}}
                                                  << amountMessage("Water Bill");
        // Negative amounts are allowed; only text that is not a number is refused.
        QTest::newRow("zero, negative and decimals pass")
            << Edits{{"txtMaterial", "0"}, {"txtHanger", "-5"}, {"txtPrinter", "12.50"}} << QString();
    }

    // Add fills the amounts with 0, so after addWithDate the entry would pass every check and only
    // the edits of the row can make it fail.
    void checksRunInOrder()
    {
        QFETCH(Edits, edits);
        QFETCH(QString, message);
        openScreen();
        addWithDate();
        apply(edits);
        click("lblUpdate");
        if (message.isEmpty()) {
            // On failure the joined texts of the unexpected boxes are printed, which tells which
            // check refused the entry.
            QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
            QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 1);
            return;
        }
        // A list of exactly one text: the save stops at the first failure and does not go on to
        // report the second wrong box.
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(int(m_recorder->messages.first().buttons), int(MessageSeam::Buttons::Ok));
        QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 0);
        // A refused save leaves the typed values in place, so the user can correct them instead of
        // starting again.
        for (const auto& [boxName, value] : edits)
            QCOMPARE(text(boxName), value);
    }

    // Shown text is the plain form of the stored number: 12.50 is stored as 12.5 and shown without
    // the trailing zero, and 1,500 loses its comma.
    void amountsAreStoredAsTypedAndShownPlain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << 0.0 << "0";
        QTest::newRow("negative") << "-5" << -5.0 << "-5";
        QTest::newRow("trailing zero") << "12.50" << 12.5 << "12.5";
        QTest::newRow("blanks around") << " 7 " << 7.0 << "7";
        QTest::newRow("thousands") << "1,500" << 1500.0 << "1500";
    }

    // The select has no where clause and relies on the saved entry being the only row. Comparing
    // the box as well shows that the screen replaces the typed text with the stored value.
    void amountsAreStoredAsTypedAndShownPlain()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        openScreen();
        addWithDate();
        m_probe.type(QStringLiteral("txtGas"), typed);
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select gas_bill from monthly_expend")).toDouble(), stored);
        QCOMPARE(text(QStringLiteral("txtGas")), shown);
    }

    void totalIsStoredAndShown_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QString>("total");
        QTest::newRow("1500 + 250.5 + 100")
            << Edits{{"txtMaterial", "1500"}, {"txtPlasticBag", "250.5"}, {"txtHanger", "100"}} << "1850.5";
        // The numbers 1 to 10 add up to 55, so leaving out any one box changes the total.
        QTest::newRow("every amount") << Edits{{"txtMaterial", "1"},    {"txtPlasticBag", "2"}, {"txtHanger", "3"},
                                               {"txtPrinter", "4"},     {"txtElectricity", "5"}, {"txtPhone", "6"},
                                               {"txtGas", "7"},         {"txtWater", "8"},      {"txtMaintain", "9"},
                                               {"txtStationary", "10"}}
                                      << "55";
        // 0.1 + 0.2 - 5 must read exactly -4.7, with no stray digits from binary fractions.
        QTest::newRow("negative and fractions") << Edits{{"txtMaterial", "0.1"}, {"txtGas", "0.2"}, {"txtWater", "-5"}}
                                                << "-4.7";
        // The sum is 0.00006, which rounds to 0.0001 at four decimals.
        QTest::newRow("rounded to four decimals") << Edits{{"txtMaterial", "0.00005"}, {"txtGas", "0.00001"}}
                                                  << "0.0001";
        // Each amount counts as it is stored: a grouped 1,500 as 1500.
        QTest::newRow("grouped thousands") << Edits{{"txtMaterial", "1,500"}, {"txtGas", "2"}} << "1502";
        QTest::newRow("grouped thousands with decimals")
            << Edits{{"txtMaterial", "1,500"}, {"txtPlasticBag", "2,000.5"}} << "3500.5";
    }

    // The box is compared as text, but the column as a number, so trailing zeros in the form the
    // database returns do not matter.
    void totalIsStoredAndShown()
    {
        QFETCH(Edits, edits);
        QFETCH(QString, total);
        openScreen();
        addWithDate();
        apply(edits);
        click("lblUpdate");
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), total);
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select tot_monthly_expend from monthly_expend")).toDouble(),
                 total.toDouble());
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
    }

    // Twelve-digit amounts and four decimals are seen whole in their boxes.
    void largeAmountsAreSeenWhole()
    {
        // The total given here is deliberately independent of the amounts, which add up to more
        // than 300 thousand million. The box must therefore show the stored column, not a sum made
        // on loading.
        QVariantMap amounts{{"printer", "12345678.9012"}, {"tot_monthly_expend", "124124691005.7068"}};
        for (const QString& column : AmountColumns.mid(0, 3))
            amounts.insert(column, QStringLiteral("99999999999.9999"));
        insertExpenditure(QStringLiteral("2001-01-31"), amounts);
        openScreen();
        QCOMPARE(text(QStringLiteral("txtPrinter")), QStringLiteral("12345678.9012"));
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("124124691005.7068"));
        // An empty answer from cutText is the passing case. The total box is added because it is
        // not part of AmountBoxes.
        for (const QString& name : AmountBoxes + QStringList{QStringLiteral("txtTotMonExpend")})
            QCOMPARE(m_probe.cutText(name), QString());
    }

    // 9e300 is a number, so it passes the amount check and fails only later in the save. That
    // failure has its own message, of which just the beginning is compared, and no row may be left
    // behind.
    void totalBeyondTheAmountsGetsTheSavesOwnBox()
    {
        openScreen();
        addWithDate();
        m_probe.type(QStringLiteral("txtMaterial"), QStringLiteral("9e300"));
        click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->messages[0].text.startsWith(QStringLiteral("6:\r\n")),
                 qPrintable(m_recorder->messages[0].text));
        QCOMPARE(m_recorder->messages[0].icon, MessageSeam::Icon::None);
        QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 0);
    }

    // Changing water from 0 to 40 in the second row makes its total 2 + 40 = 42. The sum over both
    // rows is then 1 + 42 = 43, which also shows that the first row kept its total.
    void correctingAnEntryChangesOnlyThatRow()
    {
        insertExpenditure(QStringLiteral("2001-01-31"), {{"material", "1"}, {"tot_monthly_expend", "1"}});
        insertExpenditure(QStringLiteral("2001-02-28"), {{"material", "2"}, {"tot_monthly_expend", "2"}});
        openScreen();
        click("lblNext");
        m_probe.type(QStringLiteral("txtWater"), QStringLiteral("40"));
        click("lblUpdate");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("2/2"));
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("42"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select sum(tot_monthly_expend) from monthly_expend")).toDouble(),
                 43.0);
    }

    // The last column lists the material amounts of the rows expected to remain, in order; an
    // empty list means that nothing matches.
    void searchDialogNarrowsTheEntries_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("materials");
        // Two of the four rows hold 150. The rows with 15 and 1500 must stay out, so the match is
        // on the whole number and not on part of its text.
        QTest::newRow("material 150 with blanks around") << "optMaterial" << "  150 " << QStringList{"150", "150"};
        // Compared by value: 150.0 finds the rows stored as 150.
        QTest::newRow("material 150.0") << "optMaterial" << "150.0" << QStringList{"150", "150"};
        QTest::newRow("net expenditure 1850.5") << "optNetExpend" << "1850.5" << QStringList{"1500"};
        QTest::newRow("date") << "optDate" << "12/05/2001" << QStringList{"150"};
        QTest::newRow("unknown date") << "optDate" << "01/01/1999" << QStringList{};
        // The hanger amounts in the table are 0 and 100, so 3 matches no row.
        QTest::newRow("unknown amount") << "optHanger" << "3" << QStringList{};
        QTest::newRow("stationery") << "optStationary" << "-2.5" << QStringList{"150"};
        QTest::newRow("water bill") << "optWater" << "7" << QStringList{"1500"};
    }

    void searchDialogNarrowsTheEntries()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QStringList, materials);
        insertExpenditure(QStringLiteral("2001-12-05"),
                          {{"material", "150"}, {"stationary", "-2.5"}, {"tot_monthly_expend", "147.5"}});
        insertExpenditure(QStringLiteral("2001-11-05"), {{"material", "1500"}, {"plastic_bag", "250.5"},
                                                        {"hanger", "100"}, {"water_bill", "7"},
                                                        {"tot_monthly_expend", "1850.5"}});
        insertExpenditure(QStringLiteral("2001-10-05"), {{"material", "150"}, {"tot_monthly_expend", "150"}});
        insertExpenditure(QStringLiteral("2001-09-05"), {{"material", "15"}, {"tot_monthly_expend", "15"}});
        openScreen();
        searchFor(option, typed);
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmExpendSearch")});
        // The last argument equals the number of rows inserted above, so it has to change with
        // them.
        m_probe.verifySearchOutcome(*m_recorder, QStringLiteral("txtMaterial"), materials, 4);
    }

    // The corrected value is typed after the refusal, and in every row it must lead to the entry
    // of 12/05/2001 alone.
    void searchRefusesAValueOfTheWrongKind_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        const QString number = QLatin1String(SearchDialog::NumberMessage);
        const QString date = QLatin1String(SearchDialog::DateMessage);
        QTest::newRow("empty amount") << "optMaterial" << "" << number << "150";
        // Correcting to 0 finds the December row, whose gas bill was left at the default 0; the
        // November row has 5.
        QTest::newRow("amount of letters") << "optGas" << "abc" << number << "0";
        QTest::newRow("total with currency") << "optNetExpend" << "Rs 150" << number << "150";
        QTest::newRow("empty date") << "optDate" << "" << date << "12/05/2001";
        QTest::newRow("no such date") << "optDate" << "02/30/2001" << date << "12/05/2001";
    }

    void searchRefusesAValueOfTheWrongKind()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        insertExpenditure(QStringLiteral("2001-12-05"), {{"material", "150"}, {"tot_monthly_expend", "150"}});
        insertExpenditure(QStringLiteral("2001-11-05"), {{"gas_bill", "5"}, {"tot_monthly_expend", "5"}});
        openScreen();
        // Starts false, so the test also fails if the dialog never opens and the handler never
        // runs.
        bool stayedOpen = false;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            // The inner lambda lets the probe ask whether the screen is still unfiltered, since a
            // refused value must not start a search.
            stayedOpen = RecordScreenProbe::searchRefusedThenCorrected(dialog, option, typed, corrected,
                                                                       [&] { return !m_screen->filtered(); });
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(stayedOpen);
        // Only the refusal raised a box; the corrected value went through silently.
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::None);
        QCOMPARE(m_probe.status(), QStringLiteral("Searched Data"));
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtDate")), QStringLiteral("12/05/2001"));
    }

    // With no option chosen, 5 narrows the screen to the November row, whose total is 5, and
    // raises no message.
    void noOptionSelectedSearchesTheTotal()
    {
        insertExpenditure(QStringLiteral("2001-12-05"), {{"material", "150"}, {"tot_monthly_expend", "150"}});
        insertExpenditure(QStringLiteral("2001-11-05"), {{"material", "5"}, {"tot_monthly_expend", "5"}});
        openScreen();
        m_recorder->driveNextDialog([](QDialog& dialog) {
            RecordScreenProbe::searchWithNoOption(dialog, QStringLiteral("5"));
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(m_recorder->messages.isEmpty());
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        QCOMPARE(text(QStringLiteral("txtDate")), QStringLiteral("11/05/2001"));
    }

    void searchDialogOpensOnTheDateWithTheOptionsInPlace()
    {
        openScreen();
        // Findings are gathered here and checked after the click, because QVERIFY and QCOMPARE
        // return without a value, which a handler that must return the dialog's result cannot do.
        bool onDate = false;
        QStringList cut;
        QStringList tabOrder;
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            // Read before anything is clicked, so this is the option the dialog opens with.
            onDate = dialog.findChild<QRadioButton*>(QStringLiteral("optDate"))->isChecked();
            const QList<QRadioButton*> buttons = dialog.findChildren<QRadioButton*>();
            for (const QRadioButton* option : buttons) {
                // A caption counts as cut when it needs more width than its button has, or when
                // the button reaches beyond the dialog.
                if (option->sizeHint().width() > option->width() || !dialog.rect().contains(option->geometry()))
                    cut << option->objectName();
            }
            // Fourteen stops: twelve options, the criteria box and the OK button. The walk starts
            // at the first button found, which the expected list requires to be optDate.
            tabOrder = RecordScreenProbe::focusOrder(buttons.first(), 14);
            return dialog.result();
        });
        click("cmdCriteria");
        QVERIFY(onDate);
        QCOMPARE(cut, QStringList());
        QCOMPARE(tabOrder, (QStringList{"optDate", "optMaterial", "optPlasticBag", "optHanger", "optPrinter",
                                        "optElectricity", "optPhone", "optGas", "optWater", "optMaintain",
                                        "optStationary", "optNetExpend", "txtCriteria", "cmdOK"}));
    }

    // This order differs from the save's checks: stationery and maintenance come before the
    // utility bills here. The read-only total is still a tab stop, giving twelve with the date and
    // the ten amounts.
    void tabOrderRunsThroughTheBoxesInScreenOrder()
    {
        openScreen();
        QCOMPARE(RecordScreenProbe::focusOrder(m_probe.box(QStringLiteral("txtDate")), 12),
                 (QStringList{"txtDate", "txtMaterial", "txtPlasticBag", "txtHanger", "txtPrinter", "txtStationary",
                              "txtMaintain", "txtElectricity", "txtPhone", "txtGas", "txtWater", "txtTotMonExpend"}));
    }

    void layoutHoldsItsBoxesAndCaptions()
    {
        openScreen();
        for (const QLabel* label : m_screen->findChildren<QLabel*>()) {
            // A label without text has no caption that could be cut.
            if (label->text().isEmpty())
                continue;
            QVERIFY2(label->sizeHint().width() <= label->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(label->objectName())
                                    .arg(label->sizeHint().width())
                                    .arg(label->width())));
        }
        for (const QString& boxName : AmountBoxes + QStringList{"txtDate", "txtTotMonExpend"})
            QCOMPARE(m_probe.box(boxName)->size(), QSize(81, 19));
        // Ten characters are exactly the length of MM/DD/YYYY.
        QCOMPARE(TypingLimit::of(m_probe.box(QStringLiteral("txtDate"))), 10);
        QVERIFY(m_probe.box(QStringLiteral("txtTotMonExpend"))->isReadOnly());
        QVERIFY(m_screen->findChild<QLabel*>(QStringLiteral("lblDate"))->styleSheet().contains(QLatin1String("#ff0000")));
        QCOMPARE(m_screen->size(), QSize(528, 466));
        // The utility bills stand inside their rectangle.
        const QRect utilities = m_screen->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry();
        // geometry() is relative to the parent widget, so this comparison needs the boxes and
        // Shape1 to share one parent.
        for (const char* boxName : {"txtElectricity", "txtPhone", "txtGas", "txtWater"})
            QVERIFY(utilities.contains(m_probe.box(QLatin1String(boxName))->geometry()));
        QVERIFY(!utilities.intersects(m_probe.box(QStringLiteral("txtStationary"))->geometry()));
    }

    // The shop's own monthly_expend may have no key, or one of another name;
    // each store, correction and deletion must still touch one row only. Two
    // rows alike in every column make a row found by its values ambiguous.
    void expenditureOnTableWithoutOurKey_data()
    {
        // Each value is put in front of the other columns when the table is made again; the first
        // row instead keeps the table that init set up.
        QTest::addColumn<QString>("keyColumn");
        QTest::newRow("our own key") << "expend_id INTEGER PRIMARY KEY";
        QTest::newRow("no key column") << "";
        // insertExpenditure gives no key value, so the key must fill itself. In PostgreSQL a plain
        // INTEGER PRIMARY KEY would not, hence SERIAL.
        QTest::newRow("keyed by another name")
            << (TestDatabase::engine() == Engine::PostgreSQL ? "month_no SERIAL PRIMARY KEY"
                                                             : "month_no INTEGER PRIMARY KEY");
    }

    void expenditureOnTableWithoutOurKey()
    {
        QFETCH(QString, keyColumn);
        if (QTest::currentDataTag() != QLatin1String("our own key")) {
            TestDatabase::exec(QStringLiteral("drop table monthly_expend"));
            // The comma is added together with the key, so the list does not begin with a comma
            // when there is none.
            TestDatabase::exec(QStringLiteral("create table monthly_expend (%1%2)")
                                   .arg(keyColumn.isEmpty() ? QString() : keyColumn + QStringLiteral(", "),
                                        expenditureColumns()));
        }
        insertExpenditure(QStringLiteral("2001-01-31"), {{"material", "1"}, {"tot_monthly_expend", "1"}});
        insertExpenditure(QStringLiteral("2001-01-31"), {{"material", "1"}, {"tot_monthly_expend", "1"}});
        insertExpenditure(QStringLiteral("2001-02-28"), {{"material", "2"}, {"tot_monthly_expend", "2"}});
        // Tells the rows apart by their totals, which start as 1, 1 and 2. They become 1, 1, 2, 3
        // after the addition, 11, 1, 2, 3 after the correction and 11, 2, 3 after the deletion.
        const auto rowsOf = [](const QString& total) {
            return TestDatabase::scalar(
                       QStringLiteral("select count(*) from monthly_expend where tot_monthly_expend = ") + total)
                .toInt();
        };
        openScreen();
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/3"));

        addWithDate(QStringLiteral("03/31/2001"));
        m_probe.type(QStringLiteral("txtMaterial"), QStringLiteral("3"));
        click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList());
        QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 4);
        QCOMPARE(rowsOf(QStringLiteral("3")), 1);
        // The saved entry becomes the current record, at the end.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("4/4"));

        // one of the two rows alike (on a server table without a key, told
        // apart by its row version)
        click("lblFirst");
        m_probe.type(QStringLiteral("txtWater"), QStringLiteral("10"));
        click("lblUpdate");
        QCOMPARE(m_recorder->texts(), QStringList());
        // The twin edited here goes from 1 to 1 + 10 = 11. One row with 11 and one still with 1
        // show that the other twin was not changed along with it.
        QCOMPARE(rowsOf(QStringLiteral("11")), 1);
        QCOMPARE(rowsOf(QStringLiteral("1")), 1);
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("11"));

        click("lblNext");
        QCOMPARE(text(QStringLiteral("txtTotMonExpend")), QStringLiteral("1"));
        // Queued before the click, because the question is asked while the delete is running.
        m_recorder->answerNext(MessageSeam::Answer::Yes);
        click("lblDelete");
        // The question is the only text recorded since the test began, so the deletion raised no
        // further box.
        QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Do U want to Delete this record ?")});
        QCOMPARE(TestDatabase::count(QStringLiteral("monthly_expend")), 3);
        QCOMPARE(rowsOf(QStringLiteral("1")), 0);
        QCOMPARE(rowsOf(QStringLiteral("11")), 1);
        QCOMPARE(rowsOf(QStringLiteral("2")), 1);
        QCOMPARE(rowsOf(QStringLiteral("3")), 1);
        // After a deletion the screen is back on the first record.
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/3"));
    }

    // A picture of the screen for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfAStoredExpenditure()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        // An unset variable and an empty one both read as an empty string, so either skips the
        // test.
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        // The total matches the ten amounts, 4221.25, so the picture shows a consistent entry.
        insertExpenditure(QStringLiteral("2001-12-05"),
                          {{"material", "1500"}, {"plastic_bag", "250.5"}, {"hanger", "100"}, {"printer", "75"},
                           {"elect_bill", "1200"}, {"phone_bill", "450"}, {"gas_bill", "320"}, {"water_bill", "90"},
                           {"maintain", "200"}, {"stationary", "35.75"}, {"tot_monthly_expend", "4221.25"}});
        insertExpenditure(QStringLiteral("2001-11-05"));
        openScreen();
        // The window must be on screen before it is grabbed; the short wait after it leaves time
        // for painting to finish.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen));
        QTest::qWait(200);
        // save() returns false when the file cannot be written, so a folder that does not exist
        // fails the test.
        QVERIFY(m_screen->grab().save(QDir(folder).filePath(QStringLiteral("expenditure-screen.png"))));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing when linking.
KELMORA_TEST_MAIN_EVERY_ENGINE(ExpenditureScreenTest)
#include "tst_expenditurescreen.moc"
