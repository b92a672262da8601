/*
 * Gives windows the shared icon, a themed background and a centred place.
 */
#include "programwindow.h"

#include "theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The resource lives in a static library: it is linked in only when named.
static void initialiseResource()
{
    // The macro must not be used inside a namespace, hence this global function.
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
    // move() places the corner of the frame, so the centring is worked out on the frame too, not
    // on the inner area.
    QRect placed = window->frameGeometry();
    placed.moveCenter(screen->availableGeometry().center());
    window->move(placed.topLeft());
}

void ProgramWindow::fillBackground(QWidget* window)
{
    QPalette background = window->palette();
    background.setColor(QPalette::Window, Theme::WindowBackground);
    window->setPalette(background);
    window->setAutoFillBackground(true);
}
