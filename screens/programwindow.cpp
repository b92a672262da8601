/*
 * Supplies the program's icon and sets a window's position and background; both placing functions
 * fall back to the primary screen and leave the window alone when there is none.
 */
#include "programwindow.h"

#include "theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// The resource lives in a static library: it is linked in only when named.
static void initialiseResource()
{
    // Kept outside the namespace, where the macro's own declaration would not link.
    Q_INIT_RESOURCE(programwindow);
}

QIcon ProgramWindow::icon()
{
    static const QIcon programIcon = [] {
        initialiseResource();
        return QIcon(QStringLiteral(":/icons/kelmora.png"));
    }();
    return programIcon;
}

void ProgramWindow::centre(QWidget* window, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect placed = window->frameGeometry();
    placed.moveCenter(screen->availableGeometry().center());
    window->move(placed.topLeft());
}

void ProgramWindow::placeOnScreen(QWidget* window, QPoint fromTopLeft, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    QRect placed = window->frameGeometry();
    placed.moveTopLeft(screen->geometry().topLeft() + fromTopLeft);
    // The outer max wins, so a window too wide keeps its left edge visible. With free x 0 to 1919,
    // an 800 wide window asked for at 1500 lands at 1120.
    placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() + 1 - placed.width())));
    placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() + 1 - placed.height())));
    window->move(placed.topLeft());
}

void ProgramWindow::fillBackground(QWidget* window)
{
    // Changes a copy, so the other palette colours stay.
    QPalette background = window->palette();
    background.setColor(QPalette::Window, Theme::WindowBackground);
    window->setPalette(background);
    window->setAutoFillBackground(true);
}
