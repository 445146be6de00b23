// Key capture: the typing state machine behind the low-level hooks.
//
// A key is handled in three moves: what it needs of the system (the window in
// front, the key states) is read first, without stateMu; then, under stateMu,
// short steps decide in turn, each passing, withholding or handing the key on
// to the next; the message a decision asks for is posted once the lock is
// released. The hook thread is the only one that types, so a key state read
// just before the lock is the state the key was typed with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/typing_state.h"
#include "typing/word_typing.h"

namespace klv {

bool down(std::uint16_t vk);

// A key event and the key states its handling looks at. A state the key's
// handling never looks at is not read and stays false.
struct KeyFacts {
    std::uint16_t vk = 0;
    bool pressed = false;
    std::int64_t atNanos = 0;  // monotonic: when the user typed it
    bool ctrl = false;
    bool alt = false;
    bool lAlt = false;  // read only with Ctrl down
    bool rAlt = false;  // read only with Ctrl and Left Alt down
    bool win = false;
    bool shift = false;
    bool capsLock = false;  // toggled on
};
// Without stateMu: reads what the handling of this key looks at, and nothing else.
KeyFacts readKeyFacts(std::uint16_t vk, bool pressed, std::int64_t atNanos);

enum class KeyVerdict : std::uint8_t { next, pass, withhold };
// A step's decision: next hands the key to the following step. post is a
// message for the program's window, posted once stateMu is released (0: none).
struct KeyOutcome {
    KeyVerdict verdict = KeyVerdict::next;
    std::uint32_t post = 0;
};

// With stateMu held: the typing core's answer to the key, and the pipeline's
// own hotkeys. Asks the system nothing.
KeyOutcome decideKey(Pipeline& p, const KeyFacts& key);

// With stateMu held: flips autoEnabled. The caller posts msgAutoChanged once
// it has released the lock.
void toggleAuto(Pipeline& p);
// A key event of the user's. True: withhold the event.
bool handleKey(Pipeline& p, std::uint16_t vk, bool pressed);
// The same for a key the user typed at atNanos (monotonic): a held key typed
// again is timed by when the user pressed it.
bool handleKeyAt(Pipeline& p, std::uint16_t vk, bool pressed, std::int64_t atNanos);
// A mouse button went down: the caret may have moved, so the word in progress
// and the undo are forgotten. The Shift detection stays.
void handleButtonDown(Pipeline& p);
// The word in progress, the Shift detection and the undo start empty: after a
// desktop switch or a gap in what the hooks saw, they describe keys that may
// never have reached the application they were meant for.
void forgetTyping(Pipeline& p);

}  // namespace klv
