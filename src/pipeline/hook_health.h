// The low-level hooks, installed and kept alive. Windows removes a hook without
// notice when it once fails to answer in time, and hooks go quiet across a
// lock, a secure-desktop prompt or sleep; the program notices and installs
// them again.
#pragma once

#include <cstdint>

#include "bridge/bridge.h"

namespace klv {

// How old unseen input must be before it counts as missed: a hook call still
// on its way to this thread is not a dropped hook.
inline constexpr std::uint32_t missedInputGraceMillis = 500;
// How often the window's timer calls checkHooks.
inline constexpr std::uint32_t hookCheckMillis = 1000;

struct HookHandles {
    os::Handle keyboard = 0;
    os::Handle mouse = 0;
};
extern HookHandles hookHandles;
// The tick of the latest call of either hook procedure; main thread only.
extern std::uint32_t lastHookTick;

// Called first thing by both hook procedures.
void noteHookCall();
// Installs both hooks; false when either could not be installed.
bool installHooks();
// Removes both hooks, installs them again and forgets the typing in progress.
void reinstallHooks();
// True when the session saw input, long enough ago, that neither hook saw.
bool hooksMissedInput();
// Reinstalls the hooks when they missed input or one of them is missing.
void checkHooks();

}  // namespace klv
