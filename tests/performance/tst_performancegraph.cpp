/*
 * Drives the performance chart screen the way a user does: it types two dates, clicks the label
 * buttons, and checks what the chart holds, which message boxes came up and how often the menu
 * callback ran. Tests add their rows first and then click Update, which runs to its end inside the
 * click, so results can be read straight after. To act in the middle of the sums, a test starts a
 * zero timer before Update, and it fires when the sums let events run. Screen, recorder and menu
 * count are fresh for each test, and a guarded pointer shows whether a closed screen has really
 * been deleted.
 */
#include "activelabel.h"
#include "chartlegend.h"
#include "dataerror.h"
#include "frmmgraph.h"
#include "messagerecorder.h"
#include "performancechart.h"
#include "shapewidget.h"
#include "testdatabase.h"
#include "theme.h"
#include "windowdraghandler.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStackedBarSeries>
#include <QTimer>
#include <QValueAxis>
#include <QWindow>

#include <memory>

namespace {
// Both texts are compared whole, so the blank at the end of TooShort counts.
const QString NotDates = QStringLiteral("Date entered is not in the desired format ! (MM/DD/YYYY)");
const QString TooShort = QStringLiteral("Interval must be greater than or equal to 28 days ! ");

// The price is bound as text, so a test can give a very large or fractional amount without passing
// it through a double.
void addOrder(const QDate& date, const QString& price)
{
    TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price, tot_qty) values ('C', ?, ?, 0)"),
                       {date, price});
}

// Salary and overtime are separate columns but count together in the Salary figure: 2850 and 150
// are drawn as 3000.
void addEmployee(const QDate& date, const QString& salary, const QString& overtime)
{
    TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary, attendance, \"date\", overtime) "
                                      "values ('E', ?, 26, ?, ?)"),
                       {salary, date, overtime});
}

void addExpenditure(const QDate& date, const QString& total)
{
    TestDatabase::exec(QStringLiteral("insert into monthly_expend (\"date\", tot_monthly_expend) values (?, ?)"),
                       {date, total});
}

// Income 5000, salary 3000 (2850 and 150 overtime), expenditure 2500 in
// January 2001; other rows around it.
void addLosingJanuary()
{
    // Orders on the first and the last day both count, 3000 + 2000 = 5000, so the period includes
    // both its ends. The 777 on February 1 and the 1234.5 on February 28 must stay out of every
    // January figure.
    addOrder(QDate(2001, 1, 1), QStringLiteral("3000"));
    addOrder(QDate(2001, 1, 31), QStringLiteral("2000"));
    addOrder(QDate(2001, 2, 1), QStringLiteral("777"));
    addEmployee(QDate(2001, 1, 31), QStringLiteral("2850"), QStringLiteral("150"));
    addExpenditure(QDate(2001, 1, 31), QStringLiteral("2500"));
    addExpenditure(QDate(2001, 2, 28), QStringLiteral("1234.5"));
}

// A figure without a value becomes "none", which keeps it apart from a sum that came to "0".
QStringList amountTexts(const PerformanceChart::Drawn& drawn)
{
    QStringList texts;
    for (const std::optional<Amount>& value : drawn.values)
        texts << (value ? value->toText() : QStringLiteral("none"));
    return texts;
}
}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, and again for each row of a _data
// slot, so no test sees rows, boxes or a screen left by another.
class PerformanceGraphTest : public QObject {
    Q_OBJECT

private:
    // Collects the message boxes and dialogs, and answers the dialogs in place of a user. A new
    // one per test means that its lists start empty.
    std::unique_ptr<MessageRecorder> m_recorder;
    // Becomes null when the screen is deleted, by whatever route. The closing tests rely on this:
    // !m_screen is their proof that the screen is gone.
    QPointer<frmMGraph> m_screen;
    // Counts calls of the callback handed to the screen. Tests compare it with exactly 1, so a
    // menu shown twice fails as well as one never shown.
    int m_menuShown = 0;

    // Finds a child by type and object name. A missing child ends the whole run through qFatal, so
    // callers use the result without a null check.
    template <typename T>
    T* child(const char* name)
    {
        T* found = m_screen->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    ShapeWidget* shape(const char* name) { return child<ShapeWidget>(name); }

    // Replaces the whole text of both fields at once, without key events.
    void type(const QString& first, const QString& second)
    {
        m_screen->txtDate1->setText(first);
        m_screen->txtDate2->setText(second);
    }
    void click(const char* label) { QTest::mouseClick(child<ActiveLabel>(label), Qt::LeftButton); }
    // Returns only when the click has been handled, including all events the sums let run. The
    // screen may be closed or deleted by then, so a caller that ended it must check m_screen
    // before using it.
    void update(const QString& first, const QString& second)
    {
        type(first, second);
        click("lblUpdate");
    }
    const PerformanceChart::Drawn& drawn() { return m_screen->Graph1->drawn(); }

    // Sends the move to the native window in window coordinates, so Qt itself works out which
    // child the pointer enters and which it leaves. A null point means the widget's centre;
    // QPoint(0, 0) is null too, so that corner cannot be asked for.
    static void moveOver(QWidget* widget, QPoint at = QPoint())
    {
        QWidget* window = widget->window();
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at.isNull() ? widget->rect().center() : at));
    }

    // Names the button shapes whose fill differs from the resting colour, in the fixed order Back,
    // Print, Update, so that a test can compare the list directly.
    QStringList litShapes()
    {
        QStringList lit;
        for (const char* name : {"shpBack", "shpPrint", "shpUpdate"}) {
            if (shape(name)->fillColor() != Theme::RestingShape)
                lit << QLatin1String(name);
        }
        return lit;
    }

    // The chart as it stands before a successful Update: four zeros and a title that ends in a
    // blank. It also serves to show that a refused Update or a print left the chart alone.
    void verifyInitialChart()
    {
        QCOMPARE(drawn().title, QStringLiteral("Kelmora DB "));
        QCOMPARE(drawn().axisTitle, QStringLiteral("Amount"));
        QCOMPARE(amountTexts(drawn()), QStringList({"0", "0", "0", "0"}));
    }

    // The PDF the print dialog is told to write to, without showing it.
    void printNextToPdf(const QString& path)
    {
        // Must be called before the click that opens the dialog. The lambda keeps its own copy of
        // path because it runs later, when the dialog comes up. Any other kind of dialog is
        // rejected, so no PDF would be written and the test that reads it would fail.
        m_recorder->driveNextDialog([path](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(path);
            return int(QDialog::Accepted);
        });
    }

    // With KELMORA_PICTURES naming a folder (and a real display, such as
    // Xvfb), the screen as the window system shows it is saved there.
    void saveScreenshot(const char* fileName)
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            return;
        // grabWindow() reads what is on the display, so the painted chart needs time to get there.
        QTest::qWait(300);
        const QPixmap shot = m_screen->screen()->grabWindow(m_screen->winId());
        QVERIFY(shot.save(folder + QLatin1Char('/') + QLatin1String(fileName)));
    }

private slots:
    void init()
    {
        // The database and the recorder are in place before the screen is built, so the screen
        // finds both from its first moment.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_menuShown = 0;
        m_screen = new frmMGraph([this] { ++m_menuShown; });
        m_screen->move(40, 40);
        m_screen->show();
        // Tests use the native window and send it mouse moves, so it has to exist and be exposed
        // before they begin.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    }

    void cleanup()
    {
        // Does nothing when a test has already seen the screen deleted, since the pointer is null
        // then. The screen goes before the recorder, so a box raised while it closes would still
        // be recorded.
        delete m_screen;
        m_recorder.reset();
    }

    void screenIsAsDesigned()
    {
        QCOMPARE(m_screen->size(), QSize(580, 454));
        QVERIFY(m_screen->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_screen->Graph1->objectName(), QStringLiteral("Graph1"));
        QCOMPARE(m_screen->Graph1->size(), QSize(529, 353));
        QCOMPARE(m_screen->lblBetween->text(), QStringLiteral("Between Date:"));
        QVERIFY(m_screen->lblBetween->alignment() & Qt::AlignRight);
        QCOMPARE(m_screen->lblAnd->text(), QStringLiteral("And:"));
        QCOMPARE(m_screen->Label1->text(), QStringLiteral("(MM/DD/YYYY)"));
        QVERIFY(m_screen->txtDate1->text().isEmpty());
        QVERIFY(m_screen->txtDate2->text().isEmpty());
        QVERIFY(m_screen->Label1->geometry().top() > m_screen->txtDate2->geometry().bottom());
        // Measured with the font really in use, so a caption that would be cut off fails here, and
        // the message names the label.
        for (const QLabel* caption : {m_screen->lblBetween, m_screen->lblAnd, m_screen->Label1})
            QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                     qPrintable(caption->objectName()));
        // Label, caption and the shape beneath it, listed from left to right. The loop checks that
        // order by requiring each shape to start further right than the last; lastLeft begins at
        // -1 so that a first shape at x = 0 would pass.
        const char* const buttons[][3] = {{"lblBack", "Back", "shpBack"},
                                          {"lblPrint", "Print", "shpPrint"},
                                          {"lblUpdate", "Update", "shpUpdate"}};
        int lastLeft = -1;
        for (const auto& button : buttons) {
            ActiveLabel* label = child<ActiveLabel>(button[0]);
            ShapeWidget* under = shape(button[2]);
            QCOMPARE(label->text(), QLatin1String(button[1]));
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pointSizeF(), 13.5);
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QCOMPARE(under->kind(), ShapeWidget::Kind::RoundedRectangle);
            QCOMPARE(under->fillColor(), Theme::RestingShape);
            QCOMPARE(under->borderColor(), Theme::Outline);
            QCOMPARE(label->geometry().center(), under->geometry().center());
            QVERIFY(under->x() > lastLeft);
            QVERIFY(under->geometry().bottom() < m_screen->height());
            lastLeft = under->x();
        }
        QCOMPARE(shape("Shape1")->borderColor(), Theme::Outline);
        verifyInitialChart();
    }

    // Both ways of being refused: text that is no date (empty, or month 13) and dates too close
    // together. January 1 to January 27 is 26 days; the last row swaps the two dates to show that
    // the distance counts without its sign.
    void refusedDatesShowTheirMessageOnly_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("both empty") << "" << "" << NotDates;
        QTest::newRow("not a date") << "01/01/2001" << "13/01/2001" << NotDates;
        QTest::newRow("26 days apart") << "01/01/2001" << "01/27/2001" << TooShort;
        QTest::newRow("26 days apart, later first") << "01/27/2001" << "01/01/2001" << TooShort;
    }

    void refusedDatesShowTheirMessageOnly()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        // The rows are there although no sum is expected: a chart drawn by mistake would show 5000
        // and the rest instead of the initial zeros.
        addLosingJanuary();
        update(first, second);
        QCOMPARE(m_recorder->texts(), QStringList{message});
        QCOMPARE(m_recorder->messages.first().icon, MessageSeam::Icon::Information);
        QCOMPARE(m_recorder->messages.first().title, QStringLiteral("Kelmora DB"));
        verifyInitialChart();
        // The refusal is not remembered: a good period then draws.
        m_recorder->clear();
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(amountTexts(drawn()), QStringList({"5000", "3000", "2500", "-500"}));
    }

    // Profit is what is left of income: 5000 - 3000 - 2500 = -500. The test looks at two levels,
    // first the chart's own record of what it drew, then the Qt Charts objects built from it.
    void updateDrawsTheFourFigures()
    {
        addLosingJanuary();
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(drawn().kind, PerformanceChart::BarsKind);
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/01/2001 - 01/31/2001)"));
        QCOMPARE(drawn().axisTitle, QStringLiteral("Amount\n(Rs)"));
        QCOMPARE(drawn().labels, QStringList({"Income", "Salary", "Expenditure", "Profit"}));
        QCOMPARE(amountTexts(drawn()), QStringList({"5000", "3000", "2500", "-500"}));
        QCOMPARE(drawn().legends, QStringList({"Rs.5000", "Rs.3000", "Rs.2500", "Rs.-500"}));

        // What Qt Charts was given to show.
        QChart* chart = m_screen->Graph1->chart();
        // Qt Charts shows titles as rich text, so the line break of the recorded title has to
        // arrive as a <br>.
        QCOMPARE(chart->title(), QStringLiteral("Kelmora Performance<br>(01/01/2001 - 01/31/2001)"));
        auto* labels = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(labels);
        QCOMPARE(labels->categories(), QStringList({"Income", "Salary", "Expenditure", "Profit"}));
        auto* amounts = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(amounts);
        QCOMPARE(amounts->titleText(), QStringLiteral("Amount<br>(Rs)"));
        // The axis must reach below zero, or the bar of a loss would be cut off.
        QVERIFY(amounts->min() <= -500 && amounts->max() >= 5000);
        auto* series = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
        QVERIFY(series);
        QStringList legends;
        QList<qreal> values;
        // There is one bar set per figure, and set i holds its amount at category i. Reading at(i)
        // of set i therefore walks the diagonal: set 0 gives Income at 0, set 3 gives Profit at 3.
        // Separate sets are what give each bar its own legend text.
        for (int i = 0; i < series->count(); ++i) {
            legends << series->barSets()[i]->label();
            values << series->barSets()[i]->at(i);
        }
        QCOMPARE(legends, QStringList({"Rs.5000", "Rs.3000", "Rs.2500", "Rs.-500"}));
        QCOMPARE(values, QList<qreal>({5000, 3000, 2500, -500}));
        saveScreenshot("performance-graph.png");
    }

    // March has its own rows: 900 - 100.25 - 0 = 799.75, with the 0.25 coming from overtime. No
    // expenditure is dated in March, which gives 0 and not a missing figure. The title repeats the
    // dates as typed, so 3/31/2001 keeps its missing zero.
    void secondUpdateReplacesEverything()
    {
        addLosingJanuary();
        addOrder(QDate(2001, 3, 5), QStringLiteral("900"));
        addEmployee(QDate(2001, 3, 31), QStringLiteral("100"), QStringLiteral("0.25"));
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        update(QStringLiteral("03/01/2001"), QStringLiteral("3/31/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(03/01/2001 - 3/31/2001)"));
        QCOMPARE(drawn().labels, QStringList({"Income", "Salary", "Expenditure", "Profit"}));
        QCOMPARE(amountTexts(drawn()), QStringList({"900", "100.25", "0", "799.75"}));
        QCOMPARE(drawn().legends, QStringList({"Rs.900", "Rs.100.25", "Rs.0", "Rs.799.75"}));
        QCOMPARE(m_screen->Graph1->chart()->title(), QStringLiteral("Kelmora Performance<br>(03/01/2001 - 3/31/2001)"));
    }

    // The order of the dates does not matter to the sums, but the title keeps them in the order
    // typed.
    void reversedDatesSumTheSameRows()
    {
        addLosingJanuary();
        update(QStringLiteral("01/31/2001"), QStringLiteral("01/01/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/31/2001 - 01/01/2001)"));
        QCOMPARE(amountTexts(drawn()), QStringList({"5000", "3000", "2500", "-500"}));
    }

    // A period without rows is a valid result: its sums are 0, unlike a failed sum, which has no
    // value at all.
    void emptyPeriodDrawsFourZerosWithoutErrorBox()
    {
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(amountTexts(drawn()), QStringList({"0", "0", "0", "0"}));
        QCOMPARE(drawn().legends, QStringList({"Rs.0", "Rs.0", "Rs.0", "Rs.0"}));
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/01/2001 - 01/31/2001)"));
    }

    // Income, Salary and Expenditure are summed one by one, and a failure does not stop the next,
    // hence three boxes. Profit is worked out from them and adds no fourth.
    void unreachableDatabaseShowsErrorBoxPerFigureAndDraws()
    {
        TestDatabase::removeDataSource();
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QCOMPARE(m_recorder->messages.size(), 3);
        for (const MessageSeam::Message& message : m_recorder->messages) {
            QCOMPARE(message.icon, MessageSeam::Icon::Information);
            // Only the form of the text is checked here, not its wording.
            QVERIFY2(message.text.contains(QLatin1String(":\r\n")), qPrintable(message.text));
        }
        // No figure could be worked out: none is drawn as an amount.
        QCOMPARE(amountTexts(drawn()), QStringList({"none", "none", "none", "none"}));
        QCOMPARE(drawn().legends, QStringList({"Not available", "Not available", "Not available", "Not available"}));
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/01/2001 - 01/31/2001)"));
    }

    // A figure whose sum failed has shown its error box, in the order the
    // figures are summed, and is then drawn as not available: no bar and no
    // amount in its legend, on the screen or on paper. The profit needs all
    // three figures.
    void failedFigureIsDrawnAsNotAvailable_data()
    {
        // The failure column selects the rows that the test adds; figures holds the expected texts
        // in drawing order, Income, Salary, Expenditure, Profit.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("Null price") << "null price" << QStringList{"none", "3000", "2500", "none"};
        QTest::newRow("Null salaries") << "null salaries" << QStringList{"5000", "none", "2500", "none"};
        QTest::newRow("income overflows") << "large price" << QStringList{"none", "3000", "2500", "none"};
        QTest::newRow("salary overflows") << "large salary" << QStringList{"5000", "none", "2500", "none"};
        // Each sum still fits here, such as 3000 + 900000000000000 for salary. Only the profit,
        // 5000 - 900000000003000 - 900000000002500 = -1800000000000500, goes out of range, so it
        // alone is missing.
        QTest::newRow("profit overflows") << "large costs"
                                          << QStringList{"5000", "900000000003000", "900000000002500", "none"};
    }

    void failedFigureIsDrawnAsNotAvailable()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, figures);
        // With the ordinary January rows in place, the figures that did not fail keep known
        // amounts to compare with.
        addLosingJanuary();
        const QDate january(2001, 1, 15);
        if (failure == QLatin1String("null price")) {
            TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price) values ('N', ?, NULL)"),
                               {january});
        } else if (failure == QLatin1String("null salaries")) {
            // Two rows on successive days, so that the box has to give a count and both dates.
            for (const QDate& date : {january, january.addDays(1)})
                TestDatabase::exec(QStringLiteral("insert into emp (emp_name, salary, attendance, \"date\", overtime) "
                                                  "values ('N', NULL, 26, ?, NULL)"),
                                   {date});
        } else if (failure == QLatin1String("large price")) {
            // Added to the 5000 already there, this takes the income past the largest amount. The
            // salary case below does the same on top of 3000.
            addOrder(january, QStringLiteral("922337203685477"));
        } else if (failure == QLatin1String("large salary")) {
            addEmployee(january, QStringLiteral("922337203685477"), QStringLiteral("0"));
        } else {
            addEmployee(january, QStringLiteral("900000000000000"), QStringLiteral("0"));
            addExpenditure(january, QStringLiteral("900000000000000"));
        }
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));

        // A profit missing only because another figure failed brings no second box. In the
        // overflowing profit case the one box is the profit's own.
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message& box = m_recorder->messages.first();
        QCOMPARE(box.icon, MessageSeam::Icon::Information);
        QVERIFY2(box.text.contains(QLatin1String(":\r\n")), qPrintable(box.text));
        if (failure == QLatin1String("null price"))
            QVERIFY2(box.text.startsWith(QString::number(ErrorNumber::InvalidUseOfNull) + QLatin1Char(':')),
                     qPrintable(box.text));
        // One box says which figure is missing and which rows lack it.
        if (failure == QLatin1String("null salaries"))
            QVERIFY2(box.text.endsWith(QLatin1String(
                         "Salary is not available: salary is missing in 2 emp rows dated 01/15/2001 and 01/16/2001")),
                     qPrintable(box.text));

        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/01/2001 - 01/31/2001)"));
        QCOMPARE(amountTexts(drawn()), figures);
        QStringList legends;
        for (const QString& figure : figures)
            legends << (figure == QLatin1String("none") ? QStringLiteral("Not available") : QStringLiteral("Rs.") + figure);
        QCOMPARE(drawn().legends, legends);

        auto* series = qobject_cast<QStackedBarSeries*>(m_screen->Graph1->chart()->series().value(0));
        QVERIFY(series);
        // A missing figure has a height of 0.0 in its set, so no bar shows. A true sum of zero
        // would look the same, which is why every figure expected to be available in the data rows
        // is other than zero.
        for (int point = 0; point < PerformanceChart::PointCount; ++point) {
            const bool bar = figures[point] != QLatin1String("none");
            QCOMPARE(series->barSets()[point]->at(point) != 0.0, bar);
            QCOMPARE(series->barSets()[point]->label(), legends[point]);
        }
        // What Print puts on the page says the same.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Builds the legend for paper without printing anything; the PDF format means that no real
        // printer is needed.
        const ChartLegend onPaper = m_screen->Graph1->legendFor(printer);
        QStringList printed;
        for (const ChartLegend::Entry& entry : onPaper.entries())
            printed << entry.text;
        QCOMPARE(printed, legends);
    }

    // Events run while the figures are summed; an Update pressed then, and
    // dates typed then, change nothing of the Update under way.
    void updatePressedWhileSummingIsIgnored()
    {
        addLosingJanuary();
        bool pressedDuringSum = false;
        // The timer cannot fire before the click below, as nothing runs events until the sums do.
        // The flag read in it proves that the second press really fell inside the first Update.
        // Had that press been obeyed, the title or the recorded boxes would differ.
        QTimer::singleShot(0, m_screen, [this, &pressedDuringSum] {
            pressedDuringSum = m_screen->isUpdating();
            update(QStringLiteral("02/01/2001"), QStringLiteral("02/28/2001"));
        });
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(pressedDuringSum);
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(drawn().title, QStringLiteral("Kelmora Performance\n(01/01/2001 - 01/31/2001)"));
        QCOMPARE(amountTexts(drawn()), QStringList({"5000", "3000", "2500", "-500"}));
        // The busy state must end with the Update, or later presses would be ignored too.
        QVERIFY(!m_screen->isUpdating());
    }

    void backPressedWhileSummingClosesWhenDone()
    {
        addLosingJanuary();
        QTimer::singleShot(0, m_screen, [this] { click("lblBack"); });
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        // By the time update() returns the screen is hidden and the menu shown, but the object
        // still exists: its deletion is only posted. The test has not gone back to an event loop,
        // so it sends the deferred deletes itself and then finds the pointer null.
        QCOMPARE(m_menuShown, 1);
        QVERIFY(!m_screen->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }

    // Back stops the sum under way: a figure it stopped shows no error box,
    // though its rows hold a Null price, and no later figure is summed.
    void backPressedWhileSummingStopsWithoutABox()
    {
        addLosingJanuary();
        // This row would bring an error box if the income sum ran to its end, as the failed figure
        // test shows. An empty recorder therefore means that the sum was really stopped.
        TestDatabase::exec(QStringLiteral("insert into customer (cust_name, order_date, price) values ('N', ?, NULL)"),
                           {QDate(2001, 1, 15)});
        QTimer::singleShot(0, m_screen, [this] { click("lblBack"); });
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(m_menuShown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }

    // The window system's close (its close box, Alt+F4, the task bar)
    // reaches the screen while the sums let events run: the screen outlives
    // the sums and then closes as Back closes it, back to the menu.
    void closedByTheWindowSystemWhileSummingClosesWhenDone()
    {
        addLosingJanuary();
        bool summing = false;
        bool stillOpen = false;
        QTimer::singleShot(0, m_screen, [this, &summing, &stillOpen] {
            summing = m_screen->isUpdating();
            m_screen->windowHandle()->close();
            // Sent on purpose in the middle of the sums: if the close had already scheduled the
            // deletion, the screen would be destroyed here under its running Update. stillOpen
            // records that it exists, is visible and has not yet called the menu.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            stillOpen = m_screen && m_screen->isVisible() && m_menuShown == 0;
        });
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(summing);
        QVERIFY(stillOpen);
        QVERIFY(m_screen);
        QVERIFY(m_recorder->texts().isEmpty());
        QCOMPARE(m_menuShown, 1);
        QVERIFY(!m_screen->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }

    // The screen's native window destroyed, or the screen itself deleted,
    // in the middle of a long Update: the sums stop, no box comes, the menu
    // is shown again and the screen is gone; nothing runs on unseen.
    // On an X server (under xvfb-run with QT_QPA_PLATFORM=xcb) the window
    // is also destroyed by another program, as xdotool windowclose does.
    void endedWhileSummingShowsTheMenu_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("surface destroyed") << "surface";
        QTest::newRow("screen deleted") << "delete";
        QTest::newRow("window destroyed by another program") << "xdotool";
    }

    void endedWhileSummingShowsTheMenu()
    {
        QFETCH(QString, ending);
        if (ending == QLatin1String("xdotool") && QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Needs an X server.");
        addLosingJanuary();
        bool summing = false;
        // The state is read before the ending, since afterwards there may be no screen to ask. The
        // reference to summing stays valid because the timer fires inside update(), while this
        // function is still running.
        QTimer::singleShot(0, m_screen, [this, ending, &summing] {
            summing = m_screen->isUpdating();
            if (ending == QLatin1String("delete")) {
                // Deletes the screen while its own Update is still on the call stack, so the code
                // that resumes must not touch the screen again.
                delete m_screen.data();
            } else if (ending == QLatin1String("surface")) {
                // Only the native window goes here; the widget object is left and has to notice
                // the loss by itself.
                m_screen->windowHandle()->destroy();
            } else {
                QProcess::execute(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowclose"), QString::number(m_screen->winId())});
                // The X server tells of it like of any other change: the
                // Update goes on until its events come.
                while (m_screen && m_screen->isVisible() && m_screen->windowHandle()->isExposed())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        });
        update(QStringLiteral("01/01/2001"), QStringLiteral("01/31/2001"));
        QVERIFY(summing);
        // Lets whatever the ending has posted run before the menu count is read. Deferred deletes
        // are asked for separately below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_menuShown, 1);
        QVERIFY(m_recorder->texts().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }

    // With no Update under way there is nothing to wait for: the menu is shown and the screen
    // hidden before close() returns.
    void closedByTheWindowSystemShowsTheMenu()
    {
        m_screen->windowHandle()->close();
        QCOMPARE(m_menuShown, 1);
        QVERIFY(!m_screen->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }

    void printBeforeUpdatePrintsTheInitialChart()
    {
        const QString pdf = TestDatabase::directory() + QStringLiteral("/initial-chart.pdf");
        // A file left by an earlier run could otherwise pass for the one printed now.
        QFile::remove(pdf);
        printNextToPdf(pdf);
        click("lblPrint");
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("dlgPrintChart")});
        QVERIFY(m_recorder->texts().isEmpty());
        verifyInitialChart();
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray content = printed.readAll();
        QVERIFY(content.startsWith("%PDF-"));
        // The line end after /Page keeps the page tree's /Pages entry out of the count, so the sum
        // is the number of pages.
        QCOMPARE(content.count("/Type /Page\n") + content.count("/Type /Page\r"), 1);
        // A rough lower bound that tells a page with a chart on it from a nearly empty one.
        QVERIFY2(content.size() > 4000, "the page holds a drawing");
    }

    void printCancelledPrintsNothing()
    {
        click("lblPrint");  // the recorder rejects a dialog it is not told to drive
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("dlgPrintChart")});
        QVERIFY(m_recorder->texts().isEmpty());
    }

    // Starts on a spot away from the buttons, as the pointer may still rest on one. Going straight
    // from label to label also checks the leaving: the list must hold the new shape alone.
    void labelButtonsLightUnderTheMouse()
    {
        moveOver(m_screen, QPoint(6, 6));
        QVERIFY(litShapes().isEmpty());
        moveOver(child<ActiveLabel>("lblUpdate"));
        QCOMPARE(litShapes(), QStringList{"shpUpdate"});
        moveOver(child<ActiveLabel>("lblPrint"));
        QCOMPARE(litShapes(), QStringList{"shpPrint"});
        moveOver(child<ActiveLabel>("lblBack"));
        QCOMPARE(litShapes(), QStringList{"shpBack"});
        moveOver(m_screen, QPoint(6, 6));
        QVERIFY(litShapes().isEmpty());
    }

    // Checks only which number type the drag handler is set to work with; no drag is made.
    void draggedWithWholeNumberState()
    {
        const auto* handler = m_screen->findChild<WindowDragHandler*>();
        QVERIFY(handler);
        QCOMPARE(handler->dragger().precision(), WindowDragger::Precision::WholeNumber16);
    }

    // The plain case, with no sums running: one click shows the menu once and posts the deletion.
    void backShowsTheMenuAndCloses()
    {
        click("lblBack");
        QCOMPARE(m_menuShown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_screen);
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included here, after the class.
KELMORA_TEST_MAIN(PerformanceGraphTest)

#include "tst_performancegraph.moc"
