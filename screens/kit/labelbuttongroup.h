#pragma once

#include <QList>
#include <QObject>

class LabelButton;

// The label buttons of one window, of which at most one is lit: the mouse
// over a button's label lights its shape unless it is lit already, putting
// the others out; the mouse over the window's background puts out whichever
// is lit, in the order the buttons were added. The window calls putOut()
// after its dragging step.
class LabelButtonGroup : public QObject {
    Q_OBJECT

public:
    explicit LabelButtonGroup(QObject* parent = nullptr);

    void add(LabelButton* button);
    const QList<LabelButton*>& buttons() const { return m_buttons; }

    void light(LabelButton* button);
    void putOut();

private:
    QList<LabelButton*> m_buttons;
};
