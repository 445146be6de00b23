#include "shell/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "pipeline/hook_procedures.h"
#include "shell/main_window.h"
#include "shell/tray_menu.h"

namespace klv {

namespace {

constexpr UINT iconUid = 1;

HWND owner = nullptr;
UINT taskbarCreated = 0;
bool shown = false;
HICON colourIcon = nullptr, greyIcon = nullptr;

// The small-icon size of the system's DPI, which is the taskbar's.
HICON loadSmallIcon(int id) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

void loadIcons() {
    HICON oldColour = colourIcon, oldGrey = greyIcon;
    colourIcon = loadSmallIcon(colourIconId);
    greyIcon = loadSmallIcon(greyIconId);
    if (greyIcon == nullptr) greyIcon = colourIcon;
    // The shell keeps its own copies: the old handles are free to go once
    // the new ones are passed on.
    if (oldGrey != nullptr && oldGrey != oldColour) DestroyIcon(oldGrey);
    if (oldColour != nullptr) DestroyIcon(oldColour);
}

NOTIFYICONDATAW iconData() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = iconUid;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = msgTrayIcon;
    const TrayLook look = trayLook(pipeline.settings);
    data.hIcon = look.iconId == greyIconId ? greyIcon : colourIcon;
    const std::u16string tip = cutUtf16(look.tooltip, std::min<std::size_t>(tooltipLimit, std::size(data.szTip) - 1));
    std::copy(tip.begin(), tip.end(), data.szTip);  // the rest stays zero: the NUL
    return data;
}

// Adds the icon, or brings an existing one up to date: after the taskbar is
// created again the icon may or may not still be there.
void putUp() {
    NOTIFYICONDATAW data = iconData();
    if (Shell_NotifyIconW(NIM_ADD, &data) || Shell_NotifyIconW(NIM_MODIFY, &data)) shown = true;
}

void showWindowAgain(HWND window) {
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

struct MenuGuard {
    HMENU menu;
    ~MenuGuard() {
        if (menu != nullptr) DestroyMenu(menu);
    }
};

void runCommand(HWND window, const TrayCommand& command) {
    switch (command.action) {
        case TrayAction::pressButton:
            // The very message a click on the button sends.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(command.buttonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, command.buttonId)));
            break;
        case TrayAction::showWindow:
            showWindowAgain(window);
            break;
        case TrayAction::quit:
            // What the quit hotkeys come to in the message loop.
            PostQuitMessage(0);
            break;
        case TrayAction::chooseSecondLanguage:
            chooseSecondLanguage(command.layoutLang);
            break;
        case TrayAction::none:
            break;
    }
}

void openMenu(HWND window) {
    MenuGuard guard{CreatePopupMenu()};
    if (guard.menu == nullptr) return;
    for (const TrayMenuItem& item : trayMenu(pipeline.settings)) {
        if (item.id == 0) {
            AppendMenuW(guard.menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(guard.menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id,
                    wide(item.text).c_str());
        if (item.isDefault) SetMenuDefaultItem(guard.menu, item.id, FALSE);
        if (item.radio) {
            // AppendMenuW has no flag for the dot of a choice among several.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoW(guard.menu, item.id, FALSE, &info);
        }
    }
    POINT at{};
    GetCursorPos(&at);
    // Without the window in front the menu would not close when the user
    // clicks elsewhere; the posted message lets it close at once when asked.
    SetForegroundWindow(window);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(guard.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
    PostMessageW(window, WM_NULL, 0, 0);
    runCommand(window, trayCommand(chosen));
}

}  // namespace

void trayAdd(HWND window) {
    if (window == nullptr) return;
    owner = window;
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    loadIcons();
    // At logon the taskbar may not be there yet: TaskbarCreated brings the
    // icon up then.
    putUp();
}

void trayShowState() {
    if (owner == nullptr) return;
    NOTIFYICONDATAW data = iconData();
    if (shown && Shell_NotifyIconW(NIM_MODIFY, &data)) return;
    putUp();
}

void trayRemove() {
    if (owner == nullptr) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = iconUid;
    Shell_NotifyIconW(NIM_DELETE, &data);
    shown = false;
    owner = nullptr;
}

bool trayHandleMessage(HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (owner == nullptr || window != owner) return false;
    if (taskbarCreated != 0 && message == taskbarCreated) {
        // Explorer started again, or the taskbar's DPI changed.
        shown = false;
        loadIcons();
        putUp();
        result = 0;
        return true;
    }
    if (message != msgTrayIcon) return false;
    switch (trayEventFor(LOWORD(lParam))) {
        case TrayEvent::showWindow:
            showWindowAgain(window);
            break;
        case TrayEvent::openMenu:
            openMenu(window);
            break;
        case TrayEvent::none:
            break;
    }
    result = 0;
    return true;
}

}  // namespace klv
