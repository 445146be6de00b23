#include "shell/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "pipeline/full_screen.h"
#include "pipeline/left_alone.h"
#include "pipeline/typing_state.h"
#include "shell/learned_words_window.h"
#include "shell/main_window.h"
#include "shell/tray_menu.h"

namespace klv {

namespace {

constexpr UINT iconUid = 1;

// The small-icon size of the system's DPI, which is the taskbar's. Not
// shared (no LR_SHARED): the icon is the program's to destroy.
OwnedIcon loadSmallIcon(int id) {
    return OwnedIcon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
}

// The shell keeps copies of its own: the old icons go as soon as the new ones
// are loaded.
void loadIcons(TrayIcon& tray) {
    tray.colourIcon = loadSmallIcon(colourIconId);
    tray.greyIcon = loadSmallIcon(greyIconId);
}

NOTIFYICONDATAW iconData(const Shell& shell) {
    const TrayIcon& tray = shell.tray;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray.owner;
    data.uID = iconUid;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = msgTrayIcon;
    const TrayLook look = trayLook(shell.pipeline.settings, shell.pipeline.hooks.removedForFullScreen);
    data.hIcon = look.iconId == greyIconId && tray.greyIcon ? tray.greyIcon.get() : tray.colourIcon.get();
    const std::u16string tip = cutUtf16(look.tooltip, std::min<std::size_t>(tooltipLimit, std::size(data.szTip) - 1));
    std::copy(tip.begin(), tip.end(), data.szTip);  // the rest stays zero: the NUL
    return data;
}

// Adds the icon, or brings an existing one up to date: after the taskbar is
// created again the icon may or may not still be there.
void putUp(Shell& shell) {
    NOTIFYICONDATAW data = iconData(shell);
    if (Shell_NotifyIconW(NIM_ADD, &data) || Shell_NotifyIconW(NIM_MODIFY, &data)) shell.tray.shown = true;
}

void showWindowAgain(HWND window) {
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

// ---- the rules per program ----

std::optional<MenuProgram> programInFront(const Pipeline& pipeline) {
    const std::optional<WindowFacts>& last = pipeline.front.lastProgram;
    if (!last || last->program.exeName.empty()) return std::nullopt;
    return MenuProgram{last->program.exeName, ruleFor(pipeline.front.rules, last->program),
                       pipeline.front.rulesUnreadable};
}

// Notepad is on every Windows; the file is the user's to edit as they like.
void openRulesFile(const Pipeline& pipeline) {
    const std::string& path = pipeline.front.rulesPath;
    if (path.empty()) return;
    writeDefaultRules(path);
    const std::wstring parameters = L"\"" + wide(path) + L"\"";
    ShellExecuteW(nullptr, L"open", L"notepad.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

// ---- end of the rules per program ----

// Turned off while a full-screen program is in front, the hooks come back at
// once, not at the next tick.
void toggleFullScreenPause(Shell& shell) {
    Pipeline& pipeline = shell.pipeline;
    pipeline.settings.fullScreenPause = !pipeline.settings.fullScreenPause;
    saveSettings(pipeline.settings);
    checkFullScreen(pipeline, os::monotonicNanos());
    trayShowState(shell);
}

void runCommand(Shell& shell, HWND window, const TrayCommand& command) {
    switch (command.action) {
        case TrayAction::pressButton:
            // The very message a click on the button sends.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(command.buttonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, command.buttonId)));
            break;
        case TrayAction::showWindow:
            showWindowAgain(window);
            break;
        case TrayAction::showLearnedWords:
            showLearnedWords(shell);
            break;
        case TrayAction::quit:
            // What the quit hotkeys come to in the message loop.
            PostQuitMessage(0);
            break;
        case TrayAction::chooseSecondLanguage:
            chooseSecondLanguage(shell, command.layoutLang);
            break;
        case TrayAction::setRule:
            setRuleInFront(shell.pipeline, command.mode);
            break;
        case TrayAction::openRules:
            openRulesFile(shell.pipeline);
            break;
        case TrayAction::toggleFullScreenPause:
            toggleFullScreenPause(shell);
            break;
        case TrayAction::none:
            break;
    }
}

void openMenu(Shell& shell, HWND window) {
    const OwnedMenu owned(CreatePopupMenu());
    HMENU menu = owned.get();
    if (menu == nullptr) return;
    for (const TrayMenuItem& item :
         trayMenu(shell.pipeline.settings, programInFront(shell.pipeline), !shell.pipeline.thirdLayout.Name.empty())) {
        if (item.id == 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) | (item.grayed ? MF_GRAYED : 0u),
                    item.id, wide(item.text).c_str());
        if (item.radio && item.checked) CheckMenuRadioItem(menu, item.id, item.id, item.id, MF_BYCOMMAND);
        if (item.isDefault) SetMenuDefaultItem(menu, item.id, FALSE);
        if (item.radio) {
            // AppendMenuW has no flag for the dot of a choice among several.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoW(menu, item.id, FALSE, &info);
        }
    }
    POINT at{};
    GetCursorPos(&at);
    // Without the window in front the menu would not close when the user
    // clicks elsewhere; the posted message lets it close at once when asked.
    SetForegroundWindow(window);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
    PostMessageW(window, WM_NULL, 0, 0);
    runCommand(shell, window, trayCommand(chosen));
}

}  // namespace

void trayAdd(Shell& shell) {
    TrayIcon& tray = shell.tray;
    if (shell.window == nullptr) return;
    tray.owner = shell.window;
    tray.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    loadIcons(tray);
    // At logon the taskbar may not be there yet: TaskbarCreated brings the
    // icon up then.
    putUp(shell);
}

void trayShowState(Shell& shell) {
    if (shell.tray.owner == nullptr) return;
    NOTIFYICONDATAW data = iconData(shell);
    if (shell.tray.shown && Shell_NotifyIconW(NIM_MODIFY, &data)) return;
    putUp(shell);
}

void trayRemove(Shell& shell) {
    TrayIcon& tray = shell.tray;
    if (tray.owner == nullptr) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray.owner;
    data.uID = iconUid;
    Shell_NotifyIconW(NIM_DELETE, &data);
    tray.shown = false;
    tray.owner = nullptr;
}

bool trayHandleMessage(Shell& shell, HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    TrayIcon& tray = shell.tray;
    if (tray.owner == nullptr || window != tray.owner) return false;
    if (tray.taskbarCreated != 0 && message == tray.taskbarCreated) {
        // Explorer started again, or the taskbar's DPI changed.
        tray.shown = false;
        loadIcons(tray);
        putUp(shell);
        result = 0;
        return true;
    }
    if (message != msgTrayIcon) return false;
    switch (trayEventFor(LOWORD(lParam))) {
        case TrayEvent::showWindow:
            showWindowAgain(window);
            break;
        case TrayEvent::openMenu:
            openMenu(shell, window);
            break;
        case TrayEvent::none:
            break;
    }
    result = 0;
    return true;
}

}  // namespace klv
