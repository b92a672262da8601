/*
 * Watches the window's own mouse events, hands presses and moves to the dragger in twips, and
 * moves the window by what it answers. Each event still goes on to the window afterwards.
 */
#include "windowdraghandler.h"

#include "twips.h"
#include "twipsrect.h"

#include <QMouseEvent>
#include <QWidget>

WindowDragHandler::WindowDragHandler(QWidget* window, WindowDragger::Precision precision)
    : QObject(window), m_window(window), m_dragger(precision)
{
    // Without tracking, Qt reports moves only while a button is held, so backgroundMouseMoved()
    // would miss plain hovering.
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

QPointF WindowDragHandler::positionInWindow(const QPointF& global) const
{
    return pixelsToTwips(global - QPointF(m_window->pos()));
}

bool WindowDragHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragger.mousePress(positionInWindow(static_cast<QMouseEvent*>(event)->globalPosition()));
    } else if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        const QPointF twips = positionInWindow(move->globalPosition());
        const QPointF movement = m_dragger.mouseMove(twips, move->buttons());
        if (!movement.isNull()) {
            const QPoint before = m_window->pos();
            const int left = Twips::toPixels(qRound(Twips::fromPixels(before.x()) + movement.x()));
            const int top = Twips::toPixels(qRound(Twips::fromPixels(before.y()) + movement.y()));
            m_window->move(left, top);
            // Reports the move really made, not the one asked for: whole-pixel rounding can make
            // them differ, and the next step is measured from this position.
            m_dragger.windowMoved(pixelsToTwips(QPointF(m_window->pos() - before)));
        }
        emit backgroundMouseMoved(twips, move->buttons());
    }
    return QObject::eventFilter(watched, event);
}
