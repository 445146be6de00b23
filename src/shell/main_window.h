// The program's one window: the help text and five owner-drawn buttons.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "shell/window_layout.h"

namespace klv {

inline constexpr wchar_t windowClassName[] = L"Klavorant2Wnd";
inline constexpr wchar_t windowTitle[] = L"Klavorant 2 \u2014 Brennwick";
inline constexpr wchar_t boxCaption[] = L"Klavorant 2";

// Fill colours (COLORREF, 0x00BBGGRR) of the buttons, not pressed and pressed.
inline constexpr COLORREF colourOn = 0x4F9E2E, colourOnPressed = 0x3E7D24;
inline constexpr COLORREF colourOff = 0x2C38C9, colourOffPressed = 0x232CA0;
inline constexpr COLORREF colourLang = 0x503A2E, colourLangPressed = 0x402E24;

// Set once by createWindow; they live as long as the process.
extern HWND helpWnd, autoBtn, spellBtn, startBtn, langBtn, secondLangBtn;
extern HFONT uiFont;

// The current texts of the controls, from the settings (and, for the start
// button, from the registry at every call).
std::string helpText();
std::string autoLabel();
std::string spellLabel();
std::string startLabel();
std::string secondLangLabel();

// Makes layoutLang ("ru" or "uk") the second language at once, saved, and
// shows it on the button; the window's button and the icon's menu both end here.
void chooseSecondLanguage(std::string_view layoutLang);

// UTF-16 copy of a UTF-8 text for a Windows call, made by u16.
std::wstring wide(std::string_view text);

// Creates and shows the main window, which lives as long as the process; the
// program posts its own messages to it.
HWND createWindow();
LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
void drawButton(const DRAWITEMSTRUCT& item);
void drawLangButton(const DRAWITEMSTRUCT& item);
void repaintButtons();

}  // namespace klv
