#include "windowdragger.h"

#include <cmath>
#include <limits>

#include <QtGlobal>

WindowDragger::WindowDragger(Precision precision) : m_precision(precision) {}

float WindowDragger::stored(float value) const
{
    if (m_precision == Precision::Single)
        return value;
    // Ties go to the even neighbour. A value beyond the 16-bit range (the
    // mouse far off the window) is held at the range's end rather than
    // failing in the middle of a drag.
    const float whole = value - std::floor(value) == 0.5f
                            ? 2.0f * std::round(value / 2.0f)
                            : std::round(value);
    return qBound(float(std::numeric_limits<qint16>::min()), whole, float(std::numeric_limits<qint16>::max()));
}

void WindowDragger::remember(float x, float y)
{
    m_lastX = stored(x);
    m_lastY = stored(y);
}

QPointF WindowDragger::mouseMove(QPointF position, Qt::MouseButtons buttons)
{
    const float x = float(position.x());
    const float y = float(position.y());
    QPointF movement;
    if (buttons == Qt::LeftButton)
        movement = QPointF(x - m_lastX, y - m_lastY);
    remember(x, y);
    return movement;
}

void WindowDragger::mousePress(QPointF position)
{
    remember(float(position.x()), float(position.y()));
}

void WindowDragger::windowMoved(QPointF movement)
{
    remember(m_lastX - float(movement.x()), m_lastY - float(movement.y()));
}
