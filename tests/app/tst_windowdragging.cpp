/*
 * Opens each window that is dragged by its background, takes hold of a free spot, moves the mouse
 * along a path and checks that the window has shifted by the same distance. Paths are lists of
 * offsets from the spot taken hold of; Pointer turns them into QTest events, or into xdotool
 * commands when the platform is xcb. The last test starts this same program under xvfb-run, so the
 * same rows run again with real pointer events. A window must be shown before a Pointer is made
 * for it, and the pointer must be moved before it is pressed.
 */
#include "frmcustomer.h"
#include "frmmain.h"
#include "frmmgraph.h"
#include "messagerecorder.h"
#include "testdatabase.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {
using Steps = QList<QPoint>;

// The mouse as the operator moves it, in screen pixels. Offscreen, the
// reports are handed to the window system as the platform would hand them
// on; on an X server (the run under Xvfb) the X server itself moves the
// pointer and sends the reports.
class Pointer {
public:
    // windowHandle() is null until the widget has a native window, so this is constructed after
    // show().
    explicit Pointer(QWidget* window) : m_window(window->windowHandle()) {}

    static bool onXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    void moveTo(QPoint global)
    {
        // Stored first, because local() works out the position inside the window from it.
        m_at = global;
        if (onXServer())
            xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        else
            QTest::mouseMove(m_window, local());
    }

    // Every step sent at once: the window lags behind the reports.
    void burst(const Steps& globals)
    {
        if (!onXServer()) {
            for (const QPoint& global : globals)
                moveTo(global);
            return;
        }
        // All the moves go into one xdotool call. A process for each step would give the window
        // time to catch up between them. The list must not be empty, as last() is taken from it.
        QStringList arguments;
        for (const QPoint& global : globals)
            arguments << QStringLiteral("mousemove") << QString::number(global.x()) << QString::number(global.y());
        m_at = globals.last();
        xdotool(arguments);
    }

    void press()
    {
        if (onXServer())
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        else
            QTest::mousePress(m_window, Qt::LeftButton, {}, local());
    }

    void release()
    {
        if (onXServer())
            xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        else
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, local());
    }

private:
    // Worked out afresh for each event, because the window moves under the pointer: with its
    // client area at (100, 100), global (150, 150) is local (50, 50), and once the area has moved
    // to (101, 100) the same point is (49, 50).
    QPoint local() const { return m_window->mapFromGlobal(m_at); }

    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        // A program that cannot be started also makes waitForFinished return false. The run is
        // aborted, since without the pointer move later position checks would mean nothing.
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            qFatal("xdotool %s failed: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
    }

    // Not owned: the handle belongs to the widget, which must outlive this object.
    QWindow* m_window;
    QPoint m_at;
};

// A spot of the window's background: no control takes the mouse there.
QPoint backgroundSpot(QWidget* window)
{
    // Searches row by row in steps of 4 pixels, staying 12 away from the edges, and returns widget
    // coordinates. childAt sees visible children, so the window should be shown first.
    for (int y = 12; y < window->height() - 12; y += 4) {
        for (int x = 12; x < window->width() - 12; x += 4) {
            if (!window->childAt(x, y))
                return {x, y};
        }
    }
    qFatal("%s has no background to take hold of", qPrintable(window->objectName()));
}

// The offsets add up from the start: three steps of (2, 1) give (2, 1), (4, 2), (6, 3). Counting
// begins at 1 because offset zero is where the button goes down.
Steps equalSteps(int count, QPoint step)
{
    Steps steps;
    for (int i = 1; i <= count; ++i)
        steps << step * i;
    return steps;
}

Steps unevenSteps()
{
    // Single moves, summed below to offsets that end at (40, 22). They include a step back upwards
    // and one of no movement at all.
    const QPoint moves[] = {{3, 0}, {1, 2}, {7, 5}, {2, 0}, {0, 4}, {12, 9}, {1, 1}, {5, -2}, {0, 0}, {9, 3}};
    Steps steps;
    QPoint at;
    for (const QPoint& move : moves)
        steps << (at += move);
    return steps;
}

struct DraggingWindow {
    const char* name;
    // Returns a new widget without a parent, which the caller must own.
    std::function<QWidget*()> open;
};

// Every window the operator drags by its background, one row each.
const std::vector<DraggingWindow>& draggingWindows()
{
    static const std::vector<DraggingWindow> rows{
        {"frmMain", [] { return new frmMain; }},
        {"frmCustomer",
         []() -> QWidget* {
             auto* screen = new frmCustomer({});
             if (!screen->Load())
                 qFatal("the order screen did not load");
             return screen;
         }},
        {"frmMGraph", [] { return new frmMGraph({}); }},
    };
    return rows;
}
}  // namespace

// Lets QTest keep a list of points in a data column, for addColumn and QFETCH.
Q_DECLARE_METATYPE(Steps)

// Dragging a window by its background: the spot taken hold of stays under
// the mouse for steady and uneven drags, on every window that drags.
class WindowDraggingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    std::unique_ptr<QWidget> m_window;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The window goes first, so the recorder is still there while it is being destroyed. QTest
        // runs this after a failed row too.
        m_window.reset();
        m_recorder.reset();
    }

    void windowEndsWhereThePointerEnds_data()
    {
        // An index into draggingWindows(), from which the test opens the window.
        QTest::addColumn<int>("window");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<bool>("burst");
        for (std::size_t row = 0; row < draggingWindows().size(); ++row) {
            const char* name = draggingWindows()[row].name;
            const int window = int(row);
            QTest::addRow("%s, 40 steps of one pixel", name) << window << equalSteps(40, {1, 0}) << false;
            QTest::addRow("%s, 30 steps of two by one", name) << window << equalSteps(30, {2, 1}) << false;
            QTest::addRow("%s, uneven steps", name) << window << unevenSteps() << false;
            QTest::addRow("%s, 40 steps of one pixel at once", name) << window << equalSteps(40, {1, 1}) << true;
            QTest::addRow("%s, uneven steps at once", name) << window << unevenSteps() << true;
        }
    }

    void windowEndsWhereThePointerEnds()
    {
        QFETCH(int, window);
        QFETCH(Steps, steps);
        QFETCH(bool, burst);

        m_window.reset(draggingWindows()[std::size_t(window)].open());
        m_window->move(100, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The window system may place the window a little later, so the position is awaited. The
        // expected positions below all count from this point.
        QTRY_COMPARE(m_window->pos(), QPoint(100, 100));

        const QPoint start = m_window->mapToGlobal(backgroundSpot(m_window.get()));
        Pointer pointer(m_window.get());
        pointer.moveTo(start);
        pointer.press();
        if (burst) {
            Steps globals;
            for (const QPoint& step : steps)
                globals << start + step;
            pointer.burst(globals);
        } else {
            for (const QPoint& step : steps) {
                pointer.moveTo(start + step);
                // The window must catch up before the next step is sent: offset (6, 3) has to
                // bring it to (106, 103). A burst is checked just at its end, by the comparison
                // after the loop.
                QTRY_COMPARE(m_window->pos(), QPoint(100, 100) + step);
            }
        }
        QTRY_COMPARE(m_window->pos(), QPoint(100, 100) + steps.last());
        pointer.release();
        // A move after the release leaves the window where it is.
        pointer.moveTo(start + steps.last() + QPoint(20, 20));
        // A wrong move would arrive late, so it is given 50 ms to show itself. A retrying
        // comparison would pass at once and miss it.
        QTest::qWait(50);
        QCOMPARE(m_window->pos(), QPoint(100, 100) + steps.last());
    }

    // The same drags with real pointer events of an X server: the program
    // runs again on a virtual display and xdotool moves the pointer.
    void windowEndsWhereThePointerEndsOnAnXServer()
    {
        if (Pointer::onXServer())
            QSKIP("already on the X server");
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xvfb-run or xdotool is not installed");

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The -a option picks a free display number. Naming the one test function keeps the second
        // run from coming back to this one.
        run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
                            QCoreApplication::applicationFilePath(), QStringLiteral("windowEndsWhereThePointerEnds")});
        QVERIFY(run.waitForFinished(300000));
        const QByteArray output = run.readAll();
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            QFAIL(output.constData());
        // Exit code 0 alone is not enough: the totals line shows that the tests ran to their end,
        // and a skipped row would also leave the code at 0. The search is case-sensitive, so "0
        // skipped" in the totals does not match.
        QVERIFY2(output.contains("Totals: "), output.constData());
        QVERIFY2(!output.contains("SKIP"), output.constData());
    }
};

KELMORA_TEST_MAIN(WindowDraggingTest)
#include "tst_windowdragging.moc"
