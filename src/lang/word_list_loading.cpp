// Part of the library that carries the word lists (klv_word_lists), not of
// klv_lang: only a binary that carries them can load them. Klavorant.exe
// carries the built statistics indexes instead.
#include <thread>

#include "lang/word_statistics.h"

namespace klv {

void load(Layout& layout, std::string_view name) {
    auto bytes = embeddedWordList(name);
    loadGzip(layout, bytes ? *bytes : std::span<const unsigned char>());
}

void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName) {
    std::thread other([&] { load(second, secondName); });
    load(first, firstName);
    other.join();
}

}  // namespace klv
