#include "shell/program_messages.h"

#include <wtsapi32.h>

#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/hook_health.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"
#include "shell/tray_icon.h"

namespace klv {

namespace {

constexpr UINT_PTR hookCheckTimer = 1;
// Not declared by every SDK for the Windows versions this program targets.
constexpr DWORD eventSystemDesktopSwitch = 0x0020;

// Lock screen, Ctrl+Alt+Del and elevation prompts run on a desktop of their
// own, whose keys the hooks never see.
void CALLBACK onDesktopSwitch(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) noexcept {
    try {
        forgetTyping(pipeline);
    } catch (...) {
        // A lock that cannot be taken: the next boundary decides on a stale word.
    }
}

}  // namespace

bool startWatchingInput(HWND window) {
    if (!installHooks(pipeline.hooks)) {
        os::removeHook(pipeline.hooks.keyboard);
        os::removeHook(pipeline.hooks.mouse);
        pipeline.hooks = {};
        return false;
    }
    SetTimer(window, hookCheckTimer, hookCheckMillis, nullptr);
    WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    SetWinEventHook(eventSystemDesktopSwitch, eventSystemDesktopSwitch, nullptr, onDesktopSwitch, 0, 0,
                    WINEVENT_OUTOFCONTEXT);
    return true;
}

bool handleProgramMessage(UINT message, WPARAM wParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case msgRunJobs:
            runJobs(pipeline);
            return true;
        case msgAutoChanged:
            saveSettings(pipeline.settings);
            SetWindowTextW(autoBtn, wide(autoLabel()).c_str());
            repaintButtons();
            trayShowState();
            return true;
        case msgQuit:
            PostQuitMessage(0);
            return true;
        case WM_TIMER:
            if (wParam != hookCheckTimer) return false;
            checkHooks(pipeline);
            return true;
        case WM_WTSSESSION_CHANGE:
            if (wParam == WTS_SESSION_UNLOCK)
                reinstallHooks(pipeline);
            else if (wParam == WTS_SESSION_LOCK)
                forgetTyping(pipeline);
            return true;
        case WM_POWERBROADCAST:
            // Sent at every resume, whether or not a user is there yet.
            if (wParam == PBT_APMRESUMEAUTOMATIC) reinstallHooks(pipeline);
            result = TRUE;
            return true;
        default:
            return false;
    }
}

}  // namespace klv
