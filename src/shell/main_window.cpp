#include "shell/main_window.h"

#include <initializer_list>
#include <mutex>

#include "lang/unicode.h"
#include "persistence/autostart.h"
#include "persistence/settings.h"
#include "pipeline/typing_state.h"
#include "shell/program_messages.h"
#include "shell/ui_texts.h"

namespace klv {

HWND helpWnd = nullptr, autoBtn = nullptr, spellBtn = nullptr, startBtn = nullptr, langBtn = nullptr;
HFONT uiFont = nullptr;

namespace {

constexpr DWORD helpStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;                      // 0x50000000
constexpr DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;  // 0x5001000B
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;           // 0x00CA0000
constexpr int controlX = 16, controlWidth = 515, buttonHeight = 40, firstButtonY = 295, buttonStep = 50;
constexpr int windowWidth = 560, windowHeight = 562;

void setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wide(text).c_str());
}

HWND createControl(HWND parent, HINSTANCE module, const wchar_t* cls, const std::string& text, DWORD style, int id,
                   int y, int height) {
    return CreateWindowExW(0, cls, wide(text).c_str(), style, controlX, y, controlWidth, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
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
    if (uiFont != nullptr) SelectObject(item.hDC, uiFont);
    RECT area = item.rcItem;
    DrawTextW(item.hDC, wide(label).c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool pressed(const DRAWITEMSTRUCT& item) {
    return (item.itemState & ODS_SELECTED) != 0;
}

void flipUnderLock(bool& setting) {
    std::lock_guard lock(stateMu);
    setting = !setting;
}

void onCommand(int id) {
    switch (id) {
        case idAuto:
            flipUnderLock(autoEnabled);
            saveSettings();
            setText(autoBtn, autoLabel());
            repaintButtons();
            break;
        case idSpell:
            flipUnderLock(spellEnabled);
            saveSettings();
            setText(spellBtn, spellLabel());
            repaintButtons();
            break;
        case idStart:
            if (!setAutostart(!autostartOn())) {
                MessageBoxW(nullptr, wide(T("err_auto")).c_str(), boxCaption, MB_OK | MB_ICONWARNING);
            }
            setText(startBtn, startLabel());
            repaintButtons();
            break;
        case idLang:
            nextUILang();
            saveSettings();
            setText(helpWnd, helpText());
            setText(autoBtn, autoLabel());
            setText(spellBtn, spellLabel());
            setText(startBtn, startLabel());
            setText(langBtn, langLabel());
            InvalidateRect(helpWnd, nullptr, TRUE);
            repaintButtons();
            break;
        default:
            break;
    }
}

}  // namespace

std::wstring wide(std::string_view text) {
    const std::u16string units = toUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string helpText() {
    return T("help");
}
std::string autoLabel() {
    return T(autoEnabled ? "auto_on" : "auto_off");
}
std::string spellLabel() {
    return T(spellEnabled ? "spell_on" : "spell_off");
}
std::string startLabel() {
    return T(autostartOn() ? "start_on" : "start_off");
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

    HWND window = CreateWindowExW(0, windowClassName, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  windowWidth, windowHeight, nullptr, nullptr, module, nullptr);

    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                             L"Segoe UI");

    helpWnd = createControl(window, module, L"STATIC", helpText(), helpStyle, idHelp, 12, 270);
    autoBtn = createControl(window, module, L"BUTTON", autoLabel(), buttonStyle, idAuto, firstButtonY, buttonHeight);
    spellBtn = createControl(window, module, L"BUTTON", spellLabel(), buttonStyle, idSpell, firstButtonY + buttonStep,
                             buttonHeight);
    startBtn = createControl(window, module, L"BUTTON", startLabel(), buttonStyle, idStart,
                             firstButtonY + 2 * buttonStep, buttonHeight);
    langBtn = createControl(window, module, L"BUTTON", langLabel(), buttonStyle, idLang, firstButtonY + 3 * buttonStep,
                            buttonHeight);
    uiFont = font;

    for (HWND control : {helpWnd, autoBtn, spellBtn, startBtn, langBtn}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont), 1);
    }
    ShowWindow(window, SW_SHOW);
    return window;
}

LRESULT CALLBACK wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        if (LRESULT result = 0; handleProgramMessage(message, wParam, result)) return result;
        switch (message) {
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                if (item->CtlID >= idAuto && item->CtlID <= idLang) {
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
            on = autoEnabled;
            label = autoLabel();
            break;
        case idSpell:
            on = spellEnabled;
            label = spellLabel();
            break;
        case idStart:
            on = autostartOn();
            label = startLabel();
            break;
        default:
            drawLangButton(item);
            return;
    }
    const COLORREF colour =
        on ? (pressed(item) ? colourOnPressed : colourOn) : (pressed(item) ? colourOffPressed : colourOff);
    fillAndLabel(item, colour, label);
}

void drawLangButton(const DRAWITEMSTRUCT& item) {
    fillAndLabel(item, pressed(item) ? colourLangPressed : colourLang, langLabel());
}

void repaintButtons() {
    for (HWND button : {autoBtn, spellBtn, startBtn, langBtn}) InvalidateRect(button, nullptr, TRUE);
}

}  // namespace klv
