/*
 * Reads screen rectangles and the shell's notification state from Windows. Both rectangle calls
 * fill bounds on success and leave it untouched on failure, so the bool must be checked first.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "bridge/window_placement.h"

namespace klv::os {

namespace {

rect fromRect(const RECT& r) {
    return {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top), static_cast<std::int32_t>(r.right),
            static_cast<std::int32_t>(r.bottom)};
}

}  // namespace

bool windowRect(Handle window, rect& bounds) {
    RECT r{};
    if (window == 0 || !GetWindowRect(reinterpret_cast<HWND>(window), &r)) return false;
    bounds = fromRect(r);
    return true;
}

bool monitorRect(Handle window, rect& bounds) {
    // Falls back to the nearest monitor, so a window lying off screen still gets an answer.
    HMONITOR monitor = MonitorFromWindow(reinterpret_cast<HWND>(window), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set beforehand.
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return false;
    bounds = fromRect(info.rcMonitor);
    return true;
}

std::uint32_t userNotificationState() {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state))) return 0;
    return static_cast<std::uint32_t>(state);
}

}  // namespace klv::os
