// Key capture: the low-level hook procedures and the typing state machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "bridge/bridge.h"

namespace klv {

inline constexpr std::size_t keyBufLimit = 40;
inline constexpr std::int64_t doubleShiftWindow = 450'000'000;  // ns, not included

// Shift detection; guarded by stateMu.
extern bool shiftHeld;
extern bool otherKeyInShift;
extern std::vector<std::int64_t> shiftTimes;  // monotonic ns, oldest first
extern os::Handle lastWindow;

bool WordKey(std::uint16_t vk);
bool down(std::uint16_t vk);
void toggleAuto();
// True: withhold the event.
bool handleKey(std::uint16_t vk, bool pressed);
// The same for a key the user typed at atNanos (monotonic): a held key typed
// again is timed by when the user pressed it.
bool handleKeyAt(std::uint16_t vk, bool pressed, std::int64_t atNanos);
std::intptr_t keyboardProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept;
std::intptr_t mouseProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept;
// The word in progress, the Shift detection and the undo start empty: after a
// desktop switch or a gap in what the hooks saw, they describe keys that may
// never have reached the application they were meant for.
void forgetTyping();

}  // namespace klv
