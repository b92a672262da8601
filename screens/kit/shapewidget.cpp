/*
 * Paints a rectangle, rounded rectangle or oval from a stored fill, border colour and border
 * width. The colour and width setters only store their value and ask for an update; paintEvent
 * reads the state when Qt gets round to painting. A real change of fill is also announced by a
 * signal. The position is held by the widget in pixels and converted to and from twips on each
 * call.
 */
#include "shapewidget.h"

#include "theme.h"
#include "twips.h"

#include <QPainter>
#include <QPen>

ShapeWidget::ShapeWidget(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

ShapeWidget* ShapeWidget::addWindowFrame(QWidget* window, const char* name)
{
    auto* frame = new ShapeWidget(Kind::Rectangle, window);
    frame->setObjectName(QLatin1String(name));
    // The size is taken once, here, so the window must have its final size before the call.
    frame->setGeometry(window->rect());
    frame->setBorderColor(Theme::Outline);
    frame->setBorderWidth(Theme::FrameBorderWidth);
    return frame;
}

void ShapeWidget::setFillColor(const QColor& color)
{
    // Setting the colour it already has changes nothing on screen, so it
    // must not repaint either: the lighting rules set colours on every
    // mouse move.
    if (m_filled && m_fill == color)
        return;
    m_filled = true;
    m_fill = color;
    update();
    emit fillColorChanged(color);
}

void ShapeWidget::clearFill()
{
    if (!m_filled)
        return;
    m_filled = false;
    // Listeners receive this invalid colour as the sign that there is no fill.
    m_fill = QColor();
    update();
    emit fillColorChanged(m_fill);
}

void ShapeWidget::setBorderColor(const QColor& color)
{
    m_border = color;
    update();
}

QColor ShapeWidget::borderColor() const
{
    return m_border.isValid() ? m_border : palette().color(QPalette::WindowText);
}

void ShapeWidget::setBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    update();
}

int ShapeWidget::left() const
{
    return int(Twips::fromPixels(x()));
}

void ShapeWidget::setLeft(int twips)
{
    // Rounds to the nearest pixel, so left() may return another value than was set: 100 twips
    // become 7 pixels, which read back as 105.
    move(Twips::toPixels(twips), y());
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A rectangle's straight edges stay sharp without smoothing; curves need it.
    painter.setRenderHint(QPainter::Antialiasing, m_kind != Kind::Rectangle);
    if (m_borderWidth > 0) {
        QPen pen(borderColor(), m_borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(m_filled ? QBrush(m_fill) : QBrush(Qt::NoBrush));

    // The border lies inside the shape's bounds, as wide as it is.
    const qreal inset = m_borderWidth / 2.0;
    // A pen paints half its width to each side of the line. For a border of 3 on a widget of 100
    // by 40 the inset is 1.5, the line runs round 97 by 37, and the border covers the outermost 3
    // pixels.
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    switch (m_kind) {
    case Kind::Rectangle:
        painter.drawRect(bounds);
        break;
    case Kind::RoundedRectangle: {
        // A quarter of the shorter side, so the corners keep their look in wide and tall shapes
        // alike.
        const qreal radius = qMin(bounds.width(), bounds.height()) / 4.0;
        painter.drawRoundedRect(bounds, radius, radius);
        break;
    }
    case Kind::Oval:
        painter.drawEllipse(bounds);
        break;
    }
}
