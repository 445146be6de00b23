// The typing state shared by the keyboard hook, the job runner and the window.
#pragma once

#include <mutex>
#include <vector>

#include "bridge/bridge.h"
#include "lang/keyboard_layout.h"

namespace klv {

// The English layout and the second one, built at start-up, read-only after.
extern Layout enLayout;
extern Layout altLayout;
// The program's window: every message the program posts itself goes there, so
// that a modal loop (a message box, moving the window, a menu) dispatches it
// to the window procedure instead of dropping it as it drops thread messages.
extern os::Handle mainWindow;

// Keys of the word being typed; guarded by stateMu.
extern std::vector<Key> keyBuf;
// Guards the typing state: keyBuf, the Shift detection, lastJob, keysSinceFix,
// autoEnabled, spellEnabled and exceptions. Not recursive: whoever holds it
// never sends input and never waits for the main loop.
extern std::mutex stateMu;

// The word in progress began where typing is left alone (a password field,
// a window above ours): the rest of it is left alone too. Guarded by stateMu;
// every end of a word (resetWord) clears it.
extern bool wordLeftAlone;

void resetWord();

struct LayoutPair {
    const Layout* current = nullptr;  // both null for a language other than en/ru/uk
    const Layout* other = nullptr;
};
LayoutPair layoutFor(os::Handle hkl);

}  // namespace klv
