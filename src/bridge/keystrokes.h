// Synthesized keystrokes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "lang/keyboard_layout.h"

namespace klv {

// The number of events the system took: fewer than given when it refused some.
std::size_t send(std::span<const os::input> records);
// Each event carries marker as its extra information: the value by which the
// program's keyboard hook knows its own events (chosen at start-up).
void keyTap(std::uint16_t vk, long n, std::uintptr_t marker);
void typeText(std::string_view text, std::uintptr_t marker);

// The records behind keyTap and typeText, for callers that put several pieces
// of typing into one SendInput call: one call is atomic on Windows, so nothing
// the user types can land between its events. Their extra information is left
// 0 for the sender to mark.
void appendKeyTaps(std::vector<os::input>& records, std::uint16_t vk, long n);
void appendText(std::vector<os::input>& records, std::string_view text);
// Like appendText, but every line break (CR LF, a lone CR or a lone LF) is one
// Enter key press: typed as characters, CR LF would make two line breaks in an
// edit control, and a lone LF none in some applications.
void appendLines(std::vector<os::input>& records, std::string_view text);
// The keys pressed one after the other, a capital with Shift held around it:
// what the user would press to type them in the foreground layout.
void appendKeyPresses(std::vector<os::input>& records, std::span<const Key> keys);

}  // namespace klv
