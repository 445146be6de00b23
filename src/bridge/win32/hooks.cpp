// The low-level hooks. The system calls a hook procedure with its own calling
// convention; a trampoline per hook kind hands the call to the portable one.
#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

namespace {

HookProc keyboardTarget = nullptr;
HookProc mouseTarget = nullptr;

LRESULT CALLBACK keyboardTrampoline(int code, WPARAM wParam, LPARAM lParam) noexcept {
    return keyboardTarget(code, wParam, lParam);
}
LRESULT CALLBACK mouseTrampoline(int code, WPARAM wParam, LPARAM lParam) noexcept {
    return mouseTarget(code, wParam, lParam);
}

}  // namespace

Handle installHook(int idHook, HookProc proc) {
    HOOKPROC trampoline = nullptr;
    if (idHook == WH_KEYBOARD_LL) {
        keyboardTarget = proc;
        trampoline = keyboardTrampoline;
    } else if (idHook == WH_MOUSE_LL) {
        mouseTarget = proc;
        trampoline = mouseTrampoline;
    } else {
        return 0;
    }
    return reinterpret_cast<Handle>(SetWindowsHookExW(idHook, trampoline, GetModuleHandleW(nullptr), 0));
}

void removeHook(Handle hook) {
    if (hook != 0) UnhookWindowsHookEx(reinterpret_cast<HHOOK>(hook));
}

std::uint32_t lastInputTick() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    return GetLastInputInfo(&info) ? info.dwTime : 0;
}

std::uint32_t tickCount() {
    return GetTickCount();
}

}  // namespace klv::os
