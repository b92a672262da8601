#pragma once

#include <QObject>

class LabelButton;
class QWidget;

// Alt with a label button's underlined letter clicks it, for the windows
// that want their label buttons worked from the keyboard (the screens added
// to the shop's program: the day book and its windows). A button that is
// hidden or disabled, or sits on a hidden page, takes no key. Windows that
// leave their label buttons out of it keep the rule that a label's access
// key clicks nothing.
class LabelButtonKeys : public QObject {
public:
    explicit LabelButtonKeys(QWidget* window);

    void add(LabelButton* button);

private:
    QWidget* m_window;
};
