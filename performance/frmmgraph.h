#pragma once

#include <QWidget>

#include <functional>

class LabelButton;
class LabelButtonGroup;
class WindowDragHandler;

// The performance graph screen, reached from the main menu, which hides
// while it is shown. So far it holds only its Back, which shows the menu
// again and closes the screen. It deletes itself when closed.
class frmMGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 8700;
    static constexpr int FormHeight = 6810;

    explicit frmMGraph(std::function<void()> showMenu, QWidget* parent = nullptr);

private:
    void lblBack_Click();
    void Form_MouseMove();

    std::function<void()> m_showMenu;
    LabelButton* m_back;
    LabelButtonGroup* m_buttons;
    WindowDragHandler* m_dragHandler;
};
