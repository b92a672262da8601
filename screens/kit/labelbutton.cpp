/*
 * Assembles a button from two sibling widgets on the window: a ShapeWidget for the look and an
 * ActiveLabel above it for the mouse. The label's signals are passed on as the button's own, and
 * the lit state is not stored but read back from the shape's fill.
 */
#include "labelbutton.h"

#include "activelabel.h"
#include "fonts.h"
#include "theme.h"
#include "twipsrect.h"

LabelButton::LabelButton(QWidget* window, const LabelButtonDesign& design, QPoint topLeftTwips)
    : QObject(window),
      m_shape(new ShapeWidget(design.kind, window)),
      m_label(new ActiveLabel(QString::fromUtf8(design.caption), window))
{
    m_shape->setObjectName(QString::fromLatin1(design.shapeName));
    m_shape->setGeometry(twipsRect(topLeftTwips.x(), topLeftTwips.y(), design.width, design.height));
    m_shape->setFillColor(Theme::RestingShape);
    m_shape->setBorderWidth(Theme::ShapeBorderWidth);
    if (design.border.isValid())
        m_shape->setBorderColor(design.border);

    m_label->setObjectName(QString::fromLatin1(design.labelName));
    m_label->setShowsAccessKey(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(Fonts::sansSerif(CaptionPointSize, true));
    // Inside the border, so that the label is centred on the shape and the
    // border itself is background.
    const int border = Theme::ShapeBorderWidth;
    // With a border of 3 pixels, a shape of 100 by 30 gets a label of 94 by 24, starting 3 pixels
    // in from its left and top.
    m_label->setGeometry(m_shape->geometry().adjusted(border, border, -border, -border));
    m_label->raise();

    connect(m_label, &ActiveLabel::clicked, this, &LabelButton::clicked);
    connect(m_label, &ActiveLabel::mouseMoved, this, &LabelButton::mouseMoved);
}

bool LabelButton::isLit() const
{
    // A fill other than the resting one counts as lit, so whoever puts the button out must set
    // exactly that colour.
    return m_shape->fillColor() != Theme::RestingShape;
}
