#pragma once

#include <QIcon>
#include <QPoint>
#include <Qt>

class QScreen;
class QWidget;

// What every window of the program is to the desktop: an ordinary
// top-level window that the task bar and the window switcher list, with
// the program's icon (the coat hanger of app/kelmora.svg).
namespace ProgramWindow {
// The main menu, the record screens, the graph screen: no border, no title bar.
constexpr Qt::WindowFlags Borderless = Qt::Window | Qt::FramelessWindowHint;
// The log-on, the change of password, the About box, the searches: a title
// bar with a close box, no minimise or maximise button.
constexpr Qt::WindowFlags FixedDialog =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QIcon icon();

// Fills the window behind its controls with the theme's window colour.
void fillBackground(QWidget* window);

// Moves a window that is about to be shown to the middle of a screen's
// free area: the given one, or the primary screen.
void centre(QWidget* window, const QScreen* screen = nullptr);

// Moves a window that is about to be shown to a place given from the top
// left corner of a screen (the given one, or the primary screen), moved in
// as far as it must be for the whole window to lie in the screen's free area.
void placeOnScreen(QWidget* window, QPoint fromTopLeft, const QScreen* screen = nullptr);
}  // namespace ProgramWindow
