#include "pipeline/second_language.h"

#include <mutex>
#include <string>
#include <utility>

#include "lang/embedded/embedded_data.h"
#include "persistence/settings.h"
#include "pipeline/key_capture.h"

namespace klv {

Layout secondLayout(std::string_view layoutLang) {
    const bool ukrainian = layoutLang == "uk";
    Layout layout = ukrainian ? MakeUK() : MakeRU();
    // Reading an index and a spelling set in place takes well under a
    // millisecond: no list is decompressed, so the change can happen while
    // the user waits.
    openEmbeddedStatistics(layout, ukrainian ? "uk.txt.gz" : "ru.txt.gz");
    openEmbeddedSpellingSet(layout, ukrainian ? "uk" : "ru");
    return layout;
}

bool setSecondLanguage(Pipeline& p, std::string_view layoutLang) {
    if (layoutLang != "ru" && layoutLang != "uk") return false;
    // With both Cyrillic languages built the choice only says which one is
    // preferred. Otherwise the layout is built before the lock: finding the
    // embedded data asks the system, and nothing that asks the system runs
    // while a key may be waiting for stateMu.
    const bool both = p.thirdLayout.Name == layoutLang;
    Layout layout = both ? Layout{} : secondLayout(layoutLang);
    {
        std::lock_guard lock(p.stateMu);
        if (p.settings.layoutLang == layoutLang) return false;
        if (both)
            std::swap(p.altLayout, p.thirdLayout);
        else
            p.altLayout = std::move(layout);
        p.settings.layoutLang = std::string(layoutLang);
        // The undo and the language of the words before point at the layouts.
        forgetWordAndUndo(p.typing.word);
        p.typing.word.recent = nullptr;
    }
    saveSettings(p.settings);
    return true;
}

std::string_view otherSecondLanguage(std::string_view layoutLang) {
    return layoutLang == "uk" ? "ru" : "uk";
}

}  // namespace klv
