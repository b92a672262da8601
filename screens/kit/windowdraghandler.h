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
// Positions are taken from the pointer's place on the screen less the
// window's place as last put, not from the window system's idea of where
// the window was when it sent the report: a move made a moment ago may not
// have reached it yet, and the report caused by the window's own move must
// read as the pointer standing still.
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
    QPointF positionInWindow(const QPointF& global) const;

    QWidget* m_window;
    WindowDragger m_dragger;
};
