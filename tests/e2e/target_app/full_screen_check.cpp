// The full-screen check against real windows under Wine on the scenario's
// display, and what it costs: the editor (target_app.exe) in front leaves the
// hooks, the editor started as a full-screen program has them removed, and
// the editor in front again brings them back. Both must be running; the
// check's own window, as the program's own, never counts. Writes what it
// found to OUT_FILE and exits non-zero on a mismatch.
//
//   full_screen_check.exe OUT_FILE
//
// The costs are of checkFullScreen as the program's timer calls it: in front
// of a window it has seen before (the usual tick), of one seen for the first
// time (its process looked up), and of the calls that remove or install the
// hooks.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <string>

#include "pipeline/full_screen.h"
#include "pipeline/hook_health.h"
#include "pipeline/hook_procedures.h"

namespace {

std::string out;
int failures = 0;

void note(const char* format, double value) {
    char line[160];
    std::snprintf(line, sizeof line, format, value);
    out += line;
    out += "\n";
}

void check(bool ok, const char* what) {
    out += ok ? "ok   " : "FAIL ";
    out += what;
    out += "\n";
    if (!ok) ++failures;
}

void pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
}

void bringToFront(HWND window) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    pump();
}

double microsSince(std::int64_t start) {
    return static_cast<double>(klv::os::monotonicNanos() - start) / 1000.0;
}

// One check, timed; its result in changed.
double timedCheck(bool& changed) {
    const std::int64_t start = klv::os::monotonicNanos();
    changed = klv::checkFullScreen(klv::pipeline, start);
    return microsSince(start);
}

double meanOfChecks(int rounds) {
    const std::int64_t start = klv::os::monotonicNanos();
    for (int i = 0; i < rounds; ++i) klv::checkFullScreen(klv::pipeline, klv::os::monotonicNanos());
    return microsSince(start) / rounds;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 2;
    const std::wstring outPath = argv[1];
    LocalFree(argv);

    HWND editor = FindWindowW(nullptr, L"Klavorant E2E Target");
    HWND full = FindWindowW(nullptr, L"Klavorant E2E Full Screen");
    if (editor == nullptr || full == nullptr) return 3;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"KlavorantFullScreenCheck";
    RegisterClassExW(&wc);
    HWND own = CreateWindowExW(0, wc.lpszClassName, L"own", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (own == nullptr) return 3;

    klv::Pipeline& p = klv::pipeline;
    check(klv::installHooks(p.hooks), "the hooks install");
    bool changed = false;

    bringToFront(editor);
    timedCheck(changed);
    check(!changed && p.hooks.keyboard != 0, "a framed window in front leaves the hooks");
    note("check in front of a window seen before: %.1f us", meanOfChecks(200));

    bringToFront(own);
    timedCheck(changed);
    check(!changed && p.hooks.keyboard != 0, "the program's own window covering the screen leaves the hooks");

    bringToFront(full);
    p.front.known.clear();
    note("check at a change to a full-screen window seen for the first time, hooks removed: %.1f us",
         timedCheck(changed));
    check(changed && p.hooks.keyboard == 0 && p.hooks.mouse == 0 && p.hooks.removedForFullScreen,
          "a window without a frame covering the screen has the hooks removed");
    note("check while the full-screen window stays in front: %.1f us", meanOfChecks(200));
    check(p.hooks.keyboard == 0, "and they stay removed");

    bringToFront(editor);
    note("check at a change back to a window seen before, hooks installed: %.1f us", timedCheck(changed));
    check(changed && p.hooks.keyboard != 0 && p.hooks.mouse != 0 && !p.hooks.removedForFullScreen,
          "the editor in front again brings them back");

    {
        // Where the time goes: each system call of a check, in front of the editor.
        klv::os::rect bounds;
        const klv::os::Handle w = reinterpret_cast<klv::os::Handle>(editor);
        struct Part {
            const char* what;
            void (*call)(klv::os::Handle, klv::os::rect&);
        };
        const Part parts[] = {
            {"GetForegroundWindow", [](klv::os::Handle, klv::os::rect&) { klv::os::foregroundWindow(); }},
            {"GetWindowThreadProcessId", [](klv::os::Handle h, klv::os::rect&) { klv::os::windowProcess(h); }},
            {"GetKeyboardLayout",
             [](klv::os::Handle h, klv::os::rect&) { klv::os::keyboardLayout(klv::os::windowThread(h)); }},
            {"GetGUIThreadInfo",
             [](klv::os::Handle h, klv::os::rect&) {
                 klv::os::Handle f = 0;
                 klv::os::guiThreadFocus(klv::os::windowThread(h), f);
             }},
            {"GetClassNameW", [](klv::os::Handle h, klv::os::rect&) { klv::os::windowClassName(h); }},
            {"GetWindowLongPtrW", [](klv::os::Handle h, klv::os::rect&) { klv::os::windowStyle(h); }},
            {"GetWindowRect", [](klv::os::Handle h, klv::os::rect& r) { klv::os::windowRect(h, r); }},
            {"MonitorFromWindow and GetMonitorInfoW",
             [](klv::os::Handle h, klv::os::rect& r) { klv::os::monitorRect(h, r); }},
            {"SHQueryUserNotificationState", [](klv::os::Handle, klv::os::rect&) { klv::os::userNotificationState(); }},
        };
        for (const Part& part : parts) {
            const std::int64_t start = klv::os::monotonicNanos();
            for (int i = 0; i < 200; ++i) part.call(w, bounds);
            const std::string format = std::string("  ") + part.what + ": %.1f us";
            note(format.c_str(), microsSince(start) / 200);
        }
    }

    // Foreground changes between two windows seen before, without a pause.
    double changes = 0;
    for (int i = 0; i < 20; ++i) {
        bringToFront(i % 2 == 0 ? own : editor);
        changes += timedCheck(changed);
    }
    note("check at a change between two windows seen before: %.1f us", changes / 20);
    bringToFront(full);
    p.front.known.clear();
    timedCheck(changed);
    check(changed && p.hooks.keyboard == 0, "the full-screen program in front again removes them again");

    out += failures == 0 ? "full screen OK\n" : "full screen FAILED\n";
    HANDLE file =
        CreateFileW(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    return failures == 0 ? 0 : 1;
}
