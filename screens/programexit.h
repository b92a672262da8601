#pragma once

#include <functional>

// Ends the program at once: every event loop returns and no window stays.
// Tests install a handler that records the request instead.
class ProgramExit {
public:
    static void now();
    static void setHandler(std::function<void()> handler);
};
