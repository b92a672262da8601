#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Closes a window that the window system took away without a close
// request (queued, once the event that told of it is done), so that the window goes the way of its own Back or Exit
// (the menu shown again, or the program ended) instead of the program going
// on with nothing on the screen. A close box, Alt+F4 and the task bar ask
// for a close; a native window destroyed from outside (xdotool windowclose,
// a window manager that kills it) only stops being shown, and Qt's own
// surface of the window may be destroyed under it.
class WindowLoss final : public QObject {
    Q_OBJECT

public:
    static void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowLoss(QWidget* window);
    void attach();

    QWidget* m_window;
    QPointer<QWindow> m_handle;
};
