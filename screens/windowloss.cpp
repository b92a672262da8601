#include "windowloss.h"

#include "nativewindow.h"

#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

void WindowLoss::watch(QWidget* window)
{
    new WindowLoss(window);
}

WindowLoss::WindowLoss(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    attach();
}

// The window's native side exists once the window is first shown.
void WindowLoss::attach()
{
    QWindow* handle = m_window->windowHandle();
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

bool WindowLoss::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        return false;
    }
    if (watched != m_handle)
        return false;
    // The surface destroyed under a window that was not hidden (hiding it,
    // closing it or changing its flags hides it first): the window is no
    // longer shown, though nobody hid it. Unless it is shown again by then,
    // it is closed.
    if (event->type() == QEvent::PlatformSurface && !m_window->isHidden()
        && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        QMetaObject::invokeMethod(
            m_window,
            [window = m_window] {
                if (window->isVisible())
                    return;
                // A window without its surface closes without a close
                // request (QWindow::close): made again, unshown, it takes
                // the close request every other way of closing takes.
                if (QWindow* handle = window->windowHandle(); handle && !handle->handle())
                    handle->create();
                window->close();
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::Expose && m_window->isVisible() && !m_handle->isExposed()
               && !(m_handle->windowStates() & Qt::WindowMinimized) && NativeWindow::isGone(m_handle)) {
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    }
    return false;
}
