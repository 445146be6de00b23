// The decision made when a word ends: leave it, or replace it (switching the
// layout, correcting a typo, or both). Shared by the keyboard hook and the CLI.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv {

// Layout switch a fix asks for: none, to the second language, to English.
inline constexpr std::int64_t switchNone = 0;
inline constexpr std::int64_t switchToSecond = 1;
inline constexpr std::int64_t switchToEnglish = 2;

struct WordFix {
    std::string orig;   // the word as typed
    std::string fixed;  // the text to type in its place
    std::int64_t switchTo = switchNone;
    std::int64_t undoTo = switchNone;  // the switch that reverses this one
};

struct WordContext {
    const Layout* current = nullptr;  // none when the foreground language is unknown
    const Layout* other = nullptr;
    const Layout* en = nullptr;  // tells which way a switch goes
    bool autoEnabled = true;
    bool spellEnabled = true;
    const WordSet* exceptions = nullptr;
};

// nullopt when the word stays as typed.
std::optional<WordFix> decideWordFix(std::span<const Key> keys, const WordContext& context);

}  // namespace klv
