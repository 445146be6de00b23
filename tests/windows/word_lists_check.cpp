// Loads the word lists from the executable's own resources and checks a few
// ranks of the shipped lists, to show that the resources arrive intact; then
// opens the statistics indexes carried beside them, read in place, and checks
// that they answer as the lists loaded here do, and the spelling sets.
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "lang/embedded/embedded_data.h"
#include "lang/keyboard_layout.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
#include "lang/typo_correction.h"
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
    if (klv::embeddedData("NO_SUCH_RESOURCE")) {
        std::printf("NO_SUCH_RESOURCE: found, but the image carries no such resource\n");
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

    // Every 37th line of each list: the same rank, and the same score up to
    // the last bits. The index holds the logarithms the native build computed,
    // bit for bit (the native tests check that); the logarithm of this
    // runtime may round an odd value the other way.
    for (const char* list : {"en.txt.gz", "ru.txt.gz", "uk.txt.gz"}) {
        const std::string name = list;
        const klv::Layout& loaded = name == "en.txt.gz" ? en : name == "ru.txt.gz" ? ru : uk;
        klv::Layout indexed = layoutFor(name);
        if (!klv::openEmbeddedStatistics(indexed, list)) {
            std::printf("%s: the statistics index does not open\n", list);
            ++failures;
            continue;
        }
        int mismatches = 0, lastBits = 0;
        std::size_t compared = 0;
        for (std::size_t n = 0; n < loaded.dict.lines(); n += 37, ++compared) {
            const std::string word(loaded.dict.line(n));
            const double a = klv::score(indexed, word), b = klv::score(loaded, word);
            lastBits += std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b);
            if (klv::rank(indexed, word) != klv::rank(loaded, word) || std::fabs(a - b) > 1e-12 * std::fabs(b)) {
                std::printf("  %s: rank %lld / %lld, score %.17g / %.17g\n", word.c_str(),
                            static_cast<long long>(klv::rank(indexed, word)),
                            static_cast<long long>(klv::rank(loaded, word)), a, b);
                ++mismatches;
            }
        }
        std::printf("%s: statistics index, %zu words compared with the list, %d differ (%d scores in the last bits)\n",
                    list, compared, mismatches, lastBits);
        if (mismatches != 0 || compared == 0) ++failures;
    }
    // The spelling sets arrive as resources and are read in place: a few
    // words each set holds or not, and a correct word the list lacks left
    // alone by Correct only once its set is open.
    struct SpellingCase {
        const char* language;
        const char* word;
        bool held;
    };
    const SpellingCase spellingCases[] = {
        {"en", "bracketing", true}, {"en", "helllo", false}, {"ru", "Москва", true},      {"ru", "москва", false},
        {"ru", "отряхнем", true},   {"ru", "превет", false}, {"uk", "ознайомтеся", true}, {"uk", "привит", false},
    };
    for (const SpellingCase& c : spellingCases) {
        klv::Layout layout = layoutFor(std::string(c.language) + ".txt.gz");
        const bool opened = klv::openEmbeddedSpellingSet(layout, c.language);
        const bool held = opened && layout.spelling.contains(c.word);
        std::printf("spelling set %s %s: %s (expected %s)\n", c.language, c.word,
                    !opened ? "does not open"
                    : held  ? "held"
                            : "not held",
                    c.held ? "held" : "not held");
        if (held != c.held || !opened) ++failures;
    }
    ru.spelling = {};
    const bool before = klv::Correct(ru, "отряхнем", {}).has_value();
    const bool opened = klv::openEmbeddedSpellingSet(ru, "ru");
    const bool after = klv::Correct(ru, "отряхнем", {}).has_value();
    std::printf("Correct ru отряхнем: %s without the set, %s with it\n", before ? "corrected" : "left",
                after ? "corrected" : "left");
    if (!before || !opened || after) ++failures;

    std::printf("%s\n", failures == 0 ? "word lists OK" : "word lists FAILED");
    return failures == 0 ? 0 : 1;
}
