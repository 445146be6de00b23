// A small editor the end-to-end tests type into: one window with a multiline
// edit control and, above it, a password field. It logs what the user (and
// the program under test) leaves in them: the edit's text and every
// keyboard-layout change request that reaches the window or the edit control. Windows under Wine delivers such requests
// but does not act on them, so the log is the only place a test can see them.
//
//   target_app.exe LOG_FILE [INITIAL_TEXT]
//   target_app.exe LOG_FILE --form
//   target_app.exe LOG_FILE --fullscreen
//
// With --form the window is a form instead: two single-line fields, the first
// focused, where Tab moves the focus as in a dialog. With --fullscreen it is a
// full-screen program, as a game or a video player is: a window without
// caption or border covering the whole screen, titled "Klavorant E2E Full
// Screen", that Escape closes; LOG_FILE.closed appears as its window goes
// (the X window may linger a while after it).
//
// The log (UTF-8) is rewritten whole at every change, so a test waits for a
// content it expects instead of sleeping:
//   line 1: "requests:" and, for each request in arrival order, " edit:HKL" or
//           " main:HKL" (HKL as lower-case hexadecimal without leading zeros)
//   line 2 onwards: the text of the edit control, line breaks as CR LF; in a
//           form, the first field's text, LF, the second field's text
// The password field's text goes, whole, to LOG_FILE.password.
// Beside it, LOG_FILE.clicks holds the number of left-button presses the edit
// control has received, so that a test can time a click, and LOG_FILE.capslock
// "1" or "0": Caps Lock as the edit control saw it at the latest character it
// received (a key release after it, which types nothing, does not count).
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int idEdit = 1, idPassword = 2, idSecondField = 3;
constexpr int passwordHeight = 24;

std::wstring logPath;
std::string requests;  // " edit:419 main:409"
int clicks = 0;
HWND editWnd = nullptr;      // the edit control, or the form's first field
HWND passwordWnd = nullptr;  // none in a form
HWND secondField = nullptr;  // only in a form
bool form = false;
bool fullScreen = false;
WNDPROC editBaseProc = nullptr;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring textOf(HWND control) {
    int n = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(control, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Written to a side file and renamed over the target, so a reader never sees
// half a file.
void writeWhole(const std::wstring& path, const std::string& content) {
    std::wstring temp = path + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void writeLog() {
    std::wstring text = textOf(editWnd);
    if (form) text += L"\n" + textOf(secondField);
    writeWhole(logPath, "requests:" + requests + "\n" + utf8(text));
}

void writePasswordLog() {
    writeWhole(logPath + L".password", utf8(textOf(passwordWnd)));
}

void noteRequest(const char* who, LPARAM hkl) {
    char entry[48];
    std::snprintf(entry, sizeof entry, " %s:%llx", who, static_cast<unsigned long long>(hkl));
    requests += entry;
    writeLog();
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUTLANGCHANGEREQUEST) noteRequest("edit", lParam);
    if (message == WM_LBUTTONDOWN) writeWhole(logPath + L".clicks", std::to_string(++clicks));
    if (message == WM_CHAR) writeWhole(logPath + L".capslock", (GetKeyState(VK_CAPITAL) & 1) != 0 ? "1" : "0");
    if (fullScreen && message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(GetParent(hwnd));
        return 0;
    }
    return CallWindowProcW(editBaseProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (form) {
                for (int id : {idEdit, idSecondField}) {
                    HWND field = CreateWindowExW(
                        WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10,
                        id == idEdit ? 10 : 50, 300, 28, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
                    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 1);
                    (id == idEdit ? editWnd : secondField) = field;
                }
                editBaseProc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(editWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc)));
                return 0;
            }
            editWnd = CreateWindowExW(
                WS_EX_CLIENTEDGE, L"EDIT", L"",
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 100, 100,
                hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idEdit)), GetModuleHandleW(nullptr), nullptr);
            editBaseProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(editWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc)));
            SendMessageW(editWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 1);
            passwordWnd = CreateWindowExW(
                WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 0, 0,
                100, passwordHeight, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idPassword)),
                GetModuleHandleW(nullptr), nullptr);
            return 0;
        case WM_SIZE:
            if (form) return 0;
            MoveWindow(passwordWnd, 0, 0, LOWORD(lParam), passwordHeight, TRUE);
            MoveWindow(editWnd, 0, passwordHeight, LOWORD(lParam), HIWORD(lParam) - passwordHeight, TRUE);
            return 0;
        case WM_SETFOCUS:
            SetFocus(editWnd);
            return 0;
        case WM_COMMAND:
            if ((LOWORD(wParam) == idEdit || LOWORD(wParam) == idSecondField) && HIWORD(wParam) == EN_CHANGE)
                writeLog();
            if (LOWORD(wParam) == idPassword && HIWORD(wParam) == EN_CHANGE) writePasswordLog();
            return 0;
        case WM_INPUTLANGCHANGEREQUEST:
            noteRequest("main", lParam);
            break;
        case WM_DESTROY:
            if (fullScreen) writeWhole(logPath + L".closed", "1");
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 2;
    logPath = argv[1];
    std::wstring initial = argc > 2 ? argv[2] : L"";
    if (initial == L"--form") {
        form = true;
        initial.clear();
    } else if (initial == L"--fullscreen") {
        fullScreen = true;
        initial.clear();
    }
    LocalFree(argv);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KlavorantE2ETarget";
    RegisterClassExW(&wc);
    HWND main = fullScreen ? CreateWindowExW(0, wc.lpszClassName, L"Klavorant E2E Full Screen", WS_POPUP, 0, 0,
                                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                             nullptr, instance, nullptr)
                           : CreateWindowExW(0, wc.lpszClassName, L"Klavorant E2E Target", WS_OVERLAPPEDWINDOW, 700, 40,
                                             480, 300, nullptr, nullptr, instance, nullptr);
    if (main == nullptr) return 3;
    if (!initial.empty()) {
        SetWindowTextW(editWnd, initial.c_str());
        // Caret at the end, as if the text had just been typed.
        SendMessageW(editWnd, EM_SETSEL, initial.size(), initial.size());
    }
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(main);
    SetFocus(editWnd);
    writePasswordLog();
    writeLog();

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and Enter act as in a dialog: Tab moves the focus.
        if (form && IsDialogMessageW(main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
