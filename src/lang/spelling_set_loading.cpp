// Part of the library that carries the sets (klv_statistics_index), not of
// klv_lang: only a binary that carries them can look for them.
#include "lang/keyboard_layout.h"
#include "lang/spelling_set.h"

namespace klv {

bool openEmbeddedSpellingSet(Layout& layout, std::string_view language) {
    const auto bytes = embeddedSpellingSet(language);
    if (!bytes) return false;
    const std::optional<SpellingSet> set = openSpellingSet(*bytes);
    if (!set) return false;
    layout.spelling = *set;
    return true;
}

}  // namespace klv
