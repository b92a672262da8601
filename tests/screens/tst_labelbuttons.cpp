/*
 * Builds a window with the label buttons before each test, plays mouse moves and clicks on it, and
 * reads the outcome back from the shapes' fill colours. Moves are sent to the window, so they take
 * the route of real ones: over a label they light its shape through the group, and over the
 * background the drag handler's signal has the group put the light out. Labels and shapes are
 * found by object name, so the names in the designs and in the tests must agree. The window has to
 * be shown and exposed before the first move.
 */
#include "activelabel.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "recordscreenbuttons.h"
#include "shapewidget.h"
#include "testdatabase.h"
#include "theme.h"
#include "windowdraghandler.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// Lets the enum be a column of test data, which QTest stores through Qt's metatype system.
Q_DECLARE_METATYPE(ShapeWidget::Kind)

// The ten label buttons of a record screen, set out in the screen's rows
// and lit by one group, on a borderless window that is dragged by its
// background, the way every record screen uses them.
class LabelButtonsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    LabelButtonGroup* m_group = nullptr;

    ActiveLabel* label(const char* name) { return m_window->findChild<ActiveLabel*>(QLatin1String(name)); }
    ShapeWidget* shape(const char* name) { return m_window->findChild<ShapeWidget*>(QLatin1String(name)); }

    QStringList litShapes() const
    {
        QStringList lit;
        // Whatever is not at rest counts as lit, whichever colour it has. Comparing the list with
        // a single name therefore checks two things at once: that shape is lit and no other is.
        for (const ShapeWidget* candidate : m_window->findChildren<ShapeWidget*>()) {
            if (candidate->fillColor() != Theme::RestingShape)
                lit << candidate->objectName();
        }
        return lit;
    }

    // A mouse move as the window system reports it: to the window, which
    // hands it to whatever lies under the mouse.
    static void moveOver(QWidget* widget, QPoint at = QPoint())
    {
        QWidget* window = widget->window();
        // A null point stands for the widget's centre, so its corner (0, 0) cannot be asked for.
        // The native window exists only once the window is shown, hence the order in init().
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at.isNull() ? widget->rect().center() : at));
    }
    // At 15 twips to the pixel the upper row starts at (8, 20), so (4, 4) is clear of the buttons.
    void moveOverBackground() { moveOver(m_window.get(), QPoint(4, 4)); }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_window->setGeometry(50, 50, 560, 160);
        m_group = new LabelButtonGroup(m_window.get());
        // Back, four, Exit in the upper row; four in the lower one.
        int upper = 0;
        int lower = 0;
        for (const LabelButtonDesign& design : RecordScreenButtons::designs()) {
            const QString name = QLatin1String(design.labelName);
            const bool upperRow = name == u"lblBack" || name == u"lblAdd" || name == u"lblUpdate"
                                  || name == u"lblDelete" || name == u"lblReport" || name == u"lblExit";
            // Positions are in twips, and each row counts its own buttons. The lower row starts
            // one step in: 120 + 1260 = 1380, so its first button stands under the second of the
            // upper row.
            const QPoint topLeft = upperRow ? QPoint(120 + 1260 * upper++, 300) : QPoint(1380 + 1260 * lower++, 900);
            m_group->add(new LabelButton(m_window.get(), design, topLeft));
        }
        auto* dragging = new WindowDragHandler(m_window.get(), WindowDragger::Precision::Single);
        connect(dragging, &WindowDragHandler::backgroundMouseMoved, m_group, &LabelButtonGroup::putOut);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Parks the mouse off the buttons, so a test does not begin with a shape lit by where the
        // pointer happened to be.
        moveOverBackground();
    }

    void cleanup() { m_window.reset(); }

    void buttonsAreAsDesigned_data()
    {
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shapeName");
        QTest::addColumn<ShapeWidget::Kind>("kind");
        QTest::addColumn<QSize>("size");
        const auto oval = ShapeWidget::Kind::Oval;
        const auto rounded = ShapeWidget::Kind::RoundedRectangle;
        const QSize side(64, 25);    // 960 by 375 twips
        const QSize action(72, 25);  // 1080 by 375 twips
        QTest::newRow("Back") << "lblBack" << "&Back" << "shpBack" << rounded << side;
        QTest::newRow("Add") << "lblAdd" << "&Add" << "shpAdd" << oval << action;
        QTest::newRow("First") << "lblFirst" << "Fir&st" << "shpFirst" << oval << action;
        QTest::newRow("Update") << "lblUpdate" << "&Update" << "shpUpdate" << oval << action;
        QTest::newRow("Previous") << "lblPrevious" << "&Previous" << "shpPrevious" << oval << action;
        QTest::newRow("Delete") << "lblDelete" << "&Delete" << "shpDelete" << oval << action;
        QTest::newRow("Next") << "lblNext" << "Ne&xt" << "shpNext" << oval << action;
        QTest::newRow("Report") << "lblReport" << "Rep&ort" << "shpReport" << oval << action;
        QTest::newRow("Last") << "lblLast" << "Las&t" << "shpLast" << oval << action;
        QTest::newRow("Exit") << "lblExit" << "&Exit" << "shpExit" << rounded << side;
    }

    void buttonsAreAsDesigned()
    {
        QFETCH(QString, labelName);
        QFETCH(QString, caption);
        QFETCH(QString, shapeName);
        QFETCH(ShapeWidget::Kind, kind);
        QFETCH(QSize, size);

        auto* button = m_window->findChild<ActiveLabel*>(labelName);
        auto* buttonShape = m_window->findChild<ShapeWidget*>(shapeName);
        QVERIFY(button);
        QVERIFY(buttonShape);
        QCOMPARE(button->text(), caption);
        QVERIFY(button->showsAccessKey());
        QVERIFY(button->font().bold());
        QCOMPARE(button->font().pointSizeF(), 8.25);
        QCOMPARE(buttonShape->kind(), kind);
        QCOMPARE(buttonShape->size(), size);
        QCOMPARE(buttonShape->fillColor(), Theme::RestingShape);
        QCOMPARE(buttonShape->borderWidth(), 3);
        // First's border is a fixed black; the others follow the window's text colour, so they are
        // compared with the palette and not with a constant.
        const QColor border = shapeName == u"shpFirst" ? Theme::Black : m_window->palette().color(QPalette::WindowText);
        QCOMPARE(buttonShape->borderColor(), border);
        // Centred on its shape and in front of it.
        QCOMPARE(button->geometry().center(), buttonShape->geometry().center());
        QCOMPARE(m_window->childAt(buttonShape->geometry().center()), button);
    }

    void mouseOverALabelLightsItsShapeAlone()
    {
        moveOver(label("lblUpdate"));
        QCOMPARE(litShapes(), QStringList{QStringLiteral("shpUpdate")});
        QCOMPARE(shape("shpUpdate")->fillColor(), Theme::LitShape);
    }

    void movingWithinALitLabelChangesNothing()
    {
        moveOver(label("lblNext"));
        // Set up after the first move, so lighting the shape is not counted. A shape put out and
        // lit again at once would look right in litShapes(), but its spy would have counted the
        // changes. The spies are held by pointer because a QSignalSpy cannot be copied into a
        // list.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (ShapeWidget* each : m_window->findChildren<ShapeWidget*>())
            spies << std::make_shared<QSignalSpy>(each, &ShapeWidget::fillColorChanged);
        moveOver(label("lblNext"), QPoint(5, 5));
        moveOver(label("lblNext"), QPoint(20, 10));
        QCOMPARE(litShapes(), QStringList{QStringLiteral("shpNext")});
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
    }

    void movingToAnotherLabelSwapsTheLight()
    {
        // The mouse does not touch the background between the two moves, so the group has to put
        // out the old shape as it lights the new one.
        moveOver(label("lblFirst"));
        moveOver(label("lblLast"));
        QCOMPARE(litShapes(), QStringList{QStringLiteral("shpLast")});
        moveOver(label("lblBack"));
        QCOMPARE(litShapes(), QStringList{QStringLiteral("shpBack")});
    }

    void backgroundPutsTheLightOut_data()
    {
        QTest::addColumn<bool>("overTheBorder");
        QTest::newRow("open background") << false;
        // The shape itself takes no mouse: its border, outside the label,
        // is background.
        QTest::newRow("the lit shape's own border") << true;
    }

    void backgroundPutsTheLightOut()
    {
        QFETCH(bool, overTheBorder);
        moveOver(label("lblDelete"));
        QCOMPARE(litShapes().size(), 1);
        if (overTheBorder) {
            // One pixel down from the top edge is inside the border, which is three pixels wide.
            const QRect border = shape("shpDelete")->geometry();
            moveOver(m_window.get(), QPoint(border.center().x(), border.top() + 1));
        } else {
            moveOverBackground();
        }
        QVERIFY(litShapes().isEmpty());
    }

    void clickWorksLitOrNot()
    {
        LabelButton* add = nullptr;
        for (LabelButton* button : m_group->buttons()) {
            if (button->label()->objectName() == u"lblAdd")
                add = button;
        }
        QVERIFY(add);
        // The clicks go straight to the label. Two left ones count, one while lit and one while
        // not, and the right one does not: 2 of 3.
        QSignalSpy clicks(add, &LabelButton::clicked);
        moveOver(add->label());
        QTest::mouseClick(add->label(), Qt::LeftButton);
        QVERIFY(add->isLit());
        moveOverBackground();
        QVERIFY(!add->isLit());
        QTest::mouseClick(add->label(), Qt::LeftButton);
        QTest::mouseClick(add->label(), Qt::RightButton);
        QCOMPARE(clicks.count(), 2);
    }
};

KELMORA_TEST_MAIN(LabelButtonsTest)
#include "tst_labelbuttons.moc"
