// The spelling dictionary's own suggestions, made in the program from the
// tables its .aff gives (REP, MAP, KEY, TRY) over the carried spelling set,
// one edit at a time and in the order the dictionary's library tries them:
// a second opinion on a typo correction.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lang/spelling_set.h"

namespace klv {

// The library never offers more than this many.
inline constexpr std::size_t maxSpellingSuggestions = 15;

// The words of the set that one edit of the rules makes of word (lower case,
// UTF-8), in the order made, without repeats; the first limit of them, or
// fewer when sought is among them: they end with it.
std::vector<std::string> spellingSuggestions(const SpellingSet& set, std::string_view word,
                                             std::size_t limit = maxSpellingSuggestions, std::string_view sought = {});

}  // namespace klv
