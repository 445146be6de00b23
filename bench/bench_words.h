// What the benchmarks share: the loaded layouts, the word sets and the keys
// that type a word.
//
// Two copies of each layout: one whose statistics index load built in memory,
// one read in place from the index the build made (what the program and the
// CLI use). The indexes are the same; the benchmarks time both, side by side,
// since their bytes lie in different memory.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "lang/keyboard_layout.h"

namespace klv::bench {

const Layout& loadedEN();
const Layout& loadedRU();
const Layout& indexedEN();
const Layout& indexedRU();
// The Ukrainian layout read in place, for three layouts at once.
const Layout& indexedUK();

// The hard sets of the typo search, built once.
const std::vector<std::string>& russianHardWords();
const std::vector<std::string>& englishHardWords();

// A word typed at the word boundary: the keys, the layout active while they
// were typed and the other layout.
struct TypedWord {
    std::vector<Key> keys;
    const Layout* current;
    const Layout* other;
};
// Hard words typed in their own layout, plus the same count of common words of
// each language typed with the other layout active: the mix a boundary sees.
const std::vector<TypedWord>& boundaryWords();
// The same words on the layouts read from the indexes.
const std::vector<TypedWord>& indexedBoundaryWords();

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0, mean = 0;  // microseconds
};
Percentiles percentiles(std::vector<double> micros);

inline double microsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace klv::bench
