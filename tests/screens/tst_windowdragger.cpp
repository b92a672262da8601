/*
 * Checks how a window is dragged by its background, on two levels. The data-driven test gives a
 * WindowDragger mouse positions in twips and adds up the movements it returns; the last three send
 * pixel events to a real window and look at where it ends up. The order of calls matters:
 * mouseMove returns a movement, the window is moved by it, and windowMoved is told, because
 * positions are relative to the window and shift when it moves.
 */
#include "activelabel.h"
#include "labelbutton.h"
#include "recordscreenbuttons.h"
#include "testdatabase.h"
#include "twipsrect.h"
#include "windowdraghandler.h"
#include "windowdragger.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {
// One mouse report, with its position on the screen; the test subtracts the window's position
// before passing it on.
struct Report {
    qreal x;
    qreal y;
    Qt::MouseButtons buttons;
};
using Reports = QList<Report>;

constexpr Qt::MouseButtons None = Qt::NoButton;
constexpr Qt::MouseButtons Left = Qt::LeftButton;
}  // namespace

// QTest data columns and QFETCH need these types known to the meta-type system. The macro has to
// stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Report)
Q_DECLARE_METATYPE(WindowDragger::Precision)

// The dragging rule on its own: each row is where the mouse goes on the
// screen (in twips) with the buttons held, and where the window's top left
// corner ends up, from 0, 0. The window is moved as the dragger says, the
// dragger is told, and every move of the window is echoed back as a report
// of the unmoved mouse, which must move nothing.
class WindowDraggerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    // Adds a row for each precision with the same expected end. Cases where the two precisions end
    // apart are written out singly below.
    static void addBothPrecisions(const char* name, const Reports& reports, QPointF position)
    {
        QTest::addRow("%s, single", name) << WindowDragger::Precision::Single << reports << position;
        QTest::addRow("%s, 16-bit", name) << WindowDragger::Precision::WholeNumber16 << reports << position;
    }

    // A steady drag: from 0, 0 in equal steps, the left button down.
    static Reports steadyDrag(int steps, QPointF step)
    {
        // The first report has no button down and just sets the starting point. steepness is set
        // by the step: 40 steps of 15, 0 end at 600, 0.
        Reports reports{{0, 0, None}};
        for (int i = 1; i <= steps; ++i)
            reports.append({i * step.x(), i * step.y(), Left});
        return reports;
    }

    // A window standing at a known place, with a label button on it.
    void showWindow()
    {
        m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        // The position 100, 100 is the base of the expected window positions in the tests below.
        m_window->setGeometry(100, 100, 300, 200);
        new LabelButton(m_window.get(), *RecordScreenButtons::design(u"lblAdd"), QPoint(1500, 1500));
        m_window->show();
        // The native window behind handle() exists only once the widget has been shown, so this
        // runs before any event is sent.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Events go to the QWindow and not to a widget, so that Qt itself picks the widget under the
    // mouse, as it does for real input.
    QWindow* handle() { return m_window->windowHandle(); }

private slots:
    void cleanup() { m_window.reset(); }

    void windowFollowsTheMouse_data()
    {
        QTest::addColumn<WindowDragger::Precision>("precision");
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<QPointF>("windowPosition");

        addBothPrecisions("left button alone moves", {{0, 0, None}, {150, 90, Left}}, {150, 90});
        addBothPrecisions("moves left and up as well", {{300, 300, None}, {150, 210, Left}}, {-150, -90});
        // Without an earlier report the last position is 0, 0, so the whole 300, 150 counts as
        // movement.
        addBothPrecisions("a button already down at the first move moves from 0, 0", {{300, 150, Left}},
                          {300, 150});
        addBothPrecisions("no button", {{0, 0, None}, {150, 90, None}, {300, 300, None}}, {0, 0});
        addBothPrecisions("right button", {{0, 0, None}, {150, 90, Qt::RightButton}}, {0, 0});
        addBothPrecisions("middle button", {{0, 0, None}, {150, 90, Qt::MiddleButton}}, {0, 0});
        addBothPrecisions("left with right", {{0, 0, None}, {150, 90, Qt::LeftButton | Qt::RightButton}},
                          {0, 0});
        addBothPrecisions("left with middle", {{0, 0, None}, {150, 90, Qt::LeftButton | Qt::MiddleButton}},
                          {0, 0});
        addBothPrecisions("two equal steps", {{0, 0, None}, {150, 90, Left}, {300, 180, Left}}, {300, 180});
        // The window stands at 150, 90 when the mouse returns to 0, 0, which is -150, -90 seen
        // from the window, and so it goes back by that much.
        addBothPrecisions("the same step backwards", {{0, 0, None}, {150, 90, Left}, {0, 0, Left}}, {0, 0});
        addBothPrecisions("40 steps of one pixel", steadyDrag(40, {15, 0}), {600, 0});
        addBothPrecisions("30 steps of two by one pixels", steadyDrag(30, {30, 15}), {900, 450});
        addBothPrecisions("uneven steps",
                          {{0, 0, None}, {15, 0, Left}, {60, 30, Left}, {45, 90, Left}, {45, 90, Left},
                           {300, -15, Left}},
                          {300, -15});
        addBothPrecisions("an axis that did not change stays", {{600, 600, None}, {600, 690, Left}}, {0, 90});
        // The report without a button moves nothing but sets a new starting point: 195, 120 on the
        // screen is 45, 30 in the window at 150, 90. The last report is 150, 210 in the window, a
        // movement of 105, 180, which ends at 255, 270.
        addBothPrecisions("released mid-drag", {{0, 0, None}, {150, 90, Left}, {195, 120, None}, {300, 300, Left}},
                          {255, 270});

        // Stored halves go to the even whole number (16-bit); the single
        // state keeps them. The drag goes from the stored position.
        QTest::newRow("10.5 is kept 10, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{10.5, 0, None}, {20, 0, Left}} << QPointF(10, 0);
        // The kept position decides the distance: 20 - 10.5 is 9.5 here, against 20 - 10 = 10 in
        // the row above.
        QTest::newRow("10.5 is kept, single")
            << WindowDragger::Precision::Single << Reports{{10.5, 0, None}, {20, 0, Left}} << QPointF(9.5, 0);
        QTest::newRow("11.5 is kept 12, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{0, 11.5, None}, {0, 24, Left}} << QPointF(0, 12);
        QTest::newRow("11.5 is kept, single")
            << WindowDragger::Precision::Single << Reports{{0, 11.5, None}, {0, 24, Left}} << QPointF(0, 12.5);
        // Rounding to even works on negative values too: -10.5 becomes -10, and 10 + 10 is 20
        // instead of 20.5.
        QTest::newRow("-10.5 is kept -10, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{-10.5, 0, None}, {10, 0, Left}} << QPointF(20, 0);
        QTest::newRow("-10.5 is kept, single")
            << WindowDragger::Precision::Single << Reports{{-10.5, 0, None}, {10, 0, Left}} << QPointF(20.5, 0);
    }

    void windowFollowsTheMouse()
    {
        QFETCH(WindowDragger::Precision, precision);
        QFETCH(Reports, reports);
        QFETCH(QPointF, windowPosition);

        WindowDragger dragger(precision);
        QPointF window;
        for (const Report& report : reports) {
            const QPointF mouse(report.x, report.y);
            // Turns the screen position into one relative to the window, the form in which a
            // window receives its mouse reports.
            const QPointF movement = dragger.mouseMove(mouse - window, report.buttons);
            if (movement.isNull())
                continue;
            window += movement;
            // The dragger must be told before the echo below. After a movement of 150, 90 the
            // unmoved mouse is at 0, 0 in the window; measured against an unadjusted position that
            // would count as a movement back.
            dragger.windowMoved(movement);
            QCOMPARE(dragger.mouseMove(mouse - window, report.buttons), QPointF());
        }
        QCOMPARE(window, windowPosition);
    }

    void aPressStartsTheDragWhereTheButtonWentDown()
    {
        WindowDragger dragger(WindowDragger::Precision::Single);
        // The press sets the point the drag is measured from. Measured from 0, 0 the move below
        // would give 315, 150 instead of 15, 0.
        dragger.mousePress(QPointF(300, 150));
        QCOMPARE(dragger.mouseMove(QPointF(315, 150), Qt::LeftButton), QPointF(15, 0));
    }

    void sixteenBitStateKeepsWholeNumbers()
    {
        WindowDragger dragger(WindowDragger::Precision::WholeNumber16);
        (void)dragger.mouseMove(QPointF(10.5, 2.5), Qt::NoButton);
        // Halves go to the even neighbour, not upwards: 10.5 gives 10 and 2.5 gives 2, while below
        // 13.5 gives 14 and -3.5 gives -4.
        QCOMPARE(dragger.lastPosition(), QPointF(10, 2));
        (void)dragger.mouseMove(QPointF(13.5, -3.5), Qt::NoButton);
        QCOMPARE(dragger.lastPosition(), QPointF(14, -4));
        // The window's movement is taken off the stored position: 14 - 0.5 is 13.5, which rounds
        // to the even 14 again.
        dragger.windowMoved(QPointF(0.5, 0));
        QCOMPARE(dragger.lastPosition(), QPointF(14, -4));  // 13.5
    }

    // Through a real window: the mouse reports arrive as the window system
    // sends them, in pixels relative to the window.
    void draggingTheBackgroundMovesTheWindow()
    {
        showWindow();
        auto* handler = new WindowDragHandler(m_window.get(), WindowDragger::Precision::Single);
        QSignalSpy background(handler, &WindowDragHandler::backgroundMouseMoved);

        QTest::mouseMove(handle(), QPoint(20, 20));
        QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(handle(), QPoint(30, 26));
        // The mouse went from 20, 20 to 30, 26, so the window moves by 10, 6 from 100, 100.
        QCOMPARE(m_window->pos(), QPoint(110, 106));
        // The spot taken hold of stays under the mouse.
        QCOMPARE(handler->dragger().lastPosition(), QPointF(300, 300));
        // The two mouse moves are counted; the press between them is not.
        QCOMPARE(background.count(), 2);

        // The mouse went on by 12, 4: in the moved window that is 32, 24.
        QTest::mouseMove(handle(), QPoint(32, 24));
        QCOMPARE(m_window->pos(), QPoint(122, 110));
        // Released where the mouse stands: 20, 20 in the window.
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(20, 20));
        // With no button down the move leaves the window where it is.
        QTest::mouseMove(handle(), QPoint(50, 50));
        QCOMPARE(m_window->pos(), QPoint(122, 110));
    }

    void dragBegunOnTheBackgroundGoesOnOverALabel()
    {
        showWindow();
        new WindowDragHandler(m_window.get(), WindowDragger::Precision::Single);
        auto* label = m_window->findChild<ActiveLabel*>(QStringLiteral("lblAdd"));
        QSignalSpy labelMoves(label, &ActiveLabel::mouseMoved);
        // The label's geometry is relative to the window, so its centre can be used directly as an
        // event position there.
        const QPoint overLabel = label->geometry().center();

        QTest::mouseMove(handle(), QPoint(5, 5));
        QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(handle(), overLabel);
        QCOMPARE(m_window->pos(), QPoint(100, 100) + overLabel - QPoint(5, 5));
        // Qt keeps sending the moves to the widget that was pressed until the release, so the
        // label hears nothing although the mouse is over it.
        QCOMPARE(labelMoves.count(), 0);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    void dragBegunOnALabelMovesNothing()
    {
        showWindow();
        auto* handler = new WindowDragHandler(m_window.get(), WindowDragger::Precision::Single);
        QSignalSpy background(handler, &WindowDragHandler::backgroundMouseMoved);
        auto* label = m_window->findChild<ActiveLabel*>(QStringLiteral("lblAdd"));
        QSignalSpy labelMoves(label, &ActiveLabel::mouseMoved);
        const QPoint start = label->geometry().center();

        QTest::mouseMove(handle(), start);
        QTest::mousePress(handle(), Qt::LeftButton, {}, start);
        // Drops what was reported before the drag, so that the count below covers just the two
        // moves that follow.
        labelMoves.clear();
        QTest::mouseMove(handle(), start + QPoint(7, 3));
        // This point lies on the background, yet the label still receives the move, because the
        // press was on it.
        QTest::mouseMove(handle(), QPoint(5, 5));
        QCOMPARE(m_window->pos(), QPoint(100, 100));
        QCOMPARE(background.count(), 0);
        QCOMPARE(labelMoves.count(), 2);
        // The signal's second argument holds the buttons; both moves must report the left one as
        // held.
        for (const QList<QVariant>& move : labelMoves)
            QCOMPARE(move.at(1).value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
        // Ends the press, so that no held button carries over into a later test.
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

KELMORA_TEST_MAIN(WindowDraggerTest)
#include "tst_windowdragger.moc"
