/*
 * Shows the learned words in a window of their own, where the user can forget selected ones or add
 * one by hand. showLearnedWords creates the window or brings the existing one forward; from then
 * on the window procedure passes clicks and dialog keys to onCommand, whose handlers change the
 * words in the pipeline and refill the list from it. The list box is thus only a picture of the
 * pipeline's words. The functions share shell.learned: a null dialog handle means no window is
 * open, and since controls are looked up through that handle, it must be stored before they are
 * created, placed or filled.
 */
#include "shell/learned_words_window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lang/unicode.h"
#include "pipeline/learned_words.h"
#include "pipeline/typing_state.h"
#include "shell/main_window.h"
#include "shell/ui_texts.h"
#include "shell/window_layout.h"

namespace klv {

namespace {

// Without WS_VISIBLE the window stays hidden until showLearnedWords has placed and filled
// everything; without a sizing border only the layout decides its size.
constexpr DWORD dialogStyle = WS_CAPTION | WS_SYSMENU;
constexpr DWORD childStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT wmDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

std::string text(const Shell& shell, std::string_view key) {
    return T(shell.pipeline.settings.uiLang, key);
}

HWND control(const Shell& shell, int id) {
    return GetDlgItem(shell.learned.dialog, id);
}

// The extra unit is room for the terminating null, which GetWindowTextW counts in the buffer size
// but not in its result: for a text of 5 units the buffer is 6, and 5 come back. The string is cut
// to what was really copied, since the length asked for first may be larger than the text.
std::string windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring units(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, units.data(), length + 1);
    units.resize(static_cast<std::size_t>(std::max(got, 0)));
    return fromUtf16(std::u16string(units.begin(), units.end()));
}

std::string itemText(HWND list, int index) {
    // LB_GETTEXT takes no buffer size, so the length has to be asked first and the buffer made to
    // fit it.
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    std::wstring units(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(units.data()));
    units.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    return fromUtf16(std::u16string(units.begin(), units.end()));
}

// Returns the words themselves, not their rows: rows lose their meaning once fillList empties the
// list. Empty when nothing is selected or the list box reports an error.
std::vector<std::string> selectedWords(const Shell& shell) {
    const HWND list = control(shell, idLearnedList);
    const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    if (count == LB_ERR || count <= 0) return {};
    std::vector<int> indexes(static_cast<std::size_t>(count));
    const LRESULT got =
        SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(indexes.data()));
    indexes.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    std::vector<std::string> words;
    for (int index : indexes) words.push_back(itemText(list, index));
    return words;
}

// The list as the words stand now, the given words selected.
void fillList(Shell& shell, const std::vector<std::string>& select) {
    const HWND list = control(shell, idLearnedList);
    // Drawing is off while the list is emptied and filled, so the user sees one change instead of
    // a flicker.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& word : learnedWords(shell.pipeline)) {
        const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(word).c_str()));
        // A negative index is the list box's error value, and such a row cannot be selected. The
        // comparison is exact, so words to select must be spelled as learnedWords gives them.
        if (index >= 0 && std::find(select.begin(), select.end(), word) != select.end())
            SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Turning drawing on again does not repaint what changed meanwhile; this asks for it.
    InvalidateRect(list, nullptr, TRUE);
}

void setStatus(const Shell& shell, const std::string& status) {
    SetWindowTextW(control(shell, idLearnedStatus), wide(status).c_str());
}

void forgetSelected(Shell& shell) {
    // Read before anything is forgotten, because the refill at the end drops the selection.
    const std::vector<std::string> words = selectedWords(shell);
    if (words.empty()) return;
    bool fileUnchanged = false;
    // One failure does not stop the loop: the remaining words are still tried, and a single
    // message covers them all.
    for (const std::string& word : words)
        if (forgetWord(shell.pipeline, word) == ForgetResult::fileUnchanged) fileUnchanged = true;
    setStatus(shell, fileUnchanged ? text(shell, "learned_err") : std::string());
    fillList(shell, {});
}

// Compares in lower case but hands learnWord the word as typed. With "kyiv" in the list, typing "
// Kyiv " trims to "Kyiv", finds "kyiv" and learns nothing, yet the field is still cleared and the
// existing row selected. Blank input changes nothing.
void addTyped(Shell& shell) {
    const HWND field = control(shell, idLearnedEdit);
    const std::string word = trimWhiteSpace(windowText(field));
    if (word.empty()) return;
    const std::string lower = lowerCase(word);
    const std::vector<std::string> known = learnedWords(shell.pipeline);
    // A word known already is not written to the file a second time.
    if (std::find(known.begin(), known.end(), lower) == known.end()) learnWord(shell.pipeline, word);
    SetWindowTextW(field, L"");
    setStatus(shell, {});
    fillList(shell, {lower});
}

void placeControls(Shell& shell, unsigned dpi) {
    const LearnedWordsLayout layout = learnedWordsLayoutFor(dpi);
    for (const ControlPlace& place : layout.controls)
        SetWindowPos(control(shell, place.id), nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SETFONT does not hand the font over to the control, so the new one is kept in a local
    // until every control has it.
    OwnedFont font = createUiFont(layout.fontHeight);
    if (!font) return;  // the old font stays: too small beats none
    for (const ControlPlace& place : layout.controls)
        SendMessageW(control(shell, place.id), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // No control holds the old font any more: it goes.
    shell.learned.font = std::move(font);
}

// The work area of the monitor under the mouse: where the user has just
// chosen the menu item.
RECT workArea() {
    POINT at{};
    GetCursorPos(&at);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Centres size between from and to, but never starts before from. From 1920 to 3840 a width of 400
// starts at 1920 + 760 = 2680; between 0 and 300 it would start at -50 and is moved to 0, keeping
// the left or top edge in view.
int centred(LONG from, LONG to, int size) {
    return std::max(static_cast<int>(from), static_cast<int>(from + (to - from - size) / 2));
}

void createControls(const Shell& shell, HINSTANCE module) {
    struct Child {
        int id;
        const wchar_t* cls;
        const char* textKey;  // nullptr: no text
        DWORD style;
        DWORD exStyle;
    };
    // The order here is the order of the Tab key; placeControls keeps it by passing SWP_NOZORDER.
    const Child children[] = {
        {idLearnedNote, L"STATIC", "learned_note", SS_LEFT, 0},
        {idLearnedList, L"LISTBOX", nullptr,
         WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, WS_EX_CLIENTEDGE},
        {idLearnedForget, L"BUTTON", "learned_forget", WS_TABSTOP | BS_PUSHBUTTON, 0},
        {idLearnedEdit, L"EDIT", nullptr, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
        {idLearnedAdd, L"BUTTON", "learned_add", WS_TABSTOP | BS_PUSHBUTTON, 0},
        {idLearnedStatus, L"STATIC", nullptr, SS_LEFT, 0},
        {idLearnedClose, L"BUTTON", "learned_close", WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    for (const Child& c : children) {
        const std::wstring label = c.textKey != nullptr ? wide(text(shell, c.textKey)) : std::wstring();
        // For a child window the menu argument carries its id, which is how GetDlgItem finds it
        // later. The size is zero until placeControls runs.
        CreateWindowExW(c.exStyle, c.cls, label.c_str(), childStyle | c.style, 0, 0, 0, 0, shell.learned.dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), module, nullptr);
    }
}

void onCommand(Shell& shell, int id) {
    switch (id) {
        case idLearnedForget:
            forgetSelected(shell);
            break;
        case IDOK:  // Enter, from the message loop's keyboard navigation
            // Enter acts on what has the focus: in the list it forgets the selected words,
            // anywhere else it adds the typed one.
            if (GetFocus() == control(shell, idLearnedList))
                forgetSelected(shell);
            else
                addTyped(shell);
            break;
        case idLearnedAdd:
            addTyped(shell);
            break;
        case IDCANCEL:  // Escape
        case idLearnedClose:
            DestroyWindow(shell.learned.dialog);
            break;
        default:
            break;
    }
}

// No exception may leave a window procedure into the system code that called it, hence noexcept
// and the catch-all around the handlers.
LRESULT CALLBACK learnedWordsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Shell* shell = shellOf(hwnd, message, lParam);
    if (shell == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        switch (message) {
            case WM_COMMAND:
                // A control's notifications arrive here too, such as a changed selection or edited
                // text; only clicks pass, and commands that come from no control, such as Enter
                // and Escape.
                if (lParam == 0 || HIWORD(wParam) == BN_CLICKED) onCommand(*shell, LOWORD(wParam));
                return 0;
            // The selection is read before the refill and restored by word, so it survives rows
            // moving.
            case WM_ACTIVATE:
                // An undo may have learned a word while the dialog was behind.
                if (LOWORD(wParam) != WA_INACTIVE && shell->learned.dialog != nullptr)
                    fillList(*shell, selectedWords(*shell));
                break;
            case wmDpiChanged:
                if (lParam != 0) {
                    const RECT& r = *reinterpret_cast<const RECT*>(lParam);
                    // Windows suggests this rectangle for the new DPI; the frame takes it first,
                    // then the controls are laid out for the same DPI.
                    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                    placeControls(*shell, LOWORD(wParam));
                }
                return 0;
            case WM_CLOSE:
                DestroyWindow(hwnd);
                return 0;
            case WM_DESTROY:
                // With the handle null, the next showLearnedWords builds a new window instead of
                // raising a destroyed one.
                shell->learned.dialog = nullptr;
                shell->learned.font.reset();
                return 0;
            default:
                break;
        }
    } catch (...) {
        // Out of memory while listing the words: the dialog stays as it was.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void showLearnedWords(Shell& shell) {
    LearnedWordsDialog& learned = shell.learned;
    if (learned.dialog != nullptr) {
        ShowWindow(learned.dialog, SW_SHOW);
        SetForegroundWindow(learned.dialog);
        return;
    }
    HINSTANCE module = GetModuleHandleW(nullptr);
    // Runs once per process, as registering the same class name twice fails. A failed registration
    // is remembered as well: later calls then return without a window.
    static const bool registered = [module] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = learnedWordsProc;
        wc.hInstance = module;
        wc.hIcon = LoadIconW(module, MAKEINTRESOURCEW(1));
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        // A system colour stands in for a brush when given as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = learnedWordsClassName;
        wc.hIconSm = wc.hIcon;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return;
    // Created at the design size in the middle of the monitor the user is
    // working on, then sized for that monitor's DPI, as the main window is.
    const LearnedWordsLayout design = learnedWordsLayoutFor(designDpi);
    const RECT area = workArea();
    learned.dialog =
        CreateWindowExW(0, learnedWordsClassName, wide(text(shell, "learned_title")).c_str(), dialogStyle,
                        centred(area.left, area.right, design.width), centred(area.top, area.bottom, design.height),
                        design.width, design.height, nullptr, nullptr, module, &shell);
    if (learned.dialog == nullptr) return;
    // The DPI can be asked only of a window that exists, so the size is corrected after creation,
    // while it is still hidden.
    const LearnedWordsLayout layout = learnedWordsLayoutFor(windowDpi(learned.dialog));
    if (layout.dpi != designDpi)
        SetWindowPos(learned.dialog, nullptr, centred(area.left, area.right, layout.width),
                     centred(area.top, area.bottom, layout.height), layout.width, layout.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    createControls(shell, module);
    placeControls(shell, layout.dpi);
    fillList(shell, {});
    ShowWindow(learned.dialog, SW_SHOW);
    SetForegroundWindow(learned.dialog);
    // The user can type a word and press Enter at once.
    SetFocus(control(shell, idLearnedEdit));
}

}  // namespace klv
