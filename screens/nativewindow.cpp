#include "nativewindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

// The one place that speaks to the X server itself: Qt's public API tells
// no window destroyed from outside, and its X11 interface hands out the
// connection for such a question.
bool NativeWindow::isGone(const QWindow* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window || !window->handle())
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_generic_error_t* error = nullptr;
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection, xcb_window_t(window->winId()));
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, &error);
    const bool gone = !reply && error && error->error_code == XCB_WINDOW;
    std::free(reply);
    std::free(error);
    return gone;
}
