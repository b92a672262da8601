#include "activelabel.h"

#include "twipsrect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ActiveLabel::ActiveLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setMouseTracking(true);
    setTextFormat(Qt::PlainText);
}

void ActiveLabel::setShowsAccessKey(bool shows)
{
    m_showsAccessKey = shows;
    update();
}

void ActiveLabel::setTextColor(const QColor& color)
{
    // Set on every mouse move over the window; the same colour again must
    // not repaint.
    if (textColor() == color)
        return;
    QPalette changed = palette();
    changed.setColor(QPalette::WindowText, color);
    setPalette(changed);
}

QColor ActiveLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void ActiveLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved(pixelsToTwips(event->position()), event->buttons());
}

void ActiveLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ActiveLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A press that slides off the label before its release is no click.
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ActiveLabel::paintEvent(QPaintEvent* event)
{
    if (!m_showsAccessKey) {
        QLabel::paintEvent(event);
        return;
    }
    // QLabel shows an access key only for a buddy it hands the focus to; a
    // label button has none and its key does nothing, so it draws the
    // underline itself.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    int flags = int(alignment()) | Qt::TextShowMnemonic;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}
