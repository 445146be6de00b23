// Where the window in front lies against its monitor, and what the shell says
// of the user's attention: what tells a full-screen program. Part of the
// link-time seam of bridge.h: src/bridge/win32 answers from Windows,
// tests/fake_bridge from its scripted desktop.
#pragma once

#include <cstdint>

#include "bridge/bridge.h"

namespace klv::os {

// RECT: screen coordinates, right and bottom just outside.
struct rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const rect&, const rect&) = default;
};

// Window styles that make a frame.
inline constexpr std::uint32_t wsBorder = 0x00800000, wsDlgFrame = 0x00400000, wsCaption = 0x00C00000,
                               wsThickFrame = 0x00040000;

// QUERY_USER_NOTIFICATION_STATE values that mean a full-screen program or a
// presentation has the screen.
inline constexpr std::uint32_t qunsBusy = 2, qunsRunningD3dFullScreen = 3, qunsPresentationMode = 4;

// GetWindowRect; false for no window.
bool windowRect(Handle window, rect& bounds);
// The whole area (rcMonitor, taskbar included) of the monitor the window is
// on, or nearest to: MonitorFromWindow and GetMonitorInfoW. False when it
// cannot be read.
bool monitorRect(Handle window, rect& bounds);
// SHQueryUserNotificationState; 0 when the shell does not answer.
std::uint32_t userNotificationState();

}  // namespace klv::os
