#include "shell/program_messages.h"

#include <wtsapi32.h>

#include "pipeline/fix_jobs.h"
#include "pipeline/full_screen.h"
#include "pipeline/held_keys.h"
#include "pipeline/hook_health.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"
#include "shell/main_window.h"
#include "shell/tray_icon.h"

namespace klv {

namespace {

constexpr UINT_PTR hookCheckTimer = 1;
// No hook runs while a full-screen program has them removed, and Wine sends no
// foreground event: what is in front is looked at on a timer of its own.
constexpr UINT_PTR fullScreenTimer = 2;
// Not declared by every SDK for the Windows versions this program targets.
constexpr DWORD eventSystemDesktopSwitch = 0x0020;

// Lock screen, Ctrl+Alt+Del and elevation prompts run on a desktop of their
// own, whose keys the hooks never see. Like the input hooks, an event hook
// carries no pointer of its own: it reaches the program's one pipeline.
void CALLBACK onDesktopSwitch(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) noexcept {
    try {
        forgetTyping(pipeline);
    } catch (...) {
        // A lock that cannot be taken: the next boundary decides on a stale word.
    }
}

}  // namespace

bool startWatchingInput(Shell& shell) {
    if (!installHooks(shell.pipeline.hooks)) {
        os::removeHook(shell.pipeline.hooks.keyboard);
        os::removeHook(shell.pipeline.hooks.mouse);
        shell.pipeline.hooks = {};
        return false;
    }
    SetTimer(shell.window, hookCheckTimer, hookCheckMillis, nullptr);
    SetTimer(shell.window, fullScreenTimer, fullScreenCheckMillis, nullptr);
    WTSRegisterSessionNotification(shell.window, NOTIFY_FOR_THIS_SESSION);
    SetWinEventHook(eventSystemDesktopSwitch, eventSystemDesktopSwitch, nullptr, onDesktopSwitch, 0, 0,
                    WINEVENT_OUTOFCONTEXT);
    return true;
}

bool handleProgramMessage(Shell& shell, UINT message, WPARAM wParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case msgRunJobs:
            runJobs(shell.pipeline);
            return true;
        case msgAutoChanged:
            onAutoChanged(shell);
            return true;
        case msgQuit:
            PostQuitMessage(0);
            return true;
        case WM_TIMER:
            if (wParam == flightTimerId) {
                flightTimerFired(shell.pipeline);
                return true;
            }
            if (wParam == fullScreenTimer) {
                if (checkFullScreen(shell.pipeline, os::monotonicNanos())) trayShowState(shell);
                return true;
            }
            if (wParam != hookCheckTimer) return false;
            checkHooks(shell.pipeline);
            return true;
        case WM_WTSSESSION_CHANGE:
            if (wParam == WTS_SESSION_UNLOCK)
                reinstallHooks(shell.pipeline);
            else if (wParam == WTS_SESSION_LOCK)
                forgetTyping(shell.pipeline);
            return true;
        case WM_POWERBROADCAST:
            // Sent at every resume, whether or not a user is there yet.
            if (wParam == PBT_APMRESUMEAUTOMATIC) reinstallHooks(shell.pipeline);
            result = TRUE;
            return true;
        default:
            return false;
    }
}

}  // namespace klv
