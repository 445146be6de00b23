// The decision made when a word ends: leave it, or replace it (switching the
// layout, correcting a typo, or both). Shared by the keyboard hook and the CLI.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv {

// What every front end keeps of the word being typed: a word of more keys is
// none (a key held down, a paste typed out), and its keys are dropped.
inline constexpr std::size_t keyBufLimit = 40;
// Two lone Shift releases closer than this are a double Shift.
inline constexpr std::int64_t doubleShiftWindow = 450'000'000;  // ns, not included

// Caps Lock does not reach the slash and backslash keys: their shifted level
// is never a capital in any of the layouts.
bool capsLockReaches(std::uint16_t vk);
// A lone Shift released at atNanos, noted in times (the latest releases,
// oldest first): true when it completes a double Shift, after which the count
// starts again.
bool doubleShiftAt(std::vector<std::int64_t>& times, std::int64_t atNanos);

// Layout switch a fix asks for: none, to the second language, to English.
enum class SwitchTarget : std::int64_t { none = 0, toSecond = 1, toEnglish = 2 };

// The switch that takes this one back; none for none.
constexpr SwitchTarget reverseSwitch(SwitchTarget s) {
    switch (s) {
        case SwitchTarget::toSecond:
            return SwitchTarget::toEnglish;
        case SwitchTarget::toEnglish:
            return SwitchTarget::toSecond;
        default:
            return SwitchTarget::none;
    }
}

struct WordFix {
    std::string orig;   // the word as typed
    std::string fixed;  // the text to type in its place
    SwitchTarget switchTo = SwitchTarget::none;
    SwitchTarget undoTo = SwitchTarget::none;  // the switch that reverses this one
    // The word was typed with Caps Lock on by accident: its case is inverted
    // in fixed, and Caps Lock is to be turned off with the fix.
    bool capsLockOff = false;
};

struct WordContext {
    const Layout* current = nullptr;  // none when the foreground language is unknown
    const Layout* other = nullptr;
    const Layout* en = nullptr;  // tells which way a switch goes
    bool autoEnabled = true;
    bool spellEnabled = true;
    const WordSet* exceptions = nullptr;
    bool capsLock = false;  // Caps Lock is on as the word ends
};

// hELLO or gHBDTN: two letters or more, the first in lower case and every
// other one in upper case, what Shift gives for a capital with Caps Lock on.
bool capsLockAccident(std::string_view word);

// nullopt when the word stays as typed.
std::optional<WordFix> decideWordFix(std::span<const Key> keys, const WordContext& context);

}  // namespace klv
