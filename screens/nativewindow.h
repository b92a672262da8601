#pragma once

class QWindow;

// What the window system itself says of a window, where Qt does not tell.
namespace NativeWindow {
// Whether the window's native window no longer exists: on X11, a window
// destroyed from outside the program. Qt only sees it stop being exposed,
// as a minimised one does, and keeps it for shown; the X server is asked.
// Elsewhere nothing is known, and the answer is no.
bool isGone(const QWindow* window);
}  // namespace NativeWindow
