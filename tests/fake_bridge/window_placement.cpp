// The fake desktop's window rectangles, monitors and the shell's notification state.
#include "fake_bridge/fake_system.h"

namespace klv::os {

using fake::sys;

// On failure the caller's bounds stay untouched. Handle 0 fails even if the map has an entry for
// it.
bool windowRect(Handle window, rect& bounds) {
    fake::noteSystemCall("windowRect");
    fake::System& s = sys();
    const auto it = s.windowRects.find(window);
    if (window == 0 || it == s.windowRects.end()) return false;
    bounds = it->second;
    return true;
}

// Does not fail: a window without a monitor of its own, known or not, gets the primary one. Each
// query is counted.
bool monitorRect(Handle window, rect& bounds) {
    fake::noteSystemCall("monitorRect");
    fake::System& s = sys();
    ++s.monitorQueries;
    const auto it = s.windowMonitors.find(window);
    bounds = it == s.windowMonitors.end() ? s.primaryMonitor : it->second;
    return true;
}

std::uint32_t userNotificationState() {
    fake::noteSystemCall("userNotificationState");
    return sys().notificationState;
}

}  // namespace klv::os
