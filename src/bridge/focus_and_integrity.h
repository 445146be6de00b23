// What the program needs to know about the window it would type into before
// it touches it: whether the focus is a password field and whether the window
// belongs to a process above this one. Part of the link-time seam of
// bridge.h: src/bridge/win32 answers from Windows, tests/fake_bridge from a
// scripted desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bridge.h"

namespace klv::os {

using ProcessId = std::uint32_t;

inline constexpr std::uint32_t esPassword = 0x0020;
// Mandatory integrity levels: the last sub-authority of a token's label.
inline constexpr std::uint32_t integrityLow = 0x1000, integrityMedium = 0x2000, integrityHigh = 0x3000,
                               integritySystem = 0x4000;

// GetWindowLongPtrW(GWL_STYLE), the low 32 bits; 0 for no window.
std::uint32_t windowStyle(Handle window);
// GetClassNameW; empty on failure.
std::u16string windowClassName(Handle window);
// GetWindowThreadProcessId, the process; 0 for no window.
ProcessId windowProcess(Handle window);
ProcessId currentProcessId();
// The integrity level of a process's token; false when the process or its
// token cannot be read.
bool processIntegrity(ProcessId process, std::uint32_t& level);

// The full path of a process's executable (UTF-8), by OpenProcess with
// PROCESS_QUERY_LIMITED_INFORMATION and QueryFullProcessImageNameW; empty
// when it cannot be read.
std::string processImagePath(ProcessId process);
// The window's direct child windows, in Z order.
std::vector<Handle> childWindows(Handle window);

// Starts the watch on the focused element (UI Automation's IsPassword) on a
// thread of its own, driven by focus events: asking another process about its
// controls can take long and must never happen inside a hook procedure.
// Called once at start-up; without UI Automation the watch never answers true.
void startFocusWatch();
// The watch's cached answer, cheap enough for a hook procedure: true while
// the focused element is a password field and while the answer for a newly
// focused element is still being fetched.
bool focusedElementIsPassword();

}  // namespace klv::os
