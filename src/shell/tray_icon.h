// The icon in the notification area: added with the window, kept in step with
// automatic switching, back when the taskbar is created again, gone at quit.
// What it shows and what its menu does is decided in tray_menu.h.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace klv {

// The icon's callback message to its window. Clear of the program's other
// WM_APP messages.
inline constexpr UINT msgTrayIcon = WM_APP + 0x40;

// Puts the icon up for this window (once, when the window is created).
void trayAdd(HWND window);
// Shows the current state of automatic switching, in the current language.
void trayShowState();
// Takes the icon down; later calls do nothing.
void trayRemove();
// The icon's own messages to its window; true when the message was one of
// them, with the window procedure's result in result.
bool trayHandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace klv
