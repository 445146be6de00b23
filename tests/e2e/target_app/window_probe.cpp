// Describes the windows on the desktop for the end-to-end tests, which cannot
// read Win32 controls from X: every visible top-level window and its child
// controls, one line each, to a file given on the command line (UTF-8).
// Asked to, it first does to the windows of a class what a user or the
// system would:
//
//   window_probe.exe OUT_FILE [--minimise CLASS] [--drop-icons CLASS] [--taskbar-created] [--asked-text]
//                    [--session CLASS lock|unlock|resume|connect]
//
//   --minimise: what a click on the minimise box sends (WM_SYSCOMMAND,
//   SC_MINIMIZE).
//   --drop-icons: what a crash of Explorer does to those windows'
//   notification icons: they are gone (icon 1 of each, the one the program
//   puts up).
//   --taskbar-created: what a new Explorer broadcasts when its taskbar is up.
//   --asked-text: the children's texts asked of them with WM_GETTEXT, which
//   reads another program's edit control (GetWindowText reads only captions
//   across processes).
//   --fill-clipboard: what a user's copy in several programs leaves on the
//   clipboard: the Unicode text "earlier clipboard text", a private format of
//   an application ("Klavorant Test Range", bytes 0 to 36 and back) and a
//   file list (CF_HDROP naming C:\users\Public\report.txt); put by a hidden
//   window of the probe, the data stays when the probe ends.
//   --clipboard-formats: every format on the clipboard, in its order, with
//   its bytes (global memory; "handle" for bitmaps, palettes and metafiles).
//   --session: what the system sends a window registered for session
//   notifications when the session is locked or unlocked
//   (WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK or WTS_SESSION_UNLOCK), when the
//   machine resumes (WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC), or when a
//   console connects (WTS_CONSOLE_CONNECT); sent, so the window has handled
//   it before the probe goes on.
//
//   top <TAB> hwnd <TAB> class <TAB> title <TAB> left,top,right,bottom
//   child <TAB> parent hwnd <TAB> id <TAB> class <TAB> text <TAB> screen rect <TAB> client rect in the parent
//   item <TAB> index <TAB> selected (1 or 0) <TAB> text <TAB> screen rect    (each item of the list box above)
//   format <TAB> number <TAB> name <TAB> bytes in hexadecimal   (with --clipboard-formats, each format in order)
//   clipboard <TAB> owner hwnd <TAB> owner class     (last line; 0 and empty: no owner)
//
// Rectangles are in screen coordinates (the X root window's under Wine
// without a window manager) except the last, which is relative to the
// parent's client area. Tabs, CR and LF in texts are written as \t, \r, \n
// and a backslash as \\.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string out;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string escaped(const std::wstring& text) {
    std::string s;
    for (char c : utf8(text)) {
        switch (c) {
            case '\t':
                s += "\\t";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\\':
                s += "\\\\";
                break;
            default:
                s += c;
        }
    }
    return s;
}

std::wstring textOf(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

bool askedText = false;

std::wstring askedTextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &got))
        return {};
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::string rectText(const RECT& r) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return buf;
}

std::string handleText(HWND hwnd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return buf;
}

// A list box's items, as a user sees them: the text, whether it is selected,
// and where on the screen a click selects it.
void listItems(HWND list) {
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const WPARAM index = static_cast<WPARAM>(i);
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
        std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        const LRESULT got = SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
        const bool selected = SendMessageW(list, LB_GETSEL, index, 0) > 0;
        out += "item\t" + std::to_string(i) + "\t" + (selected ? "1" : "0") + "\t" + escaped(text) + "\t" +
               rectText(item) + "\n";
    }
}

BOOL CALLBACK onChild(HWND child, LPARAM parentParam) {
    HWND parent = reinterpret_cast<HWND>(parentParam);
    if (GetParent(child) != parent) return TRUE;  // grandchildren are not wanted
    RECT screen{};
    GetWindowRect(child, &screen);
    RECT client = screen;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&client), 2);
    out += "child\t" + handleText(parent) + "\t" + std::to_string(GetDlgCtrlID(child)) + "\t" +
           escaped(classOf(child)) + "\t" + escaped(askedText ? askedTextOf(child) : textOf(child)) + "\t" +
           rectText(screen) + "\t" + rectText(client) + "\n";
    if (classOf(child) == L"ListBox") listItems(child);
    return TRUE;
}

BOOL CALLBACK onTop(HWND hwnd, LPARAM) {
    if (!IsWindowVisible(hwnd)) return TRUE;
    RECT r{};
    GetWindowRect(hwnd, &r);
    out += "top\t" + handleText(hwnd) + "\t" + escaped(classOf(hwnd)) + "\t" + escaped(textOf(hwnd)) + "\t" +
           rectText(r) + "\n";
    EnumChildWindows(hwnd, onChild, reinterpret_cast<LPARAM>(hwnd));
    return TRUE;
}

std::wstring actOnClass;

BOOL CALLBACK minimise(HWND hwnd, LPARAM) {
    if (IsWindowVisible(hwnd) && classOf(hwnd) == actOnClass) PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return TRUE;
}

UINT sessionMessage = 0;
WPARAM sessionEvent = 0;

BOOL CALLBACK sendSessionMessage(HWND hwnd, LPARAM) {
    if (classOf(hwnd) != actOnClass) return TRUE;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(hwnd, sessionMessage, sessionEvent, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    return TRUE;
}

// What the system sends for the event named; false for a name it does not know.
bool sessionEventNamed(const std::wstring& name) {
    struct Named {
        const wchar_t* name;
        UINT message;
        WPARAM event;
    };
    constexpr Named events[] = {{L"lock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK},
                                {L"unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK},
                                {L"connect", WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT},
                                {L"resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC}};
    for (const Named& e : events)
        if (name == e.name) {
            sessionMessage = e.message;
            sessionEvent = e.event;
            return true;
        }
    return false;
}

BOOL CALLBACK dropIcon(HWND hwnd, LPARAM) {
    if (classOf(hwnd) != actOnClass) return TRUE;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = 1;
    Shell_NotifyIconW(NIM_DELETE, &data);
    return TRUE;
}

HGLOBAL blockOf(const void* data, SIZE_T bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return nullptr;
    void* to = GlobalLock(block);
    if (to == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    CopyMemory(to, data, bytes);
    GlobalUnlock(block);
    return block;
}

bool fillClipboard() {
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (owner == nullptr || !OpenClipboard(owner)) return false;
    EmptyClipboard();
    const std::wstring text = L"earlier clipboard text";
    bool put = SetClipboardData(CF_UNICODETEXT, blockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t))) != nullptr;
    std::string range;
    for (int i = 0; i <= 36; ++i) range += static_cast<char>(i);
    for (int i = 36; i >= 0; --i) range += static_cast<char>(i);
    put = put && SetClipboardData(RegisterClipboardFormatW(L"Klavorant Test Range"),
                                  blockOf(range.data(), range.size())) != nullptr;
    const std::wstring files = std::wstring(L"C:\\users\\Public\\report.txt") + L'\0' + L'\0';
    std::string drop(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    CopyMemory(drop.data(), &header, sizeof header);
    drop.append(reinterpret_cast<const char*>(files.data()), files.size() * sizeof(wchar_t));
    put = put && SetClipboardData(CF_HDROP, blockOf(drop.data(), drop.size())) != nullptr;
    CloseClipboard();
    return put;
}

bool isHandleFormat(UINT format) {
    return format == CF_BITMAP || format == CF_METAFILEPICT || format == CF_PALETTE || format == CF_ENHMETAFILE ||
           format == CF_DSPBITMAP || format == CF_DSPMETAFILEPICT || format == CF_DSPENHMETAFILE;
}

void listClipboardFormats() {
    if (!OpenClipboard(nullptr)) return;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        wchar_t name[256] = L"";
        if (format >= 0xC000) GetClipboardFormatNameW(format, name, 256);
        std::string bytes;
        HANDLE data = GetClipboardData(format);
        if (isHandleFormat(format)) {
            bytes = "handle";
        } else if (data != nullptr) {
            const auto* from = static_cast<const unsigned char*>(GlobalLock(data));
            if (from != nullptr) {
                const SIZE_T size = GlobalSize(data);
                for (SIZE_T i = 0; i < size; ++i) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", from[i]);
                    bytes += hex;
                }
                GlobalUnlock(data);
            }
        }
        out += "format\t" + std::to_string(format) + "\t" + escaped(name) + "\t" + bytes + "\n";
    }
    CloseClipboard();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 2;
    std::wstring path = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--taskbar-created") {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                                &ignored);
            continue;
        }
        if (option == L"--asked-text") {
            askedText = true;
            continue;
        }
        if (option == L"--fill-clipboard") {
            if (!fillClipboard()) {
                LocalFree(argv);
                return 4;
            }
            continue;
        }
        if (option == L"--clipboard-formats") {
            listClipboardFormats();
            continue;
        }
        if (option == L"--session") {
            if (i + 2 >= argc || !sessionEventNamed(argv[i + 2])) {
                LocalFree(argv);
                return 2;
            }
            actOnClass = argv[i + 1];
            i += 2;
            EnumWindows(sendSessionMessage, 0);
            continue;
        }
        if (i + 1 >= argc || (option != L"--minimise" && option != L"--drop-icons")) {
            LocalFree(argv);
            return 2;
        }
        actOnClass = argv[++i];
        EnumWindows(option == L"--minimise" ? minimise : dropIcon, 0);
    }
    LocalFree(argv);
    EnumWindows(onTop, 0);
    HWND owner = GetClipboardOwner();
    out += "clipboard\t" + handleText(owner) + "\t" + (owner ? escaped(classOf(owner)) : std::string()) + "\n";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
