#pragma once

#include <QPointF>
#include <Qt>

// How a borderless window follows the mouse when the operator drags its
// background with the left button. It is fed every mouse move the window
// itself receives, with the position in twips relative to the window, and
// answers how far the window's left and top edges move (in twips).
//
// The window moves only while the left button alone is down, and only on a
// move whose step (the distance from the last position, per axis) differs
// in size from the previous step on at least one axis. The second rule
// lets the window ignore the move report its own moving causes: moving the
// window under a still mouse shifts the mouse by the same distance back.
//
// The four remembered numbers (last position, last step sizes) are kept
// either as single-precision numbers (the record screens) or as 16-bit
// whole numbers (the main menu, the graph screen), rounded half to even
// when stored; each step is measured from the stored values.
class WindowDragger {
public:
    enum class Precision { Single, WholeNumber16 };

    explicit WindowDragger(Precision precision);

    Precision precision() const { return m_precision; }

    // One mouse move; returns the window's movement, (0, 0) when it stays.
    QPointF mouseMove(QPointF position, Qt::MouseButtons buttons);

    QPointF lastPosition() const { return QPointF(m_lastX, m_lastY); }
    QPointF lastStep() const { return QPointF(m_lastStepX, m_lastStepY); }

private:
    float stored(float value) const;

    Precision m_precision;
    float m_lastX = 0;
    float m_lastY = 0;
    float m_lastStepX = 0;
    float m_lastStepY = 0;
};
