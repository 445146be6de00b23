#include "pipeline/hook_health.h"

#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"

namespace klv {

bool installHooks(HookHealth& hooks) {
    hooks.keyboard = os::installHook(os::whKeyboardLL, &keyboardProc);
    hooks.mouse = os::installHook(os::whMouseLL, &mouseProc);
    // Input before this moment is no sign of a dropped hook.
    hooks.lastHookTick = os::tickCount();
    return hooks.keyboard != 0 && hooks.mouse != 0;
}

void reinstallHooks(Pipeline& p) {
    if (p.hooks.removedForFullScreen) {
        // Removed on purpose: the full-screen check brings them back once the
        // program has left the front.
        forgetTyping(p);
        return;
    }
    // Never two hooks of a kind at once: each would record every key.
    os::removeHook(p.hooks.keyboard);
    os::removeHook(p.hooks.mouse);
    p.hooks.keyboard = 0;
    p.hooks.mouse = 0;
    installHooks(p.hooks);
    forgetTyping(p);
}

bool hooksMissedInput(const HookHealth& hooks) {
    const std::uint32_t input = os::lastInputTick();
    const std::uint32_t now = os::tickCount();
    // Tick counts wrap after 49.7 days: compare differences, not values.
    const bool unseen = static_cast<std::int32_t>(input - hooks.lastHookTick) > 0;
    return unseen && now - input >= missedInputGraceMillis;
}

void checkHooks(Pipeline& p) {
    if (p.hooks.removedForFullScreen) return;
    if (p.hooks.keyboard == 0 || p.hooks.mouse == 0 || hooksMissedInput(p.hooks)) reinstallHooks(p);
}

}  // namespace klv
