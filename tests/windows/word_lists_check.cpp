// Loads the word lists from the executable's own resources and checks a few
// ranks of the shipped lists, to show that the resources arrive intact.
#include <cstdio>
#include <string>

#include "lang/keyboard_layout.h"
#include "lang/word_statistics.h"

namespace {

struct RankCase {
    const char* list;
    const char* word;
    std::int64_t rank;
};

klv::Layout layoutFor(const std::string& list) {
    if (list == "en.txt.gz") return klv::MakeEN();
    if (list == "ru.txt.gz") return klv::MakeRU();
    return klv::MakeUK();
}

}  // namespace

int main() {
    int failures = 0;
    for (const char* list : {"en.txt.gz", "ru.txt.gz", "uk.txt.gz"}) {
        const auto bytes = klv::embeddedWordList(list);
        std::printf("%s: %zu bytes\n", list, bytes ? bytes->size() : std::size_t{0});
        if (!bytes || bytes->size() < 18) ++failures;
    }
    if (klv::embeddedWordList("de.txt.gz")) {
        std::printf("de.txt.gz: found, but no such list is carried\n");
        ++failures;
    }

    static const RankCase cases[] = {
        {"en.txt.gz", "the", 0},      {"en.txt.gz", "charge", 1000},
        {"ru.txt.gz", "привет", 761}, {"ru.txt.gz", "ленков", 399999},  // the last line: the whole list arrived
        {"uk.txt.gz", "школа", 1000}, {"uk.txt.gz", "ghbdtn", klv::noRank},
    };
    klv::Layout en = layoutFor("en.txt.gz");
    klv::Layout ru = layoutFor("ru.txt.gz");
    klv::Layout uk = layoutFor("uk.txt.gz");
    klv::loadBoth(en, "en.txt.gz", ru, "ru.txt.gz");
    klv::load(uk, "uk.txt.gz");
    for (const RankCase& c : cases) {
        const std::string list = c.list;
        const klv::Layout& layout = list == "en.txt.gz" ? en : list == "ru.txt.gz" ? ru : uk;
        const std::int64_t got = klv::rank(layout, c.word);
        std::printf("rank %s %s = %lld (expected %lld)\n", c.list, c.word, static_cast<long long>(got),
                    static_cast<long long>(c.rank));
        if (got != c.rank) ++failures;
    }
    std::printf("%s\n", failures == 0 ? "word lists OK" : "word lists FAILED");
    return failures == 0 ? 0 : 1;
}
