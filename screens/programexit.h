#pragma once

#include <functional>

class QGuiApplication;

// Ends the program at once: every event loop returns and no window stays.
// Tests install a handler that records the request instead.
class ProgramExit {
public:
    static void now();
    static void setHandler(std::function<void()> handler);

    // From now on, closing the last visible window (by its close box or
    // otherwise) ends the program as now() does: no way out leaves it
    // running without a window.
    static void whenLastWindowCloses(QGuiApplication& application);
};
