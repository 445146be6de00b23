#include "pipeline/second_language.h"

#include <mutex>
#include <string>
#include <utility>

#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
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
    // Built before the lock: finding the embedded data asks the system, and
    // nothing that asks the system runs while a key may be waiting for stateMu.
    Layout layout = secondLayout(layoutLang);
    {
        std::lock_guard lock(p.stateMu);
        if (p.settings.layoutLang == layoutLang) return false;
        p.altLayout = std::move(layout);
        p.settings.layoutLang = std::string(layoutLang);
        forgetWordAndUndo(p.typing.word);
    }
    saveSettings(p.settings);
    return true;
}

std::string_view otherSecondLanguage(std::string_view layoutLang) {
    return layoutLang == "uk" ? "ru" : "uk";
}

}  // namespace klv
