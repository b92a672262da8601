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
struct Report {
    qreal x;
    qreal y;
    Qt::MouseButtons buttons;
};
using Reports = QList<Report>;

constexpr Qt::MouseButtons None = Qt::NoButton;
constexpr Qt::MouseButtons Left = Qt::LeftButton;
}  // namespace

Q_DECLARE_METATYPE(Report)
Q_DECLARE_METATYPE(WindowDragger::Precision)

// The dragging rule on its own: each row is the mouse reports a window gets
// (in twips) and where its top left corner ends up, from 0, 0.
class WindowDraggerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    static void addBothPrecisions(const char* name, const Reports& reports, QPointF position)
    {
        QTest::addRow("%s, single", name) << WindowDragger::Precision::Single << reports << position;
        QTest::addRow("%s, 16-bit", name) << WindowDragger::Precision::WholeNumber16 << reports << position;
    }

    // A window standing at a known place, with a label button on it.
    void showWindow()
    {
        m_window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        m_window->setGeometry(100, 100, 300, 200);
        new LabelButton(m_window.get(), *RecordScreenButtons::design(u"lblAdd"), QPoint(1500, 1500));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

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
        addBothPrecisions("a button already down at the first move moves from 0, 0", {{300, 150, Left}},
                          {300, 150});
        addBothPrecisions("no button", {{0, 0, None}, {150, 90, None}, {300, 300, None}}, {0, 0});
        addBothPrecisions("right button", {{0, 0, None}, {150, 90, Qt::RightButton}}, {0, 0});
        addBothPrecisions("middle button", {{0, 0, None}, {150, 90, Qt::MiddleButton}}, {0, 0});
        addBothPrecisions("left with right", {{0, 0, None}, {150, 90, Qt::LeftButton | Qt::RightButton}},
                          {0, 0});
        addBothPrecisions("left with middle", {{0, 0, None}, {150, 90, Qt::LeftButton | Qt::MiddleButton}},
                          {0, 0});
        addBothPrecisions("a step the size of the last on both axes",
                          {{0, 0, None}, {150, 90, Left}, {300, 180, Left}}, {150, 90});
        addBothPrecisions("a step the size of the last on one axis only",
                          {{0, 0, None}, {150, 90, Left}, {300, 195, Left}}, {300, 195});
        addBothPrecisions("the same step backwards is the same size",
                          {{0, 0, None}, {150, 90, Left}, {0, 0, Left}}, {150, 90});
        // The window moved right under a still mouse, which now stands as
        // far back; the drag goes on with the next step of another size.
        addBothPrecisions("the report of the window's own move, then the drag goes on",
                          {{600, 600, None}, {750, 690, Left}, {600, 600, Left}, {630, 615, Left}}, {180, 105});
        addBothPrecisions("an axis that did not change stays", {{600, 600, None}, {600, 690, Left}}, {0, 90});
        addBothPrecisions("released mid-drag", {{0, 0, None}, {150, 90, Left}, {195, 120, None}, {300, 300, Left}},
                          {255, 270});

        // Stored halves go to the even whole number (16-bit); the single
        // state keeps them. The stored step counts, too.
        QTest::newRow("10.5 is kept 10, step 10 again, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{10.5, 0, None}, {20, 0, Left}} << QPointF(0, 0);
        QTest::newRow("10.5 is kept, step 9.5, single")
            << WindowDragger::Precision::Single << Reports{{10.5, 0, None}, {20, 0, Left}} << QPointF(9.5, 0);
        QTest::newRow("11.5 is kept 12, step 12 again, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{0, 11.5, None}, {0, 24, Left}} << QPointF(0, 0);
        QTest::newRow("11.5 is kept, step 12.5, single")
            << WindowDragger::Precision::Single << Reports{{0, 11.5, None}, {0, 24, Left}} << QPointF(0, 12.5);
        QTest::newRow("-10.5 is kept -10, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{-10.5, 0, None}, {10, 0, Left}} << QPointF(20, 0);
        QTest::newRow("-10.5 is kept, single")
            << WindowDragger::Precision::Single << Reports{{-10.5, 0, None}, {10, 0, Left}} << QPointF(20.5, 0);
        QTest::newRow("moves from the stored position, 16-bit")
            << WindowDragger::Precision::WholeNumber16 << Reports{{10.5, 0, None}, {31, 0, Left}} << QPointF(21, 0);
        QTest::newRow("moves from the stored position, single")
            << WindowDragger::Precision::Single << Reports{{10.5, 0, None}, {31, 0, Left}} << QPointF(20.5, 0);
    }

    void windowFollowsTheMouse()
    {
        QFETCH(WindowDragger::Precision, precision);
        QFETCH(Reports, reports);
        QFETCH(QPointF, windowPosition);

        WindowDragger dragger(precision);
        QPointF position;
        for (const Report& report : reports)
            position += dragger.mouseMove(QPointF(report.x, report.y), report.buttons);
        QCOMPARE(position, windowPosition);
    }

    void sixteenBitStateKeepsWholeNumbers()
    {
        WindowDragger dragger(WindowDragger::Precision::WholeNumber16);
        (void)dragger.mouseMove(QPointF(10.5, 2.5), Qt::NoButton);
        QCOMPARE(dragger.lastPosition(), QPointF(10, 2));
        QCOMPARE(dragger.lastStep(), QPointF(10, 2));
        (void)dragger.mouseMove(QPointF(13.5, -3.5), Qt::NoButton);
        QCOMPARE(dragger.lastPosition(), QPointF(14, -4));
        QCOMPARE(dragger.lastStep(), QPointF(4, 6));  // 3.5 and 5.5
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
        QCOMPARE(m_window->pos(), QPoint(110, 106));
        // The window's own move was reported back as the mouse 10, 6 back.
        QCOMPARE(handler->dragger().lastPosition(), QPointF(300, 300));
        QCOMPARE(background.count(), 3);

        // The mouse went on by 12, 4: in the moved window that is 32, 24.
        QTest::mouseMove(handle(), QPoint(32, 24));
        QCOMPARE(m_window->pos(), QPoint(122, 110));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(32, 24));
        QTest::mouseMove(handle(), QPoint(50, 50));
        QCOMPARE(m_window->pos(), QPoint(122, 110));
    }

    void dragBegunOnTheBackgroundGoesOnOverALabel()
    {
        showWindow();
        new WindowDragHandler(m_window.get(), WindowDragger::Precision::Single);
        auto* label = m_window->findChild<ActiveLabel*>(QStringLiteral("lblAdd"));
        QSignalSpy labelMoves(label, &ActiveLabel::mouseMoved);
        const QPoint overLabel = label->geometry().center();

        QTest::mouseMove(handle(), QPoint(5, 5));
        QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(handle(), overLabel);
        QCOMPARE(m_window->pos(), QPoint(100, 100) + overLabel - QPoint(5, 5));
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
        labelMoves.clear();
        QTest::mouseMove(handle(), start + QPoint(7, 3));
        QTest::mouseMove(handle(), QPoint(5, 5));
        QCOMPARE(m_window->pos(), QPoint(100, 100));
        QCOMPARE(background.count(), 0);
        QCOMPARE(labelMoves.count(), 2);
        for (const QList<QVariant>& move : labelMoves)
            QCOMPARE(move.at(1).value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

KELMORA_TEST_MAIN(WindowDraggerTest)
#include "tst_windowdragger.moc"
