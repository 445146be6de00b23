/*
 * Thin calls for windows, keyboard layouts, focus and timers, with Windows handles carried as the
 * Handle of bridge.h. What foregroundWindow returns can go to windowThread, and that thread to
 * keyboardLayout or guiThreadFocus.
 */
#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

namespace {
HWND toHwnd(Handle window) {
    return reinterpret_cast<HWND>(window);
}
}  // namespace

Handle foregroundWindow() {
    return reinterpret_cast<Handle>(GetForegroundWindow());
}

ThreadId windowThread(Handle window) {
    return GetWindowThreadProcessId(toHwnd(window), nullptr);
}

// Thread 0 means the calling thread here, but the foreground thread in guiThreadFocus.
Handle keyboardLayout(ThreadId thread) {
    return reinterpret_cast<Handle>(GetKeyboardLayout(thread));
}

std::vector<Handle> keyboardLayoutList() {
    // A zero-length request returns the number of layouts and copies none.
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) return {};
    std::vector<HKL> layouts(static_cast<std::size_t>(count), nullptr);
    // A layout removed between the two calls leaves a zero entry behind,
    // which matches no language.
    GetKeyboardLayoutList(count, layouts.data());
    std::vector<Handle> handles;
    handles.reserve(layouts.size());
    for (HKL layout : layouts) handles.push_back(reinterpret_cast<Handle>(layout));
    return handles;
}

bool guiThreadFocus(ThreadId thread, Handle& focus) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const bool ok = GetGUIThreadInfo(thread, &info) != 0;
    // Success can still give 0: the thread may have no window with the focus.
    focus = ok ? reinterpret_cast<Handle>(info.hwndFocus) : 0;
    return ok;
}

void setTimer(Handle window, std::uintptr_t id, std::uint32_t ms) {
    // Without a callback the timer arrives as WM_TIMER; setting a live id of the same window again
    // restarts it.
    SetTimer(reinterpret_cast<HWND>(window), id, ms, nullptr);
}

void killTimer(Handle window, std::uintptr_t id) {
    KillTimer(reinterpret_cast<HWND>(window), id);
}

void postMessage(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    PostMessageW(toHwnd(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

}  // namespace klv::os
