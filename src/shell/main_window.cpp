/*
 * Builds the main window, paints its buttons and turns clicks into changed settings. createWindow
 * hands the shell record to the window, and wndProc gets it back for each message, offering the
 * message first to the program's own handler, then to the icon's, and only then to its own switch.
 * A click goes through onCommand, which changes a setting, saves it where it belongs to the
 * settings, and invalidates buttons. The system then answers with WM_DRAWITEM, and drawButton
 * works out colour and label afresh from the settings, so a setting has to change before its
 * button is invalidated.
 */
#include "shell/main_window.h"

#include <initializer_list>
#include <mutex>
#include <utility>

#include "persistence/autostart.h"
#include "persistence/settings.h"
#include "pipeline/second_language.h"
#include "pipeline/typing_state.h"
#include "shell/program_messages.h"
#include "shell/tray_icon.h"
#include "shell/ui_texts.h"
#include "shell/window_layout.h"

namespace klv {

namespace {

constexpr DWORD helpStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;                      // 0x50000000
// BS_OWNERDRAW makes each button send WM_DRAWITEM to the main window instead of painting itself.
constexpr DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;  // 0x5001000B
// Without WS_THICKFRAME and WS_MAXIMIZEBOX the user cannot resize the window, so the controls are
// placed again only when the DPI changes. WS_VISIBLE is left out too: the window stays hidden
// until createWindow has sized and filled it.
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;           // 0x00CA0000
constexpr UINT wmDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

void setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wide(text).c_str());
}

// For a child window the menu argument of CreateWindowExW carries the control's id. That id comes
// back in WM_COMMAND and WM_DRAWITEM, where onCommand and drawButton choose by it.
HWND createControl(HWND parent, HINSTANCE module, const wchar_t* cls, const std::string& text, DWORD style,
                   const ControlPlace& place) {
    return CreateWindowExW(0, cls, wide(text).c_str(), style, place.x, place.y, place.width, place.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), module, nullptr);
}

// GetDpiForWindow exists from Windows 10 1607 on; imported by name the
// executable would not even start on Windows 7, so it is looked up.
using DpiForWindowFn = UINT(WINAPI*)(HWND);
// Gives null where user32.dll does not export the function, and windowDpi then asks the device
// context instead.
DpiForWindowFn dpiForWindowFunction() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<DpiForWindowFn>(reinterpret_cast<void*>(found));
}

}  // namespace

unsigned windowDpi(HWND window) {
    // Looked up once, at the first call; later calls reuse the pointer, or the null.
    static const DpiForWindowFn dpiForWindow = dpiForWindowFunction();
    if (dpiForWindow != nullptr) {
        // The function answers 0 for a window handle that is not valid; the device context is
        // tried then as well.
        if (const UINT dpi = dpiForWindow(window); dpi != 0) return dpi;
    }
    // Before Windows 10 a window's DC tells the DPI the program sees: the
    // system's, or the monitor's for a per-monitor aware program on 8.1.
    const WindowDc borrowed(window);
    const int dpi = borrowed.dc != nullptr ? GetDeviceCaps(borrowed.dc, LOGPIXELSX) : 0;
    // A DC that could not be had counts as 0 and ends here as designDpi, so callers never get 0 to
    // scale by.
    return dpi > 0 ? static_cast<unsigned>(dpi) : designDpi;
}

OwnedFont createUiFont(int height) {
    return OwnedFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                 CLEARTYPE_QUALITY, 0, L"Segoe UI"));
}

namespace {

// After a move to a monitor of another DPI: the suggested rectangle keeps the
// window where the user put it; the controls and the font follow.
void applyDpi(Shell& shell, unsigned dpi, const RECT& suggested) {
    const WindowLayout layout = windowLayoutFor(dpi);
    // The rectangle holds edges in screen coordinates, while SetWindowPos wants a size: left 100
    // and right 740 give a width of 640.
    SetWindowPos(shell.window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The order must be that of layout.controls, which createWindow also follows with place[0] to
    // place[5]: the two are matched by index alone, and a swap would put a button in another's
    // place.
    const HWND controls[] = {shell.helpWnd,  shell.autoBtn, shell.spellBtn,
                             shell.startBtn, shell.langBtn, shell.secondLangBtn};
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlPlace& place = layout.controls[i];
        SetWindowPos(controls[i], nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    OwnedFont font = createUiFont(layout.fontHeight);
    if (!font) return;  // the old font stays: too small beats none
    // A control keeps only the handle it is sent, not a copy of the font, so each one gets the new
    // font before the old is deleted. The final 1 asks for a redraw at once.
    for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), 1);
    // No control and no button paint holds the old font any more: it goes.
    shell.uiFont = std::move(font);
}

// The brush is made and deleted around every paint: a handful of paints a
// minute does not justify caching GDI objects.
void fillAndLabel(const Shell& shell, const DRAWITEMSTRUCT& item, COLORREF colour, const std::string& label) {
    // If no brush can be made the fill is skipped, but the label is still drawn.
    if (const OwnedBrush brush(CreateSolidBrush(colour)); brush) FillRect(item.hDC, &item.rcItem, brush.get());
    // Otherwise the text would be drawn on boxes of the DC's background colour instead of on the
    // fill.
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(255, 255, 255));
    // The DC belongs to the button: it gets its own font back.
    HGDIOBJ previousFont = shell.uiFont ? SelectObject(item.hDC, shell.uiFont.get()) : nullptr;
    RECT area = item.rcItem;
    // DT_VCENTER works only together with DT_SINGLELINE, so a label has to fit on one line.
    DrawTextW(item.hDC, wide(label).c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (previousFont != nullptr) SelectObject(item.hDC, previousFont);
}

bool pressed(const DRAWITEMSTRUCT& item) {
    return (item.itemState & ODS_SELECTED) != 0;
}

// The lock covers only the flip; saving and repainting come after it is released.
void flipUnderLock(Pipeline& pipeline, bool& setting) {
    std::lock_guard lock(pipeline.stateMu);
    setting = !setting;
}

// Cases that break go on to refresh the icon at the end. idAuto returns because onAutoChanged has
// done that already, and an unknown id changes nothing.
void onCommand(Shell& shell, int id) {
    Settings& settings = shell.pipeline.settings;
    switch (id) {
        case idAuto:
            flipUnderLock(shell.pipeline, settings.autoEnabled);
            onAutoChanged(shell);
            return;
        case idSpell:
            flipUnderLock(shell.pipeline, settings.spellEnabled);
            saveSettings(settings);
            setText(shell.spellBtn, spellLabel(settings));
            repaintButtons(shell);
            break;
        case idStart:
            // Asks for the opposite of the state found now, not of a remembered one. After a
            // failure the label below is read anew as well, so the button shows what is really
            // set.
            if (!setAutostart(!autostartOn(), settings.exePath)) {
                MessageBoxW(nullptr, wide(T(settings.uiLang, "err_auto")).c_str(), boxCaption, MB_OK | MB_ICONWARNING);
            }
            setText(shell.startBtn, startLabel(settings));
            repaintButtons(shell);
            break;
        case idLang:
            // Changes the language in place, so every text below is already built in the new one.
            nextUILang(settings.uiLang);
            saveSettings(settings);
            setText(shell.helpWnd, helpText(settings));
            setText(shell.autoBtn, autoLabel(settings));
            setText(shell.spellBtn, spellLabel(settings));
            setText(shell.startBtn, startLabel(settings));
            setText(shell.langBtn, langLabel(settings.uiLang));
            setText(shell.secondLangBtn, secondLangLabel(shell.pipeline));
            InvalidateRect(shell.helpWnd, nullptr, TRUE);
            repaintButtons(shell);
            break;
        case idSecondLang:
            chooseSecondLanguage(shell, otherSecondLanguage(settings.layoutLang));
            return;
        default:
            return;
    }
    // The icon's tooltip follows the switch and the language.
    trayShowState(shell);
}

}  // namespace

std::wstring wide(std::string_view text) {
    // A Windows call reads a text only up to its first NUL, so only that part
    // goes through u16, which refuses a text holding a NUL.
    const std::u16string units = *u16(text.substr(0, text.find('\0')));
    // The last unit of what u16 returns is its terminator; std::wstring keeps its own, so it is
    // dropped. An empty text thus gives an empty string.
    return std::wstring(units.begin(), units.end() - 1);
}

std::string helpText(const Settings& settings) {
    return T(settings.uiLang, "help");
}
std::string autoLabel(const Settings& settings) {
    return T(settings.uiLang, settings.autoEnabled ? "auto_on" : "auto_off");
}
std::string spellLabel(const Settings& settings) {
    return T(settings.uiLang, settings.spellEnabled ? "spell_on" : "spell_off");
}
std::string startLabel(const Settings& settings) {
    return T(settings.uiLang, autostartOn() ? "start_on" : "start_off");
}
// Any layoutLang other than "uk" counts as Russian. With "uk" and both installed the key is
// "second_both_uk"; with "uk" alone it is "second_uk".
std::string secondLangLabel(const Settings& settings, bool russianAndUkrainian) {
    const bool uk = settings.layoutLang == "uk";
    if (russianAndUkrainian) return T(settings.uiLang, uk ? "second_both_uk" : "second_both_ru");
    return T(settings.uiLang, uk ? "second_uk" : "second_ru");
}

std::string secondLangLabel(const Pipeline& p) {
    // A third layout is built only when Russian and Ukrainian are both installed, so its empty
    // name means there is just one of them.
    return secondLangLabel(p.settings, !p.thirdLayout.Name.empty());
}

void chooseSecondLanguage(Shell& shell, std::string_view layoutLang) {
    // When the pipeline does not take the change, the button keeps its text.
    if (!setSecondLanguage(shell.pipeline, layoutLang)) return;
    setText(shell.secondLangBtn, secondLangLabel(shell.pipeline));
    InvalidateRect(shell.secondLangBtn, nullptr, TRUE);
}

// Expects autoEnabled to hold its new value already: it saves and shows the setting but does not
// flip it.
void onAutoChanged(Shell& shell) {
    saveSettings(shell.pipeline.settings);
    setText(shell.autoBtn, autoLabel(shell.pipeline.settings));
    repaintButtons(shell);
    trayShowState(shell);
}

HWND createWindow(Shell& shell) {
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
    // The record travels as the creation parameter, which is how wndProc can find it while the
    // window is still being created.
    HWND window = CreateWindowExW(0, windowClassName, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  design.width, design.height, nullptr, nullptr, module, &shell);
    shell.window = window;
    const WindowLayout layout = windowLayoutFor(windowDpi(window));
    if (layout.dpi != designDpi) {
        // SWP_NOMOVE makes the two zeros meaningless: the window stays where the system placed it
        // and only its size changes.
        SetWindowPos(window, nullptr, 0, 0, layout.width, layout.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    OwnedFont font = createUiFont(layout.fontHeight);

    const Settings& settings = shell.pipeline.settings;
    const auto& place = layout.controls;
    shell.helpWnd = createControl(window, module, L"STATIC", helpText(settings), helpStyle, place[0]);
    shell.autoBtn = createControl(window, module, L"BUTTON", autoLabel(settings), buttonStyle, place[1]);
    shell.spellBtn = createControl(window, module, L"BUTTON", spellLabel(settings), buttonStyle, place[2]);
    shell.startBtn = createControl(window, module, L"BUTTON", startLabel(settings), buttonStyle, place[3]);
    shell.langBtn = createControl(window, module, L"BUTTON", langLabel(settings.uiLang), buttonStyle, place[4]);
    shell.secondLangBtn =
        createControl(window, module, L"BUTTON", secondLangLabel(shell.pipeline), buttonStyle, place[5]);
    // The record must own the font before the controls are sent it: they and the button paints use
    // the handle long after this function returns.
    shell.uiFont = std::move(font);

    for (HWND control :
         {shell.helpWnd, shell.autoBtn, shell.spellBtn, shell.startBtn, shell.langBtn, shell.secondLangBtn}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(shell.uiFont.get()), 1);
    }
    ShowWindow(window, SW_SHOW);
    trayAdd(shell);
    return window;
}

LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Shell* shell = shellOf(hwnd, message, lParam);
    // Some messages arrive before the window has its record; they get the default handling.
    if (shell == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        if (LRESULT result = 0; handleProgramMessage(*shell, message, wParam, result)) return result;
        if (LRESULT result = 0; trayHandleMessage(*shell, hwnd, message, wParam, lParam, result)) return result;
        switch (message) {
            case WM_DESTROY:
                // The icon goes while its window still exists, and the quit message then ends the
                // message loop.
                trayRemove(*shell);
                PostQuitMessage(0);
                return 0;
            case WM_NCDESTROY:
                // Last message a window gets: the record must not keep a handle that is about to
                // become invalid. The default handling still follows.
                shell->window = nullptr;
                break;
            case wmDpiChanged:
                // The low word of wParam is the new DPI, and lParam points to the rectangle the
                // system suggests.
                if (lParam != 0) applyDpi(*shell, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                // Relies on the button ids being consecutive from idAuto to idSecondLang. An id in
                // that range which drawButton does not name is painted as the language button.
                if (item->CtlID >= idAuto && item->CtlID <= idSecondLang) {
                    drawButton(*shell, *item);
                    return 1;
                }
                break;
            }
            case WM_COMMAND:
                // Only the control's id in the low word is used; the notification code in the high
                // word is not looked at.
                onCommand(*shell, LOWORD(wParam));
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

void drawButton(const Shell& shell, const DRAWITEMSTRUCT& item) {
    const Settings& settings = shell.pipeline.settings;
    bool on = false;
    std::string label;
    switch (item.CtlID) {
        case idAuto:
            on = settings.autoEnabled;
            label = autoLabel(settings);
            break;
        case idSpell:
            on = settings.spellEnabled;
            label = spellLabel(settings);
            break;
        case idStart:
            // Read again at each paint, so the colour follows a change made outside the program
            // once the button is repainted.
            on = autostartOn();
            label = startLabel(settings);
            break;
        case idSecondLang:
            // A choice of two, not a switch: drawn like the language button.
            fillAndLabel(shell, item, pressed(item) ? colourLangPressed : colourLang, secondLangLabel(shell.pipeline));
            return;
        default:
            drawLangButton(shell, item);
            return;
    }
    // A setting that is on gives colourOnPressed while the button is held down and colourOn
    // otherwise; one that is off gives the colourOff pair in the same way.
    const COLORREF colour =
        on ? (pressed(item) ? colourOnPressed : colourOn) : (pressed(item) ? colourOffPressed : colourOff);
    fillAndLabel(shell, item, colour, label);
}

void drawLangButton(const Shell& shell, const DRAWITEMSTRUCT& item) {
    fillAndLabel(shell, item, pressed(item) ? colourLangPressed : colourLang,
                 langLabel(shell.pipeline.settings.uiLang));
}

// Only marks the buttons as needing paint; the drawing happens later, when the message loop
// delivers the paint messages.
void repaintButtons(const Shell& shell) {
    for (HWND button : {shell.autoBtn, shell.spellBtn, shell.startBtn, shell.langBtn, shell.secondLangBtn})
        InvalidateRect(button, nullptr, TRUE);
}

}  // namespace klv
