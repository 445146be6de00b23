// Key capture: the typing state machine behind the low-level hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/typing_state.h"

namespace klv {

inline constexpr std::size_t keyBufLimit = 40;
inline constexpr std::int64_t doubleShiftWindow = 450'000'000;  // ns, not included

bool WordKey(std::uint16_t vk);
bool down(std::uint16_t vk);
// With stateMu held.
void toggleAuto(Pipeline& p);
// A key event of the user's. True: withhold the event.
bool handleKey(Pipeline& p, std::uint16_t vk, bool pressed);
// The same for a key the user typed at atNanos (monotonic): a held key typed
// again is timed by when the user pressed it.
bool handleKeyAt(Pipeline& p, std::uint16_t vk, bool pressed, std::int64_t atNanos);
// With stateMu held: the word in progress and the undo are forgotten.
void forgetWordAndUndo(TypingState& t);
// A mouse button went down: the caret may have moved, so the word in progress
// and the undo are forgotten. The Shift detection stays.
void handleButtonDown(Pipeline& p);
// The word in progress, the Shift detection and the undo start empty: after a
// desktop switch or a gap in what the hooks saw, they describe keys that may
// never have reached the application they were meant for.
void forgetTyping(Pipeline& p);

}  // namespace klv
