#pragma once

#include "windowdragger.h"

#include <QObject>
#include <QPointF>

class QWidget;

// Connects a borderless window to its WindowDragger: every mouse move the
// window itself receives (over its background, or anywhere while a button
// pressed on the background is held) goes to the dragger with the position
// in twips, the window moves as the dragger says, and then
// backgroundMouseMoved() tells the window to run its own background rules
// (putting out lit buttons and the like).
//
// When the window has moved under the mouse, the mouse stands that far
// back in the window's coordinates. The window system does not report that
// as a move, so the handler reports it to the dragger (and the window)
// itself, as the dragging rules expect.
class WindowDragHandler : public QObject {
    Q_OBJECT

public:
    WindowDragHandler(QWidget* window, WindowDragger::Precision precision);

    const WindowDragger& dragger() const { return m_dragger; }

signals:
    void backgroundMouseMoved(QPointF twips, Qt::MouseButtons buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(QPointF twips, Qt::MouseButtons buttons, bool causedByMove);

    QWidget* m_window;
    WindowDragger m_dragger;
};
