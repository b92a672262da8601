#pragma once

#include "dataerror.h"
#include "settings.h"

#include <functional>

// Whether the settings' data source can be opened, tried on a thread of its
// own while the calling thread (a window's) goes on with its events: a
// server that does not answer keeps the window waiting only for the connect
// timeout, and the window repaints and takes keys meanwhile. A database that
// is a file here is not tried: it opens at once.
namespace ServerReach {
// whileWaiting runs on the calling thread every few milliseconds until the
// try has ended; the failure to open, with the server named, is the result.
Outcome tryConnecting(const ConnectionSettings& settings, const std::function<void()>& whileWaiting);
}  // namespace ServerReach
