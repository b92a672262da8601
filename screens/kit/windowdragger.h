#pragma once

#include <QPointF>
#include <Qt>

// How a borderless window follows the mouse when the operator drags its
// background with the left button. It is fed every mouse move the window
// itself receives, with the position in twips relative to the window, and
// answers how far the window's left and top edges move (in twips): as far
// as the mouse went, so that the spot the operator took hold of stays
// under the mouse, for steady and uneven drags alike.
//
// It is told each move of the window: the mouse then stands that much
// further back in the window's coordinates. The report of that position
// (the window system's echo of the program's own move) is therefore no
// step and moves nothing.
//
// The remembered position is kept either as single-precision numbers (the
// record screens) or as 16-bit whole numbers (the main menu, the graph
// screen), rounded half to even when stored; each step is measured from
// the stored values. It is 0, 0 when the window loads, so a first move with
// the button already down moves from there unless a press was reported.
class WindowDragger {
public:
    enum class Precision { Single, WholeNumber16 };

    explicit WindowDragger(Precision precision);

    Precision precision() const { return m_precision; }

    // One mouse move; returns the window's movement, (0, 0) when it stays.
    QPointF mouseMove(QPointF position, Qt::MouseButtons buttons);
    // A button went down on the background: a drag starts from here.
    void mousePress(QPointF position);
    // The window moved by this much (twips) under the mouse.
    void windowMoved(QPointF movement);

    QPointF lastPosition() const { return QPointF(m_lastX, m_lastY); }

private:
    float stored(float value) const;
    void remember(float x, float y);

    Precision m_precision;
    float m_lastX = 0;
    float m_lastY = 0;
};
