// Start-up and the message loop. One thread does everything: the window, the
// hooks (called by the system while this thread waits for messages) and the
// fix jobs the hooks queue.
#include "shell/main_window.h"

#include "bridge/focus_and_integrity.h"
#include "bridge/layout_switching.h"
#include "lang/embedded/embedded_data.h"
#include "lang/keyboard_layout.h"
#include "persistence/second_language_choice.h"
#include "persistence/settings.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/left_alone.h"
#include "pipeline/second_language.h"
#include "shell/learned_words_window.h"
#include "shell/program_messages.h"
#include "shell/tray_icon.h"
#include "shell/ui_texts.h"

namespace {

constexpr wchar_t mutexName[] = L"Brennwick.Klavorant2";

void buildLayouts(klv::Pipeline& p) {
    using namespace klv;
    p.enLayout = MakeEN();
    // The statistics and the spelling sets were built with the executable:
    // here they are only pointed at, read in place. A list whose index cannot
    // be read leaves its layout without statistics, as a list that cannot be
    // read does; without its spelling set a layout corrects by the list alone.
    openEmbeddedStatistics(p.enLayout, "en.txt.gz");
    openEmbeddedSpellingSet(p.enLayout, "en");
    p.altLayout = secondLayout(p.settings.layoutLang);
    if (russianAndUkrainian(layoutsList())) p.thirdLayout = secondLayout(otherSecondLanguage(p.settings.layoutLang));
}

// Runs until the quit message or a failing wait. The program's own messages go
// to its window, so this loop and any modal loop dispatch them alike.
void messageLoop(const klv::Shell& shell) {
    MSG msg{};
    for (;;) {
        const int r = static_cast<int>(GetMessageW(&msg, nullptr, 0, 0));
        if (r <= 0) return;
        // Tab, Enter and Escape move and act in the learned-words dialog as
        // in any dialog.
        if (HWND learned = shell.learned.dialog; learned != nullptr && IsDialogMessageW(learned, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int startAndRun() {
    using namespace klv;
    // A C++ thread is an OS thread for its whole life: the window, the hooks
    // and the messages they post all belong to this one. The hooks, which
    // carry no pointer, reach the program's one pipeline by themselves; the
    // shell reaches it through its record, which lives for the whole run.
    Shell shell(pipeline);
    Settings& settings = shell.pipeline.settings;
    settings.exePath = os::executablePath();

    // Never closed: the name must stay taken for as long as this copy runs.
    CreateMutexW(nullptr, FALSE, mutexName);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // uiLang is still empty here, so this is always the English text.
        MessageBoxW(nullptr, wide(T(settings.uiLang, "already")).c_str(), boxCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }

    loadSettings(settings);
    startProgramRules(shell.pipeline);
    if (!uiTexts.contains(settings.uiLang)) settings.uiLang = detectUILang();
    settings.layoutLang = startLayoutLang(settings, layoutsList());
    buildLayouts(shell.pipeline);
    HWND window = createWindow(shell);
    shell.pipeline.mainWindow = reinterpret_cast<os::Handle>(window);
    // The clipboard needs an owner for a conversion to put the user's text back.
    os::setClipboardOwner(shell.pipeline.mainWindow);
    os::startFocusWatch();

    // Without its hooks the program would sit there doing nothing, unnoticed.
    if (!startWatchingInput(shell)) {
        MessageBoxW(nullptr, wide(T(settings.uiLang, "err_hook")).c_str(), boxCaption, MB_OK | MB_ICONERROR);
        return 1;
    }

    messageLoop(shell);
    // A quit hotkey ends the loop with the window still up, and the process
    // ends without destroying it: the icon would linger until hovered.
    trayRemove(shell);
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
