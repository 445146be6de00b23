// A run: the words typed since the last Enter, click, cursor key, focus
// change or fix. Words too short to judge alone (в, Z, мы typed as vs) are
// left as typed; when the next word of the run is switched they go with it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv {

// At most this many short words wait in a run for the word after them.
inline constexpr std::size_t runWaitingLimit = 2;

// A word the switch decision left as typed only because it is too short to
// judge alone: one key, or two keys.
bool waitsInRun(std::span<const Key> keys);

// How many of the words waiting before a word that is switched from cur to
// alt (oldest first) are switched with it, counted back from the last: a
// word goes when its other reading is a frequent listed word there and its
// reading here is not several times as frequent (d before москве is в; an
// English a stays a; в before an English word stays в), and the words before
// it go only with it.
std::size_t wordsJoiningSwitch(std::span<const std::vector<Key>> waiting, const Layout& cur, const Layout& alt,
                               const WordSet& exceptions);

}  // namespace klv
