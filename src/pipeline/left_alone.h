// Windows whose typing the program leaves alone: password fields, whose keys
// it must not even keep, and windows of a process of a higher integrity level,
// which silently drop the input the program would send them (so a fix there
// would withhold the boundary key and then lose it).
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/bridge.h"
#include "pipeline/typing_state.h"

namespace klv {

// An edit control (plain, rich, or a toolkit's subclass of either) that
// masks what is typed. Other classes use the same style bit for other things.
bool isPasswordEdit(std::u16string_view className, std::uint32_t style);

// Everything below runs with stateMu held (keyboard hook, manualFix).

// The focus in the foreground window is a password field: by the focused
// control's window style, or by the focus watch's cached answer.
bool focusIsPassword(os::Handle window);
// The window's process runs at a higher integrity level than this one, or its
// level cannot be read. Answered once per window.
bool runsAboveUs(TypingState& typing, os::Handle window);
bool leaveAlone(TypingState& typing, os::Handle window);
// For a key-down in the keyboard hook: true when the key is to pass untouched
// and forgets the word and the undo. Once a key of a word was left alone the
// rest of that word is too, so a word is never judged on its tail only (the
// focus watch answers a moment after the focus moves).
bool leaveKeyAlone(TypingState& typing, os::Handle window, std::uint16_t vk);

}  // namespace klv
