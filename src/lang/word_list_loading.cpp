// load, apart from the rest of the statistics: only a binary that carries the
// word lists (embeddedWordList) links it. Klavorant.exe carries the built
// statistics indexes instead.
#include <thread>

#include "lang/word_statistics.h"

namespace klv {

void load(Layout& layout, std::string_view name) {
    layout.dict.clear();
    auto bytes = embeddedWordList(name);
    if (!bytes) return;
    loadGzip(layout, *bytes);
}

void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName) {
    std::thread other([&] { load(second, secondName); });
    load(first, firstName);
    other.join();
}

}  // namespace klv
