/*
 * Turns the access key in a label button's caption into a window-wide shortcut that emits the
 * button's own clicked().
 */
#include "labelbuttonkeys.h"

#include "activelabel.h"
#include "labelbutton.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

LabelButtonKeys::LabelButtonKeys(QWidget* window) : QObject(window), m_window(window) {}

void LabelButtonKeys::add(LabelButton* button)
{
    const QKeySequence key = QKeySequence::mnemonic(button->label()->text());
    if (key.isEmpty())
        return;
    auto* shortcut = new QShortcut(key, m_window);
    shortcut->setContext(Qt::WindowShortcut);
    // Visibility and enabling are tested at each key press, since both may change after add().
    connect(shortcut, &QShortcut::activated, button, [window = m_window, button = QPointer<LabelButton>(button)] {
        if (button && button->label()->isVisibleTo(window) && button->label()->isEnabled())
            emit button->clicked();
    });
}
