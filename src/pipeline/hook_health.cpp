#include "pipeline/hook_health.h"

#include "pipeline/key_capture.h"

namespace klv {

HookHandles hookHandles;
std::uint32_t lastHookTick = 0;

void noteHookCall() {
    lastHookTick = os::tickCount();
}

bool installHooks() {
    hookHandles.keyboard = os::installHook(os::whKeyboardLL, &keyboardProc);
    hookHandles.mouse = os::installHook(os::whMouseLL, &mouseProc);
    // Input before this moment is no sign of a dropped hook.
    lastHookTick = os::tickCount();
    return hookHandles.keyboard != 0 && hookHandles.mouse != 0;
}

void reinstallHooks() {
    // Never two hooks of a kind at once: each would record every key.
    os::removeHook(hookHandles.keyboard);
    os::removeHook(hookHandles.mouse);
    hookHandles = {};
    installHooks();
    forgetTyping();
}

bool hooksMissedInput() {
    const std::uint32_t input = os::lastInputTick();
    const std::uint32_t now = os::tickCount();
    // Tick counts wrap after 49.7 days: compare differences, not values.
    const bool unseen = static_cast<std::int32_t>(input - lastHookTick) > 0;
    return unseen && now - input >= missedInputGraceMillis;
}

void checkHooks() {
    if (hookHandles.keyboard == 0 || hookHandles.mouse == 0 || hooksMissedInput()) reinstallHooks();
}

}  // namespace klv
