#include "pipeline/pipeline_state.h"

#include "fake_bridge/fake_system.h"
#include "lang/embedded/embedded_data.h"
#include "lang/word_statistics.h"
#include "pipeline/hook_procedures.h"

namespace klv::testing {

void loadLayoutsOnce() {
    static const bool loaded = [] {
        pipeline.enLayout = MakeEN();
        pipeline.altLayout = MakeRU();
        loadBoth(pipeline.enLayout, "en.txt.gz", pipeline.altLayout, "ru.txt.gz");
        return true;
    }();
    (void)loaded;
}

void resetPipelineState(const std::filesystem::path& directory) {
    fake::System& s = fake::sys();
    s.keyboardHook = &keyboardProc;
    s.mouseHook = &mouseProc;
    s.watchedLock = &pipeline.stateMu;
    fake::reset();
    // Whatever a test does, the held keys keep their invariants after every event.
    s.afterEvent = [] {
        std::string broken = heldKeysBroken(pipeline.typing);
        if (!broken.empty()) fake::sys().invariantsBroken.push_back(std::move(broken));
    };
    // As at start-up: the program's window owns what it puts on the clipboard.
    os::setClipboardOwner(fake::programWindow);

    // The layouts stay: built once for the whole run.
    pipeline.typing = {};
    pipeline.front = {};
    pipeline.typing.word.lastPlace = s.foreground;
    pipeline.settings = {};
    pipeline.hooks = {};
    pipeline.mainWindow = s.programWindow;

    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    pipeline.settings.exePath = (directory / "Klavorant.exe").string();
}

}  // namespace klv::testing
