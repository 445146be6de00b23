// Out of the way of full-screen programs. A game, a video or a presentation
// that has the whole screen is where a fix is least wanted and a late key
// costs most, and some games take any low-level keyboard hook for a cheat:
// while one is in front both hooks are removed, not merely told to pass keys,
// and they are installed again soon after it leaves the front or full screen.
// With no hook running the change is noticed by a timer.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/window_placement.h"
#include "pipeline/typing_state.h"

namespace klv {

// How often the window's timer calls checkFullScreen: the hooks are back at
// most this long (and the check) after a full-screen program has gone.
inline constexpr std::uint32_t fullScreenCheckMillis = 250;

// What tells a full-screen program, as read of the window in front.
struct ScreenFacts {
    os::rect window;   // GetWindowRect
    os::rect monitor;  // the whole area of its monitor
    std::uint32_t style = 0;
    std::u16string className;
    bool shell = false;                   // this program's own window, the taskbar or the notification area
    std::uint32_t notificationState = 0;  // SHQueryUserNotificationState; 0: no answer
};

// A window that covers its whole monitor with neither caption nor frame, or
// one in front while the shell reports a full-screen Direct3D program, a
// presentation or a busy user. The desktop, the shell and the program's own
// windows never are.
bool isFullScreen(const ScreenFacts& facts);

// Main thread, from the timer, without stateMu: brings the record of what is
// in front up to date when another window is there, then removes both hooks when a full-screen program is
// there (the setting on, no "keephooks" line for it) or installs them again
// when it has gone. A fix in flight completes first: the removal waits for
// the next check. True when the hooks went or came back.
bool checkFullScreen(Pipeline& p, std::int64_t nowNanos);

}  // namespace klv
