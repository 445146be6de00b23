// The layouts of the shipped lists as the program has them: the statistics
// and the spelling set of their language.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lang/embedded/embedded_data.h"
#include "lang/keyboard_layout.h"
#include "lang/spelling_set.h"
#include "word_lists_fixture.h"

namespace klv::testing {

inline const Layout& withSpelling(const Layout& (*loaded)()) {
    static std::map<const Layout& (*)(), Layout> layouts;
    auto it = layouts.find(loaded);
    if (it == layouts.end()) {
        Layout layout = loaded();
        const std::string language = layout.Name;  // "en", "ru" or "uk"
        EXPECT_TRUE(openEmbeddedSpellingSet(layout, language)) << language;
        it = layouts.emplace(loaded, std::move(layout)).first;
    }
    return it->second;
}

inline const Layout& spellingEN() {
    return withSpelling(loadedEN);
}
inline const Layout& spellingRU() {
    return withSpelling(loadedRU);
}
inline const Layout& spellingUK() {
    return withSpelling(loadedUK);
}

}  // namespace klv::testing
