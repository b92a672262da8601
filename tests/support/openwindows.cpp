/*
 * Gathers the parentless windows first, then deletes them through guarded pointers, as deleting
 * one may take others with it.
 */
#include "openwindows.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

void OpenWindows::deleteAll()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows << window;
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}
