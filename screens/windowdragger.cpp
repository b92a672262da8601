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
    // mouse dragged far off the window) is held at the range's end rather
    // than failing in the middle of a drag.
    const float whole = value - std::floor(value) == 0.5f
                            ? 2.0f * std::round(value / 2.0f)
                            : std::round(value);
    return qBound(float(std::numeric_limits<qint16>::min()), whole, float(std::numeric_limits<qint16>::max()));
}

QPointF WindowDragger::mouseMove(QPointF position, Qt::MouseButtons buttons)
{
    const float x = float(position.x());
    const float y = float(position.y());
    const float stepX = std::fabs(x - m_lastX);
    const float stepY = std::fabs(y - m_lastY);

    QPointF movement;
    const bool leftAlone = buttons == Qt::LeftButton;
    const bool stepChanged = std::fabs(stepX - m_lastStepX) > 0 || std::fabs(stepY - m_lastStepY) > 0;
    if (leftAlone && stepChanged)
        movement = QPointF(x - m_lastX, y - m_lastY);

    m_lastStepY = stored(stepY);
    m_lastStepX = stored(stepX);
    m_lastX = stored(x);
    m_lastY = stored(y);
    return movement;
}
