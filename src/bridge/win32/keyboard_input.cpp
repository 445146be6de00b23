/*
 * Sends synthetic keystrokes, reads key state and passes hook calls on, turning the portable types
 * of bridge.h into Windows ones and back.
 */
#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

// Returns how many events Windows accepted, which can be fewer than were given.
std::uint32_t sendInput(std::span<const input> records) {
    std::vector<INPUT> events(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        events[i].type = records[i].Type;
        events[i].ki.wVk = records[i].Ki.Vk;
        events[i].ki.wScan = records[i].Ki.Scan;
        events[i].ki.dwFlags = records[i].Ki.Flags;
        events[i].ki.time = records[i].Ki.Time;
        events[i].ki.dwExtraInfo = static_cast<ULONG_PTR>(records[i].Ki.ExtraInfo);
    }
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

bool asyncKeyDown(std::uint16_t vk) {
    return (static_cast<std::uint16_t>(GetAsyncKeyState(vk)) & 0x8000) != 0;
}

bool keyToggled(std::uint16_t vk) {
    // The low bit is the toggle, as for Caps Lock; the high bit would mean held down.
    return (GetKeyState(vk) & 1) != 0;
}

std::intptr_t callNextHook(int code, std::uintptr_t wParam, std::intptr_t lParam) {
    // Windows ignores the hook handle here, so null will do.
    return static_cast<std::intptr_t>(
        CallNextHookEx(nullptr, code, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)));
}

}  // namespace klv::os
