/*
 * Turns a plain Enter on a focused button into a click, by an event filter that the button owns as
 * its child and that so goes when the button does.
 */
#include "commandbutton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {
class EnterPresses final : public QObject {
public:
    explicit EnterPresses(QPushButton* button) : QObject(button), m_button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter on the keypad carries KeypadModifier; without dropping that flag it would fail
            // the test for no modifiers below.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // A held key repeats its press; only the first one clicks.
            if (enter && modifiers == Qt::NoModifier && !key->isAutoRepeat()) {
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};
}  // namespace

void pressOnEnter(QPushButton* button)
{
    button->installEventFilter(new EnterPresses(button));
}
