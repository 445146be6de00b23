#include "pipeline/pipeline_state.h"

#include "fake_bridge/fake_system.h"
#include "lang/word_statistics.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/held_keys.h"
#include "pipeline/key_capture.h"
#include "pipeline/left_alone.h"
#include "pipeline/typing_state.h"

namespace klv::testing {

void loadLayoutsOnce() {
    static const bool loaded = [] {
        enLayout = MakeEN();
        altLayout = MakeRU();
        loadBoth(enLayout, "en.txt.gz", altLayout, "ru.txt.gz");
        return true;
    }();
    (void)loaded;
}

void resetPipelineState(const std::filesystem::path& directory) {
    fake::System& s = fake::sys();
    s.keyboardHook = &keyboardProc;
    s.mouseHook = &mouseProc;
    s.watchedLock = &stateMu;
    fake::reset();
    // As at start-up: the program's window owns what it puts on the clipboard.
    os::setClipboardOwner(fake::programWindow);

    keyBuf.clear();
    wordLeftAlone = false;
    forgetIntegrityAnswers();
    shiftHeld = false;
    otherKeyInShift = false;
    shiftTimes.clear();
    lastWindow = s.foreground;
    lastJob.reset();
    keysSinceFix = 0;
    while (jobQueue.tryTake()) {
    }
    heldKeys.clear();
    replayingKeys.clear();
    ownEventsPending = 0;
    jobRunning = false;
    mainWindow = s.programWindow;

    autoEnabled = true;
    spellEnabled = true;
    layoutLang = "ru";
    exceptions.clear();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    exePath = (directory / "Klavorant.exe").string();
}

}  // namespace klv::testing
