#include "persistence/second_language_choice.h"

#include "bridge/layout_switching.h"

namespace klv {

std::string startLayoutLang(const Settings& settings, std::span<const os::Handle> installedLayouts) {
    if (settings.layoutLangGiven) return settings.layoutLang == "uk" ? "uk" : "ru";
    bool russian = false, ukrainian = false;
    for (os::Handle hkl : installedLayouts) {
        russian = russian || primaryLanguage(hkl) == langRussian;
        ukrainian = ukrainian || primaryLanguage(hkl) == langUkrainian;
    }
    // A user with one of the two layouts types that language; with both (or
    // neither) the interface language is the best guess there is.
    if (ukrainian != russian) return ukrainian ? "uk" : "ru";
    return settings.uiLang == "uk" ? "uk" : "ru";
}

}  // namespace klv
