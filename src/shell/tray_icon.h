// The icon in the notification area: added with the window, kept in step with
// automatic switching, back when the taskbar is created again, gone at quit.
// What it shows and what its menu does is decided in tray_menu.h.
#pragma once

#include <windows.h>

#include "shell/shell.h"

namespace klv {

// The icon's callback message to its window. Clear of the program's other
// WM_APP messages.
inline constexpr UINT msgTrayIcon = WM_APP + 0x40;

// Puts the icon up for the shell's window (once, when the window is created).
void trayAdd(Shell& shell);
// Shows the current state of automatic switching, in the current language.
void trayShowState(Shell& shell);
// Takes the icon down; later calls do nothing.
void trayRemove(Shell& shell);
// The icon's own messages to its window; true when the message was one of
// them, with the window procedure's result in result.
bool trayHandleMessage(Shell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace klv
