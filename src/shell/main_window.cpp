#include "shell/main_window.h"

#include <initializer_list>
#include <mutex>

#include "persistence/autostart.h"
#include "persistence/settings.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/second_language.h"
#include "shell/program_messages.h"
#include "shell/tray_icon.h"
#include "shell/ui_texts.h"
#include "shell/window_layout.h"

namespace klv {

HWND helpWnd = nullptr, autoBtn = nullptr, spellBtn = nullptr, startBtn = nullptr, langBtn = nullptr,
     secondLangBtn = nullptr;
HFONT uiFont = nullptr;

namespace {

constexpr DWORD helpStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;                      // 0x50000000
constexpr DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;  // 0x5001000B
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;           // 0x00CA0000
constexpr UINT wmDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

void setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wide(text).c_str());
}

HWND createControl(HWND parent, HINSTANCE module, const wchar_t* cls, const std::string& text, DWORD style,
                   const ControlPlace& place) {
    return CreateWindowExW(0, cls, wide(text).c_str(), style, place.x, place.y, place.width, place.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), module, nullptr);
}

// GetDpiForWindow exists from Windows 10 1607 on; imported by name the
// executable would not even start on Windows 7, so it is looked up.
using DpiForWindowFn = UINT(WINAPI*)(HWND);
DpiForWindowFn dpiForWindowFunction() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<DpiForWindowFn>(reinterpret_cast<void*>(found));
}

unsigned windowDpi(HWND window) {
    static const DpiForWindowFn dpiForWindow = dpiForWindowFunction();
    if (dpiForWindow != nullptr) {
        if (const UINT dpi = dpiForWindow(window); dpi != 0) return dpi;
    }
    // Before Windows 10 a window's DC tells the DPI the program sees: the
    // system's, or the monitor's for a per-monitor aware program on 8.1.
    int dpi = 0;
    if (HDC dc = GetDC(window)) {
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(window, dc);
    }
    return dpi > 0 ? static_cast<unsigned>(dpi) : designDpi;
}

HFONT createUiFont(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                       L"Segoe UI");
}

// After a move to a monitor of another DPI: the suggested rectangle keeps the
// window where the user put it; the controls and the font follow.
void applyDpi(HWND window, unsigned dpi, const RECT& suggested) {
    const WindowLayout layout = windowLayoutFor(dpi);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND controls[] = {helpWnd, autoBtn, spellBtn, startBtn, langBtn, secondLangBtn};
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlPlace& place = layout.controls[i];
        SetWindowPos(controls[i], nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HFONT font = createUiFont(layout.fontHeight);
    if (font == nullptr) return;  // the old font stays: too small beats none
    HFONT old = uiFont;
    uiFont = font;
    for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont), 1);
    // No control and no button paint holds the old font any more.
    if (old != nullptr) DeleteObject(old);
}

// The brush is made and deleted around every paint: a handful of paints a
// minute does not justify caching GDI objects.
void fillAndLabel(const DRAWITEMSTRUCT& item, COLORREF colour, const std::string& label) {
    if (HBRUSH brush = CreateSolidBrush(colour)) {
        FillRect(item.hDC, &item.rcItem, brush);
        DeleteObject(brush);
    }
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(255, 255, 255));
    // The DC belongs to the button: it gets its own font back.
    HGDIOBJ previousFont = uiFont != nullptr ? SelectObject(item.hDC, uiFont) : nullptr;
    RECT area = item.rcItem;
    DrawTextW(item.hDC, wide(label).c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (previousFont != nullptr) SelectObject(item.hDC, previousFont);
}

bool pressed(const DRAWITEMSTRUCT& item) {
    return (item.itemState & ODS_SELECTED) != 0;
}

void flipUnderLock(bool& setting) {
    std::lock_guard lock(pipeline.stateMu);
    setting = !setting;
}

void onCommand(int id) {
    switch (id) {
        case idAuto:
            flipUnderLock(pipeline.settings.autoEnabled);
            saveSettings(pipeline.settings);
            setText(autoBtn, autoLabel());
            repaintButtons();
            break;
        case idSpell:
            flipUnderLock(pipeline.settings.spellEnabled);
            saveSettings(pipeline.settings);
            setText(spellBtn, spellLabel());
            repaintButtons();
            break;
        case idStart:
            if (!setAutostart(!autostartOn(), pipeline.settings.exePath)) {
                MessageBoxW(nullptr, wide(T(pipeline.settings.uiLang, "err_auto")).c_str(), boxCaption,
                            MB_OK | MB_ICONWARNING);
            }
            setText(startBtn, startLabel());
            repaintButtons();
            break;
        case idLang:
            nextUILang(pipeline.settings.uiLang);
            saveSettings(pipeline.settings);
            setText(helpWnd, helpText());
            setText(autoBtn, autoLabel());
            setText(spellBtn, spellLabel());
            setText(startBtn, startLabel());
            setText(langBtn, langLabel(pipeline.settings.uiLang));
            setText(secondLangBtn, secondLangLabel());
            InvalidateRect(helpWnd, nullptr, TRUE);
            repaintButtons();
            break;
        case idSecondLang:
            chooseSecondLanguage(otherSecondLanguage(pipeline.settings.layoutLang));
            return;
        default:
            return;
    }
    // The icon's tooltip follows the switch and the language.
    trayShowState();
}

}  // namespace

std::wstring wide(std::string_view text) {
    // A Windows call reads a text only up to its first NUL, so only that part
    // goes through u16, which refuses a text holding a NUL.
    const std::u16string units = *u16(text.substr(0, text.find('\0')));
    return std::wstring(units.begin(), units.end() - 1);
}

std::string helpText() {
    return T(pipeline.settings.uiLang, "help");
}
std::string autoLabel() {
    return T(pipeline.settings.uiLang, pipeline.settings.autoEnabled ? "auto_on" : "auto_off");
}
std::string spellLabel() {
    return T(pipeline.settings.uiLang, pipeline.settings.spellEnabled ? "spell_on" : "spell_off");
}
std::string startLabel() {
    return T(pipeline.settings.uiLang, autostartOn() ? "start_on" : "start_off");
}
std::string secondLangLabel() {
    return T(pipeline.settings.uiLang, pipeline.settings.layoutLang == "uk" ? "second_uk" : "second_ru");
}

void chooseSecondLanguage(std::string_view layoutLang) {
    if (!setSecondLanguage(pipeline, layoutLang)) return;
    setText(secondLangBtn, secondLangLabel());
    InvalidateRect(secondLangBtn, nullptr, TRUE);
}

HWND createWindow() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    if (icon == nullptr) icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = wndProc;
    wc.hInstance = module;
    wc.hIcon = icon;
    wc.hCursor = arrow;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = windowClassName;
    wc.hIconSm = icon;
    RegisterClassExW(&wc);

    // Created at the design size; only the window itself knows the DPI of the
    // monitor it lands on, and it is resized before it is shown.
    const WindowLayout design = windowLayoutFor(designDpi);
    HWND window = CreateWindowExW(0, windowClassName, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  design.width, design.height, nullptr, nullptr, module, nullptr);
    const WindowLayout layout = windowLayoutFor(windowDpi(window));
    if (layout.dpi != designDpi) {
        SetWindowPos(window, nullptr, 0, 0, layout.width, layout.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HFONT font = createUiFont(layout.fontHeight);

    const auto& place = layout.controls;
    helpWnd = createControl(window, module, L"STATIC", helpText(), helpStyle, place[0]);
    autoBtn = createControl(window, module, L"BUTTON", autoLabel(), buttonStyle, place[1]);
    spellBtn = createControl(window, module, L"BUTTON", spellLabel(), buttonStyle, place[2]);
    startBtn = createControl(window, module, L"BUTTON", startLabel(), buttonStyle, place[3]);
    langBtn = createControl(window, module, L"BUTTON", langLabel(pipeline.settings.uiLang), buttonStyle, place[4]);
    secondLangBtn = createControl(window, module, L"BUTTON", secondLangLabel(), buttonStyle, place[5]);
    uiFont = font;

    for (HWND control : {helpWnd, autoBtn, spellBtn, startBtn, langBtn, secondLangBtn}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont), 1);
    }
    ShowWindow(window, SW_SHOW);
    trayAdd(window);
    return window;
}

LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        if (LRESULT result = 0; handleProgramMessage(message, wParam, result)) return result;
        if (LRESULT result = 0; trayHandleMessage(hwnd, message, wParam, lParam, result)) return result;
        switch (message) {
            case WM_DESTROY:
                trayRemove();
                PostQuitMessage(0);
                return 0;
            case wmDpiChanged:
                if (lParam != 0) applyDpi(hwnd, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                if (item->CtlID >= idAuto && item->CtlID <= idSecondLang) {
                    drawButton(*item);
                    return 1;
                }
                break;
            }
            case WM_COMMAND:
                onCommand(LOWORD(wParam));
                return 0;
            default:
                break;
        }
    } catch (...) {
        // Out of memory while building a label: the window stays as it was.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void drawButton(const DRAWITEMSTRUCT& item) {
    bool on = false;
    std::string label;
    switch (item.CtlID) {
        case idAuto:
            on = pipeline.settings.autoEnabled;
            label = autoLabel();
            break;
        case idSpell:
            on = pipeline.settings.spellEnabled;
            label = spellLabel();
            break;
        case idStart:
            on = autostartOn();
            label = startLabel();
            break;
        case idSecondLang:
            // A choice of two, not a switch: drawn like the language button.
            fillAndLabel(item, pressed(item) ? colourLangPressed : colourLang, secondLangLabel());
            return;
        default:
            drawLangButton(item);
            return;
    }
    const COLORREF colour =
        on ? (pressed(item) ? colourOnPressed : colourOn) : (pressed(item) ? colourOffPressed : colourOff);
    fillAndLabel(item, colour, label);
}

void drawLangButton(const DRAWITEMSTRUCT& item) {
    fillAndLabel(item, pressed(item) ? colourLangPressed : colourLang, langLabel(pipeline.settings.uiLang));
}

void repaintButtons() {
    for (HWND button : {autoBtn, spellBtn, startBtn, langBtn, secondLangBtn}) InvalidateRect(button, nullptr, TRUE);
}

}  // namespace klv
