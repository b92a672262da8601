#include "labelbuttongroup.h"

#include "labelbutton.h"
#include "theme.h"

LabelButtonGroup::LabelButtonGroup(QObject* parent) : QObject(parent) {}

void LabelButtonGroup::add(LabelButton* button)
{
    m_buttons << button;
    connect(button, &LabelButton::mouseMoved, this, [this, button] { light(button); });
}

void LabelButtonGroup::light(LabelButton* button)
{
    // Already lit: the mouse only moved within the label, and setting the
    // colours again would make the shapes flicker.
    if (button->isLit())
        return;
    button->shape()->setFillColor(Theme::LitShape);
    for (LabelButton* other : m_buttons) {
        if (other != button)
            other->shape()->setFillColor(Theme::RestingShape);
    }
}

void LabelButtonGroup::putOut()
{
    for (LabelButton* button : m_buttons) {
        if (button->isLit())
            button->shape()->setFillColor(Theme::RestingShape);
    }
}
