// The hard word sets of the typo-search benchmarks and the exactness test:
// rare real words and misspellings of mid-length words, drawn from a shipped
// list with a fixed seed so every run and every machine sees the same words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"

namespace klv::bench {

// A small generator whose output does not depend on the standard library
// (the distributions of <random> differ between implementations).
struct SeededRandom {
    std::uint64_t state;
    std::uint64_t next();
    // Uniform in [0, bound), bound > 0.
    std::uint64_t below(std::uint64_t bound);
};

struct HardWordOptions {
    std::size_t count = 1000;
    std::uint64_t seed = 1;
    std::uint32_t realRankBegin = 80000;   // rare real words: ranks [begin, end)
    std::uint32_t realRankEnd = 400000;    // clipped to the list
    std::uint32_t sourceRankEnd = 200000;  // misspelt words come from ranks [0, end)
    std::size_t sourceMinLength = 6;       // code points of a misspelt word
    std::size_t sourceMaxLength = 14;
};

// count words: every other one a real list word of rank in the rare range,
// the rest misspellings with one or two edits (deletion, doubling,
// transposition, substitution); half of each kind starts with a vowel.
std::vector<std::string> hardWords(const Layout& layout, const HardWordOptions& options);

// The standard sets: 2,000 Russian and 1,000 English words.
std::vector<std::string> hardRussianWords(const Layout& ru);
std::vector<std::string> hardEnglishWords(const Layout& en);

// One or two random edits of a word (code points), never the word itself.
std::u32string misspell(std::u32string_view word, std::u32string_view alphabet, int edits, SeededRandom& random);

// The letters and vowels of a layout's list ("en", "ru", "uk").
std::u32string_view alphabetOf(const Layout& layout);
std::u32string_view vowelsOf(const Layout& layout);

}  // namespace klv::bench
