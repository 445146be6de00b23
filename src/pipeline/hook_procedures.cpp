#include "pipeline/hook_procedures.h"

#include "pipeline/held_keys.h"
#include "pipeline/key_capture.h"

namespace klv {

Pipeline pipeline;

std::intptr_t keyboardProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept {
    noteHookCall(pipeline.hooks);
    if (code == 0) {
        const auto* event = reinterpret_cast<const os::kbdHookEvent*>(lParam);
        const auto vk = static_cast<std::uint16_t>(event->vkCode & 0xFFFF);
        const auto scan = static_cast<std::uint16_t>(event->scanCode & 0xFFFF);
        const bool pressed = wParam == os::wmKeyDown || wParam == os::wmSysKeyDown;
        const bool extended = (event->flags & os::llkhfExtended) != 0;
        try {
            if ((event->flags & os::llkhfInjected) == 0) {
                // The user's, whatever its extra information says: only
                // synthesized events can be the program's own.
                if (holdUserKey(pipeline, vk, scan, pressed, extended)) return 1;
                if (handleKey(pipeline, vk, pressed)) return 1;
            } else if (event->dwExtraInfo == pipeline.markers.injectMarker) {
                // The program's own typing: never recorded, and it ends the flight.
                ownEventBack(pipeline);
            } else if (event->dwExtraInfo == pipeline.markers.replayMarker) {
                if (replayedKeyBack(pipeline, vk, scan, pressed, extended)) return 1;
            }
            // Events synthesized by other programs are not typing.
        } catch (...) {
            // Out of memory or a failed lock: let the key reach the application.
        }
    }
    return os::callNextHook(code, wParam, lParam);
}

std::intptr_t mouseProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept {
    noteHookCall(pipeline.hooks);
    if (code == 0 && (wParam == os::wmLButtonDown || wParam == os::wmRButtonDown || wParam == os::wmMButtonDown)) {
        try {
            handleButtonDown(pipeline);
        } catch (...) {
            // A lock that cannot be taken leaves the word; the click still passes.
        }
    }
    return os::callNextHook(code, wParam, lParam);
}

}  // namespace klv
