#include "windowdraghandler.h"

#include "twips.h"
#include "twipsrect.h"

#include <QMouseEvent>
#include <QWidget>

WindowDragHandler::WindowDragHandler(QWidget* window, WindowDragger::Precision precision)
    : QObject(window), m_window(window), m_dragger(precision)
{
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

bool WindowDragHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        // Measured against where the window was last put, not where the
        // window system last saw it: a move made a moment ago may not have
        // reached it yet.
        const QPointF position = move->globalPosition() - QPointF(m_window->pos());
        report(PixelsToTwips(position), move->buttons(), false);
    }
    return QObject::eventFilter(watched, event);
}

void WindowDragHandler::report(QPointF twips, Qt::MouseButtons buttons, bool causedByMove)
{
    const QPointF movement = m_dragger.mouseMove(twips, buttons);
    const QPoint before = m_window->pos();
    if (!movement.isNull()) {
        const int left = Twips::toPixels(qRound(Twips::fromPixels(before.x()) + movement.x()));
        const int top = Twips::toPixels(qRound(Twips::fromPixels(before.y()) + movement.y()));
        m_window->move(left, top);
    }
    const QPoint moved = m_window->pos() - before;
    emit backgroundMouseMoved(twips, buttons);

    // Only the operator's own moves lead to a further report: should the
    // report of a move move the window again (pixels rounding a step), that
    // move is left unreported rather than chased.
    if (!moved.isNull() && !causedByMove)
        report(twips - PixelsToTwips(QPointF(moved)), buttons, true);
}
