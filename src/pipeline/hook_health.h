// The low-level hooks, installed and kept alive. Windows removes a hook without
// notice when it once fails to answer in time, and hooks go quiet across a
// lock, a secure-desktop prompt or sleep; the program notices and installs
// them again.
#pragma once

#include <cstdint>

#include "bridge/bridge.h"
#include "pipeline/typing_state.h"

namespace klv {

// How old unseen input must be before it counts as missed: a hook call still
// on its way to this thread is not a dropped hook.
inline constexpr std::uint32_t missedInputGraceMillis = 500;
// How often the window's timer calls checkHooks.
inline constexpr std::uint32_t hookCheckMillis = 1000;

// Installs both hooks; false when either could not be installed.
bool installHooks(HookHealth& hooks);
// Removes both hooks, installs them again and forgets the typing in progress.
// Hooks removed for a full-screen program stay removed; the typing is forgotten.
void reinstallHooks(Pipeline& p);
// True when the session saw input, long enough ago, that neither hook saw.
bool hooksMissedInput(const HookHealth& hooks);
// Reinstalls the hooks when they missed input or one of them is missing,
// unless they were removed for a full-screen program.
void checkHooks(Pipeline& p);

}  // namespace klv
