// The program's one window: the help text and five owner-drawn buttons.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "persistence/settings.h"
#include "shell/shell.h"
#include "shell/window_layout.h"

namespace klv {

inline constexpr wchar_t windowClassName[] = L"Klavorant2Wnd";
inline constexpr wchar_t windowTitle[] = L"Klavorant 2 \u2014 Brennwick";
inline constexpr wchar_t boxCaption[] = L"Klavorant 2";

// Fill colours (COLORREF, 0x00BBGGRR) of the buttons, not pressed and pressed.
inline constexpr COLORREF colourOn = 0x4F9E2E, colourOnPressed = 0x3E7D24;
inline constexpr COLORREF colourOff = 0x2C38C9, colourOffPressed = 0x232CA0;
inline constexpr COLORREF colourLang = 0x503A2E, colourLangPressed = 0x402E24;

// The current texts of the controls, from the settings (and, for the start
// button, from the registry at every call).
std::string helpText(const Settings& settings);
std::string autoLabel(const Settings& settings);
std::string spellLabel(const Settings& settings);
std::string startLabel(const Settings& settings);
// With Russian and Ukrainian both installed the button names both, and the
// second language is the one preferred where the text cannot tell.
std::string secondLangLabel(const Settings& settings, bool russianAndUkrainian);
// The same, for the layouts the pipeline reads.
std::string secondLangLabel(const Pipeline& p);

// Makes layoutLang ("ru" or "uk") the second language at once, saved, and
// shows it on the button; the window's button and the icon's menu both end here.
void chooseSecondLanguage(Shell& shell, std::string_view layoutLang);
// After automatic switching was turned on or off, by its button or a hotkey:
// saved, the button relabelled and repainted, the icon in step.
void onAutoChanged(Shell& shell);

// The DPI the window is shown at: its monitor's for a per-monitor aware
// program; the design DPI when it cannot be told.
unsigned windowDpi(HWND window);
// The interface font at a height as CreateFontW takes it; empty when it fails.
OwnedFont createUiFont(int height);

// UTF-16 copy of a UTF-8 text for a Windows call, made by u16.
std::wstring wide(std::string_view text);

// Creates and shows the main window, which lives as long as the process and
// reaches the record through its GWLP_USERDATA; the program posts its own
// messages to it.
HWND createWindow(Shell& shell);
LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
void drawButton(const Shell& shell, const DRAWITEMSTRUCT& item);
void drawLangButton(const Shell& shell, const DRAWITEMSTRUCT& item);
void repaintButtons(const Shell& shell);

}  // namespace klv
