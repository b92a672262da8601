#pragma once

// Closes what a test left open: every window of its own, deleted at once. A
// window with a parent (a list's popup) goes with its parent, so it is never
// deleted on its own.
namespace OpenWindows {
void deleteAll();
}
