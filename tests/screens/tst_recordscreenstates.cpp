/*
 * Plays scripted sequences of operator actions on the order screen and, after each action,
 * compares what the screen shows and the database holds with what the script expects. A data row
 * gives the names to store and a list of steps; the test stores the orders, opens the screen and
 * hands each action to perform(), which turns its words into typing, clicks or a search. The steps
 * of a row share one screen, so each starts from the state the one before left. The recorder
 * answers the delete question and collects messages, and is emptied before each step.
 */
#include "messagerecorder.h"
#include "orderscreendriver.h"

#include <QRegularExpression>

#include <memory>

namespace {
// One thing the operator does, and what the screen and the database show
// afterwards.
struct Step {
    QString action;    // see OrderScreenStatesTest::perform
    QString record;    // txtRecordNo
    QString boxes;     // txtCustName "/" txtPrice
    QString rows;      // the stored orders, "name:charges" in receipt order
    QString messages;  // the boxes shown meanwhile, "|" between; an error box by its number
    // Only a step that ends within a search has to name its status; the others leave it out and
    // get this one.
    QString status = QStringLiteral("Normal Data");
};
using Steps = QList<Step>;

const QString NoRecords = QStringLiteral("No Records are Available ! ");
const QString BadName = QStringLiteral("Enter a Valid Name ! (Must Contain Alphabets)");
const QString Question = QStringLiteral("Do U want to Delete this record ?");
const QString Searched = QStringLiteral("Searched Data");
// The three-row table untouched, in the form of Step::rows; seen after an Add, it shows that
// nothing has been stored yet.
const QString Abc = QStringLiteral("A:100 B:100 C:100");
}  // namespace

// Steps is a column type of the test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Steps)

// The record screen's states over sequences of Add, moves, Update, Delete,
// searches and Normalize, on an empty, a one-row and a three-row table.
class OrderScreenStatesTest : public QObject, private OrderScreenDriver {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

    // "Add", "Update", "First", "Previous", "Next", "Last", "Normalize" click
    // their button; "Delete Yes" and "Delete No" click Delete and answer;
    // "Search X" narrows to the orders named X; "Enter X" fills a valid new
    // order named X; "Name X", "Charges X" and "Shirt X" type into one box.
    void perform(const QString& action)
    {
        const QString verb = action.section(QLatin1Char(' '), 0, 0);
        // For "Enter " with nothing after the space the argument is empty, which makes an order
        // without a name: the way the sequences get Update to refuse.
        const QString argument = action.section(QLatin1Char(' '), 1);
        const std::pair<const char*, const char*> typing[] = {
            {"Name", "txtCustName"}, {"Charges", "txtPrice"}, {"Shirt", "txtShirt"}};
        for (const auto& [word, boxName] : typing) {
            if (verb == QLatin1String(word)) {
                box(QLatin1String(boxName))->setText(argument);
                return;
            }
        }
        if (verb == QLatin1String("Enter")) {
            fillValidOrder(argument);
        } else if (verb == QLatin1String("Search")) {
            screen->FilterRecordSet(QStringLiteral("cust_name = '%1'").arg(argument));
        } else if (verb == QLatin1String("Delete")) {
            // The answer is set before the click, because the question comes up while the click is
            // being handled.
            m_recorder->answerNext(argument == QLatin1String("Yes") ? MessageSeam::Answer::Yes
                                                                    : MessageSeam::Answer::No);
            click(QStringLiteral("lblDelete"));
        } else if (verb == QLatin1String("Normalize")) {
            click(QStringLiteral("cmdNormalize"));
        } else {
            // The remaining verbs are button names as they stand: "Next" clicks lblNext.
            click(QStringLiteral("lbl") + verb);
        }
    }

    QString shownMessages() const
    {
        static const QRegularExpression errorBox(QStringLiteral("^(\\d+):\r\n"));
        QStringList shown;
        for (const QString& text : m_recorder->texts()) {
            // An error box starts with its number, a colon and a line break, and is cut down to
            // the number, so the wording after it does not matter. A delete that shows the
            // question, error 3021 and the notice thus reads as question, "3021" and notice with
            // "|" between.
            const QRegularExpressionMatch match = errorBox.match(text);
            shown << (match.hasMatch() ? match.captured(1) : text);
        }
        return shown.join(QLatin1Char('|'));
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The screen closes first, while the recorder is still there to take a message. This runs
        // after a failed step too, so no screen stays open for the next row.
        close();
        m_recorder.reset();
    }

    void operatorSequences_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<Steps>("steps");
        const QStringList empty;
        const QStringList one{QStringLiteral("A")};
        const QStringList three{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

        // The price is typed as 150.50 and shown as 150.5 once stored, so the boxes tell a saved
        // order from one still being entered. The number stays blank until there is a row to
        // count.
        QTest::newRow("empty: Next begins an add, Update stores row 1")
            << empty
            << Steps{{"Next", "", "/", "", NoRecords},
                     {"Enter D", "", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};
        // Previous after the refusal keeps the boxes; the Next after it clears them and gives the
        // notice again, as on the first Next.
        QTest::newRow("empty: refused first order, Previous leaves an empty set")
            << empty
            << Steps{{"Next", "", "/", "", NoRecords},
                     {"Enter ", "", "/150.50", "", ""},
                     {"Update", "", "/150.50", "", BadName},
                     {"Previous", "", "/150.50", "", ""},
                     {"Next", "", "/", "", NoRecords},
                     {"Enter D", "", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};
        QTest::newRow("empty: refused first order, the add goes on after a move")
            << empty
            << Steps{{"Next", "", "/", "", NoRecords},
                     {"Enter ", "", "/150.50", "", ""},
                     {"Update", "", "/150.50", "", BadName},
                     {"First", "", "/150.50", "", ""},
                     {"Name D", "", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};
        // The failed save shows error 6 and stores nothing. Corrected, the same entry becomes 1/1,
        // so the failure left no extra row behind.
        QTest::newRow("empty: a failed save keeps the boxes and stores one row")
            << empty
            << Steps{{"Next", "", "/", "", NoRecords},
                     {"Enter D", "", "D/150.50", "", ""},
                     {"Shirt 9e99", "", "D/150.50", "", ""},
                     {"Update", "", "D/150.50", "", "6"},
                     {"Shirt 1", "", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};
        QTest::newRow("empty: Delete asks nothing and begins an add")
            << empty
            << Steps{{"Delete Yes", "", "/", "", NoRecords},
                     {"Enter D", "", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};

        // The number stays at 1/1 with the table already empty, until Update stores the new order
        // as the real first row.
        QTest::newRow("one: deleting the only row leaves an add pending")
            << one
            << Steps{{"Delete Yes", "1/1", "/", "", Question + "|3021|" + NoRecords},
                     {"Enter D", "1/1", "D/150.50", "", ""},
                     {"Update", "1/1", "D/150.5", "D:150.5", ""}};
        QTest::newRow("one: refused add, Next past the end, corrected Update")
            << one
            << Steps{{"Add", "1/1", "/", "A:100", ""},
                     {"Enter ", "1/1", "/150.50", "A:100", ""},
                     {"Update", "1/1", "/150.50", "A:100", BadName},
                     {"Next", "1/1", "/150.50", "A:100", ""},
                     {"Name D", "1/1", "D/150.50", "A:100", ""},
                     {"Update", "2/2", "D/150.5", "A:100 D:150.5", ""}};
        // Unlike Next in the row above, Previous gives the add up: the Update that follows changes
        // A's price to 7 and adds no row.
        QTest::newRow("one: refused add, Previous shows the stored row")
            << one
            << Steps{{"Add", "1/1", "/", "A:100", ""},
                     {"Enter ", "1/1", "/150.50", "A:100", ""},
                     {"Update", "1/1", "/150.50", "A:100", BadName},
                     {"Previous", "1/1", "A/100", "A:100", ""},
                     {"Charges 7", "1/1", "A/7", "A:100", ""},
                     {"Update", "1/1", "A/7", "A:7", ""}};
        QTest::newRow("one: a failed save on an add keeps the boxes and the number")
            << one
            << Steps{{"Add", "1/1", "/", "A:100", ""},
                     {"Enter D", "1/1", "D/150.50", "A:100", ""},
                     {"Shirt 9e99", "1/1", "D/150.50", "A:100", ""},
                     {"Update", "1/1", "D/150.50", "A:100", "6"},
                     {"Shirt 0", "1/1", "D/150.50", "A:100", ""},
                     {"Update", "2/2", "D/150.5", "A:100 D:150.5", ""}};

        // Straight after Add, Previous goes to 2/3 and shows B. Straight after a refused Update it
        // goes to C instead; see "refused add, Previous shows the last row".
        QTest::newRow("three: Add, Previous, Update corrects the row shown")
            << three
            << Steps{{"Add", "3/3", "/", Abc, ""},
                     {"Previous", "2/3", "B/100", Abc, ""},
                     {"Charges 999", "2/3", "B/999", Abc, ""},
                     {"Update", "2/3", "B/999", "A:100 B:999 C:100", ""}};
        // Answering No still drops the begun add and moves to the first row, so the Update writes
        // to A.
        QTest::newRow("three: Add, Delete answered No, Update corrects the first row")
            << three
            << Steps{{"Add", "3/3", "/", Abc, ""},
                     {"Delete No", "1/3", "A/100", Abc, Question},
                     {"Charges 999", "1/3", "A/999", Abc, ""},
                     {"Update", "1/3", "A/999", "A:999 B:100 C:100", ""}};
        QTest::newRow("three: refused add, Next, Previous numbers the rows truly")
            << three
            << Steps{{"Add", "3/3", "/", Abc, ""},
                     {"Enter ", "3/3", "/150.50", Abc, ""},
                     {"Update", "3/3", "/150.50", Abc, BadName},
                     {"Next", "3/3", "/150.50", Abc, ""},
                     {"Previous", "2/3", "B/100", Abc, ""},
                     {"Update", "2/3", "B/100", Abc, ""},
                     {"Next", "3/3", "C/100", Abc, ""}};
        QTest::newRow("three: refused add, Previous shows the last row")
            << three
            << Steps{{"Add", "3/3", "/", Abc, ""},
                     {"Update", "3/3", "/", Abc, BadName},
                     {"Previous", "3/3", "C/100", Abc, ""},
                     {"Last", "3/3", "C/100", Abc, ""}};
        QTest::newRow("three: Add past the end numbers the new row as the last")
            << three
            << Steps{{"Last", "3/3", "C/100", Abc, ""},
                     {"Next", "3/3", "C/100", Abc, ""},
                     {"Add", "3/3", "/", Abc, ""},
                     {"Enter D", "3/3", "D/150.50", Abc, ""},
                     {"Update", "4/4", "D/150.5", Abc + " D:150.5", ""},
                     {"Previous", "3/4", "C/100", Abc + " D:150.5", ""}};
        // With the one found row gone the search ends: the status is normal again and the count
        // covers the two orders left, A and C.
        QTest::newRow("three: deleting the last row a search found")
            << three
            << Steps{{"Search B", "1/1", "B/100", Abc, "", Searched},
                     {"Delete Yes", "1/2", "A/100", "A:100 C:100", Question},
                     {"Next", "2/2", "C/100", "A:100 C:100", ""},
                     {"Add", "2/2", "/", "A:100 C:100", ""},
                     {"Enter D", "2/2", "D/150.50", "A:100 C:100", ""},
                     {"Update", "3/3", "D/150.5", "A:100 C:100 D:150.5", ""}};
        // One found row is left after the delete, so the search stays on and counts 1/1 until
        // Normalize brings back both stored orders.
        QTest::newRow("three: deleting one of two rows a search found")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")}
            << Steps{{"Search B", "1/2", "B/100", "A:100 B:100 B:100", "", Searched},
                     {"Delete Yes", "1/1", "B/100", "A:100 B:100", Question, Searched},
                     {"Normalize", "1/2", "A/100", "A:100 B:100", ""}};
        // Add ends the search: the number goes from 1/1 to 3/3, counting the whole table.
        QTest::newRow("three: Add during a search, Update stores a fourth row")
            << three
            << Steps{{"Search B", "1/1", "B/100", Abc, "", Searched},
                     {"Add", "3/3", "/", Abc, ""},
                     {"Enter D", "3/3", "D/150.50", Abc, ""},
                     {"Update", "4/4", "D/150.5", Abc + " D:150.5", ""}};
        QTest::newRow("three: Delete answered No or Yes moves to the first row")
            << three
            << Steps{{"Next", "2/3", "B/100", Abc, ""},
                     {"Delete No", "1/3", "A/100", Abc, Question},
                     {"Next", "2/3", "B/100", Abc, ""},
                     {"Delete Yes", "1/2", "A/100", "A:100 C:100", Question},
                     {"Last", "2/2", "C/100", "A:100 C:100", ""}};
        QTest::newRow("three: a refused correction keeps the boxes")
            << three
            << Steps{{"Next", "2/3", "B/100", Abc, ""},
                     {"Charges 5", "2/3", "B/5", Abc, ""},
                     {"Shirt 9e99", "2/3", "B/5", Abc, ""},
                     {"Update", "2/3", "B/5", Abc, "6"},
                     {"Shirt 1", "2/3", "B/5", Abc, ""},
                     {"Update", "2/3", "B/5", "A:100 B:5 C:100", ""}};
        // Normalize goes to the first row only when it ends a search; the second one finds none
        // and stays on 2/3.
        QTest::newRow("three: search, Normalize, Normalize again")
            << three
            << Steps{{"Next", "2/3", "B/100", Abc, ""},
                     {"Search C", "1/1", "C/100", Abc, "", Searched},
                     {"Normalize", "1/3", "A/100", Abc, ""},
                     {"Next", "2/3", "B/100", Abc, ""},
                     {"Normalize", "2/3", "B/100", Abc, ""}};
    }

    void operatorSequences()
    {
        QFETCH(QStringList, table);
        QFETCH(Steps, steps);
        for (const QString& name : table)
            OrderFixture::insertOrder(name);
        open();
        for (const Step& step : steps) {
            // Emptied before the action, so the messages compared are those of this step alone;
            // what opening the screen showed is dropped.
            m_recorder->clear();
            perform(step.action);
            // Added to both sides of each comparison: it changes no result, but a failure then
            // names the step it came from.
            const QString where = QStringLiteral(" after \"%1\"").arg(step.action);
            QCOMPARE(recordNumber() + where, step.record + where);
            QCOMPARE(text(QStringLiteral("txtCustName")) + '/' + text(QStringLiteral("txtPrice")) + where,
                     step.boxes + where);
            QCOMPARE(OrderFixture::storedOrders() + where, step.rows + where);
            QCOMPARE(shownMessages() + where, step.messages + where);
            QCOMPARE(status() + where, step.status + where);
            // One more than the total is allowed, for a position past the last row: 4 with three
            // orders.
            QVERIFY2(screen->currentRecord() <= screen->totalRecords() + 1, qPrintable(where));
        }
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderScreenStatesTest)
#include "tst_recordscreenstates.moc"
