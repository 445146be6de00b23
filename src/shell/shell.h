// The shell's one record: the window and its controls, their font, the icon
// in the notification area and the learned-words dialog, beside the pipeline
// they show and change. Start-up owns it for the whole run; the window
// procedures find it through their windows.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "shell/owned_handles.h"

namespace klv {

struct Pipeline;

// The icon in the notification area (tray_icon.h).
struct TrayIcon {
    HWND owner = nullptr;  // null while the icon is not wanted: before it is added, after it is removed
    UINT taskbarCreated = 0;
    bool shown = false;  // the shell has the icon, as far as the program knows
    // At the small-icon size of the system's DPI; the grey one is null when
    // it could not be loaded, and the coloured one stands in for it.
    OwnedIcon colourIcon, greyIcon;
};

// The learned-words dialog (learned_words_window.h), while it is open.
struct LearnedWordsDialog {
    HWND dialog = nullptr;
    OwnedFont font;
};

struct Shell {
    explicit Shell(Pipeline& of) : pipeline(of) {}

    Pipeline& pipeline;
    HWND window = nullptr;
    // The controls of the window, set once by createWindow.
    HWND helpWnd = nullptr, autoBtn = nullptr, spellBtn = nullptr, startBtn = nullptr, langBtn = nullptr,
         secondLangBtn = nullptr;
    OwnedFont uiFont;  // of all six controls; replaced when the window moves to another DPI
    TrayIcon tray;
    LearnedWordsDialog learned;

    // The windows may outlive the record (a quit leaves the window up as the
    // process ends): a message that still reaches them then finds no record.
    ~Shell() {
        for (HWND w : {window, learned.dialog})
            if (w != nullptr) SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    }
};

// The record a window of the shell was created with (the lpParam of
// CreateWindowExW). Kept in the window at WM_NCCREATE, the first message that
// carries it; null for the messages before that one.
inline Shell* shellOf(HWND window, UINT message, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* shell = static_cast<Shell*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
        return shell;
    }
    return reinterpret_cast<Shell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace klv
