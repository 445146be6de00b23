// Start-up and the message loop. One thread does everything: the window, the
// hooks (called by the system while this thread waits for messages) and the
// fix jobs the hooks queue.
#include "shell/main_window.h"

#include "lang/keyboard_layout.h"
#include "lang/statistics_index.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"
#include "shell/ui_texts.h"

namespace {

constexpr wchar_t mutexName[] = L"Brennwick.Klavorant2";

// The hook procedures with the system's calling convention (it differs from
// the default one on 32-bit Windows).
LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    return klv::keyboardProc(code, wParam, lParam);
}
LRESULT CALLBACK mouseHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    return klv::mouseProc(code, wParam, lParam);
}

void buildLayouts() {
    using namespace klv;
    enLayout = MakeEN();
    const char* altList = "uk.txt.gz";
    if (layoutLang == "uk") {
        altLayout = MakeUK();
    } else {
        layoutLang = "ru";
        altLayout = MakeRU();
        altList = "ru.txt.gz";
    }
    // The statistics were built with the executable: here they are only
    // pointed at, read in place. A list whose index cannot be read leaves
    // its layout without statistics, as a list that cannot be read does.
    openEmbeddedStatistics(enLayout, "en.txt.gz");
    openEmbeddedStatistics(altLayout, altList);
}

// Runs until the quit message or a failing wait.
void messageLoop() {
    using namespace klv;
    MSG msg{};
    for (;;) {
        const int r = static_cast<int>(GetMessageW(&msg, nullptr, 0, 0));
        if (r <= 0) return;
        if (msg.hwnd == nullptr) {
            switch (msg.message) {
                case msgRunJobs:
                    runJobs();
                    continue;
                case msgAutoChanged:
                    saveSettings();
                    SetWindowTextW(autoBtn, wide(autoLabel()).c_str());
                    repaintButtons();
                    continue;
                case msgQuit:
                    PostQuitMessage(0);
                    continue;
                default:
                    break;
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int startAndRun() {
    using namespace klv;
    // A C++ thread is an OS thread for its whole life: the window, the hooks,
    // the thread messages and mainThreadId all belong to this one.
    exePath = os::executablePath();

    // Never closed: the name must stay taken for as long as this copy runs.
    CreateMutexW(nullptr, FALSE, mutexName);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // uiLang is still empty here, so this is always the English text.
        MessageBoxW(nullptr, wide(T("already")).c_str(), boxCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }

    loadSettings();
    if (!uiTexts.contains(uiLang)) uiLang = detectUILang();
    buildLayouts();
    mainThreadId = GetCurrentThreadId();
    createWindow();

    HINSTANCE module = GetModuleHandleW(nullptr);
    // The hooks end with the process; nothing ever removes them.
    SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, module, 0);
    SetWindowsHookExW(WH_MOUSE_LL, mouseHook, module, 0);

    messageLoop();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        return startAndRun();
    } catch (...) {
        // Out of memory at start-up: there is nothing sensible to show, but
        // the exit code need not claim success.
        return 1;
    }
}
