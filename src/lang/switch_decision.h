// Whether a typed key sequence was meant for the other keyboard layout.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "lang/keyboard_layout.h"

namespace klv {

// Lower-case words that are never switched or corrected.
using WordSet = std::unordered_set<std::string>;

bool ShouldSwitch(std::span<const Key> keys, const Layout& cur, const Layout& alt, const WordSet& exceptions);

// One word's keys as each layout reads them, kept while its layouts are
// weighed pair by pair: with three layouts a boundary may ask ShouldSwitch
// four times, and each layout is read and ranked once for all of them.
struct WordReadings {
    struct Seen {
        const Layout* layout = nullptr;
        Reading reading;
        std::optional<std::int64_t> rank;  // of the reading's core, once asked
    };
    std::span<const Key> keys;
    // A deque keeps what it holds in place as layouts are added, so a
    // reading handed out stays valid while another layout is read.
    std::deque<Seen> seen;
};
const Reading& readingOf(WordReadings& readings, const Layout& layout);
bool ShouldSwitch(WordReadings& readings, const Layout& cur, const Layout& alt, const WordSet& exceptions);

}  // namespace klv
