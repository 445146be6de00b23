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

// Caps Lock does not reach the slash, backslash and minus keys: their
// shifted level is never a capital in any of the layouts.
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
    // The layout the word was read with as typed, and the one whose reading
    // goes in its place (the same one when the layout stays): with Russian
    // and Ukrainian both installed, "to the second language" names neither.
    const Layout* from = nullptr;
    const Layout* to = nullptr;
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
    // A third installed layout that takes part beside current and other
    // (English, Russian and Ukrainian all installed); null with two.
    const Layout* third = nullptr;
    // Where two readings are both words, the Cyrillic language of the words
    // typed or fixed just before in the same window decides, then the
    // preferred one. Null for none.
    const Layout* recent = nullptr;
    const Layout* preferred = nullptr;
};

// The layouts whose languages take part, one per language; null for a
// language without an installed layout.
struct InstalledLayouts {
    const Layout* en = nullptr;
    const Layout* ru = nullptr;
    const Layout* uk = nullptr;
    // The Cyrillic layout preferred where the text cannot tell: the second
    // language of the settings, or the one installed when that one is not.
    const Layout* preferred = nullptr;
};

// The installed layouts for a second language of "ru" or "uk": English, and
// whichever of ru and uk are given (null for not installed).
InstalledLayouts installedLayouts(const Layout* en, const Layout* ru, const Layout* uk, std::string_view second);

// Sets current, other, third, en and preferred of the context for a word
// typed on current: every other installed layout takes part, the preferred
// Cyrillic one first. A current layout of none leaves the word alone.
void readWith(WordContext& context, const InstalledLayouts& installed, const Layout* current);

// Which layout the keys were meant for, among the readings on other and third
// that the pair rule (ShouldSwitch from current) prefers to the typed text: a
// reading the same as the typed text is no change. Of two such readings the
// pair rule between them picks; where it picks neither (both words), recent
// then preferred decides. Null when the word stays on current.
const Layout* ChooseLayout(std::span<const Key> keys, const WordContext& context, const WordSet& exceptions);

// The recent language a finished word leaves in its window: the Cyrillic
// layout it was typed or fixed in. An English word leaves it as it was.
const Layout* recentAfter(const Layout* recent, const Layout* wordLayout, const Layout* en);

// hELLO or gHBDTN: two letters or more, the first in lower case and every
// other one in upper case, what Shift gives for a capital with Caps Lock on.
bool capsLockAccident(std::string_view word);

// nullopt when the word stays as typed.
std::optional<WordFix> decideWordFix(std::span<const Key> keys, const WordContext& context);

}  // namespace klv
