/*
 * Ends the program by hiding its top-level windows and telling the event loops to exit, unless an
 * installed handler takes the request instead.
 */
#include "programexit.h"

#include <QApplication>
#include <QWidget>

namespace {
std::function<void()>& handler()
{
    static std::function<void()> instance;
    return instance;
}
}  // namespace

void ProgramExit::now()
{
    if (handler()) {
        handler()();
        return;
    }
    // Hidden windows (a hidden main menu) would otherwise keep running.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // This only tells the event loops to return; now() itself comes back, so its caller must still
    // return.
    QCoreApplication::exit(0);
}

void ProgramExit::whenLastWindowCloses(QGuiApplication& application)
{
    application.setQuitOnLastWindowClosed(true);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &ProgramExit::now);
}

void ProgramExit::setHandler(std::function<void()> newHandler)
{
    handler() = std::move(newHandler);
}
