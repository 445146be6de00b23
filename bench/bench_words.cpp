/*
 * Builds the data the benchmarks share on first use and keeps it in function-local statics, so the
 * references handed out stay valid while the benchmarks run. The hard words are drawn from the
 * loaded layouts; boundaryWords turns them and a sample of common words into key sequences, and
 * indexedBoundaryWords copies the result and exchanges its layout pointers. A first call may load
 * statistics, so timing code has to make it before its clock starts.
 */
#include "bench_words.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "hard_words.h"
#include "lang/embedded/embedded_data.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv::bench {
namespace {

// Both pairs correct as the program does: with the spelling sets.
void openSpellingSets(Layout& en, Layout& ru) {
    // Aborts because the callers are constructors run while a static is initialised, with no
    // result to report a failure through.
    if (!openEmbeddedSpellingSet(en, "en") || !openEmbeddedSpellingSet(ru, "ru")) {
        std::fprintf(stderr, "the spelling sets do not open\n");
        std::abort();
    }
}

struct LoadedPair {
    Layout en = MakeEN();
    Layout ru = MakeRU();
    LoadedPair() {
        loadBoth(en, "en.txt.gz", ru, "ru.txt.gz");
        openSpellingSets(en, ru);
    }
};

// One object holds both languages, so asking for either loads both.
const LoadedPair& loadedPair() {
    static const LoadedPair pair;
    return pair;
}

struct IndexedPair {
    Layout en = MakeEN();
    Layout ru = MakeRU();
    IndexedPair() {
        if (!openEmbeddedStatistics(en, "en.txt.gz") || !openEmbeddedStatistics(ru, "ru.txt.gz")) {
            std::fprintf(stderr, "the statistics indexes do not open\n");
            std::abort();
        }
        openSpellingSets(en, ru);
    }
};

const IndexedPair& indexedPair() {
    static const IndexedPair pair;
    return pair;
}

// Common words of ranks [begin, end) with at least two code points, every step-th.
std::vector<std::string> commonWords(const Layout& layout, std::size_t begin, std::size_t end, std::size_t step) {
    std::vector<std::string> out;
    // The step counts ranks, not words kept: 0, 100, 200 and so on, a short word being dropped
    // without a replacement. It must be above 0 or the loop never advances.
    for (std::size_t n = begin; n < end && n < layout.dict.lines(); n += step) {
        const std::string w = layout.dict.line(n);
        if (codePointCount(w) >= 2) out.emplace_back(w);
    }
    return out;
}

}  // namespace

const Layout& loadedEN() {
    return loadedPair().en;
}
const Layout& loadedRU() {
    return loadedPair().ru;
}
const Layout& indexedEN() {
    return indexedPair().en;
}
const Layout& indexedRU() {
    return indexedPair().ru;
}

const Layout& indexedUK() {
    // Kept apart from the pairs, so only a caller that asks for Ukrainian pays for opening it.
    static const Layout uk = [] {
        Layout layout = MakeUK();
        if (!openEmbeddedStatistics(layout, "uk.txt.gz") || !openEmbeddedSpellingSet(layout, "uk")) {
            std::fprintf(stderr, "the Ukrainian index or spelling set does not open\n");
            std::abort();
        }
        return layout;
    }();
    return uk;
}

const std::vector<std::string>& russianHardWords() {
    static const std::vector<std::string> words = hardRussianWords(loadedRU());
    return words;
}
const std::vector<std::string>& englishHardWords() {
    static const std::vector<std::string> words = hardEnglishWords(loadedEN());
    return words;
}

const std::vector<TypedWord>& boundaryWords() {
    static const std::vector<TypedWord> words = [] {
        const Layout& en = loadedEN();
        const Layout& ru = loadedRU();
        std::vector<TypedWord> out;
        // Typed with the keys of its own layout; a word it has no keys for is
        // never typed and stays out.
        const auto add = [&out](const std::string& word, const Layout& own, const Layout* current,
                                const Layout* other) {
            if (auto keys = keysOf(own, word)) out.push_back({std::move(*keys), current, other});
        };
        for (const std::string& w : russianHardWords()) add(w, ru, &ru, &en);
        for (const std::string& w : englishHardWords()) add(w, en, &en, &ru);
        // Words meant for the other layout: typed with the wrong one active.
        for (const std::string& w : commonWords(ru, 0, 200000, 100)) add(w, ru, &en, &ru);
        // Twice the Russian step: at most 1,000 ranks against 2,000, in line with the sizes of the
        // hard sets.
        for (const std::string& w : commonWords(en, 0, 200000, 200)) add(w, en, &ru, &en);
        return out;
    }();
    return words;
}

const std::vector<TypedWord>& indexedBoundaryWords() {
    static const std::vector<TypedWord> words = [] {
        std::vector<TypedWord> out = boundaryWords();
        // Tells the layouts apart by address. boundaryWords stores only these two pointers; a
        // third layout added there would need its own case here.
        auto swap = [](const Layout* l) { return l == &loadedEN() ? &indexedEN() : &indexedRU(); };
        for (TypedWord& w : out) {
            w.current = swap(w.current);
            w.other = swap(w.other);
        }
        return out;
    }();
    return words;
}

Percentiles percentiles(std::vector<double> micros) {
    Percentiles p;
    // Leaves the figures at 0; further down, size() - 1 would wrap round and back() would have no
    // element.
    if (micros.empty()) return p;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        // Nearest rank, rounded by the added 0.5: for 3,000 values p99 gives 0.99 * 2999 + 0.5 =
        // 2969.51, so index 2969, and p50 gives index 1500.
        auto i = static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1) + 0.5);
        return micros[std::min(i, micros.size() - 1)];
    };
    p.p50 = at(0.50);
    p.p99 = at(0.99);
    p.max = micros.back();
    double sum = 0;
    for (double m : micros) sum += m;
    p.mean = sum / static_cast<double>(micros.size());
    return p;
}

}  // namespace klv::bench
