// Typo correction: the frequent word of the same language closest to a
// misspelt one, by a weighted edit distance.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv {

// Letter pairs that count as near-substitutions, each pair in both orders.
inline constexpr std::size_t similarPairCount = 154;
const std::array<std::pair<char32_t, char32_t>, similarPairCount>& similarPairs();
bool isSimilarPair(char32_t x, char32_t y);

// Weighted optimal-string-alignment distance from a to b; limit + 1 once the
// distance is sure to exceed the limit.
double wdist(std::u32string_view a, std::u32string_view b, double limit);

// The corrected word; nothing when the word needs or allows no correction.
std::optional<std::string> Correct(const Layout& layout, std::string_view word, const WordSet& exceptions);

}  // namespace klv
