// The typing core: what both front ends (the Windows hooks and the input
// method addon) do with the keys of one place of typing. It is given key
// facts and the context they were typed in, and answers with a job: erase
// some text, type other text, switch the layout, learn a word, or nothing.
// How a job is carried out, and how keys are read, is each front end's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/word_boundary.h"
#include "persistence/program_rules.h"

namespace klv {

// The keys the core tells apart by their virtual-key codes: the engine's
// identity of a physical key on both platforms.
namespace typingKey {
inline constexpr std::uint16_t tab = 0x09, enter = 0x0D, space = 0x20;
}

// A letter key, one of the nine punctuation keys of a US keyboard, or the
// minus key: a hyphenated word (из-за, built-in) is judged whole.
bool WordKey(std::uint16_t vk);
// A word key that Caps Lock reaches.
bool capsLockKey(std::uint16_t vk);

enum class JobKind : std::int64_t { none = 0, jobAuto = 1, jobManual = 2, jobSelection = 3, jobUndo = 4 };
// The kinds read as the names they have everywhere else.
using enum JobKind;

// One fix, as the core decides it. For jobAuto and jobManual: erase orig,
// type fixed (and, for jobAuto, the boundary again); for jobUndo: erase
// orig, the boundary's text and the spaces, type fixed and them again, and
// learn fixed; for jobSelection: convert the selection from one layout to
// the other. Then switch to the layout `to` when switchTo says so.
struct job {
    JobKind kind = JobKind::none;
    std::string orig;
    std::string fixed;
    SwitchTarget switchTo = SwitchTarget::none;
    SwitchTarget undoTo = SwitchTarget::none;
    std::uint16_t boundary = 0;  // typingKey::space, tab or enter; 0 for none
    // The layout the text was typed in, and the layout of the text typed in
    // its place: what a switch goes to, and an undo back to.
    const Layout* from = nullptr;
    const Layout* to = nullptr;
    // Spaces typed after the boundary: counted on lastJob while the fix can
    // still be undone, and erased and typed again by the undo.
    std::int64_t spaces = 0;
    // In a place that takes key presses only the fix is typed as these keys,
    // in the layout switched to.
    bool asKeys = false;
    std::vector<Key> keys{};
    std::vector<Key> origKeys{};  // what an undo types back
    // The word was typed with Caps Lock on by accident: its letter case is
    // mended in fixed; a front end that can turns Caps Lock off with the fix,
    // and on again with its undo.
    bool mendsCapsLock = false;
    // The word an undo learns, as typed: the switched word alone, not the
    // short words of its run that were switched with it. Set on jobAuto and
    // carried to its undo.
    std::string learned{};
};

// The layouts that take part: built, and installed where the front end can
// tell; a language that does not take part is null.
struct TypingLayouts {
    const Layout* en = nullptr;
    const Layout* ru = nullptr;
    const Layout* uk = nullptr;
};

// How the keys typed under a layout are read: as that layout, against the
// other one and, with three layouts taking part, the third. Current and
// other are null for a layout of no known language.
struct LayoutReading {
    const Layout* current = nullptr;
    const Layout* other = nullptr;
    const Layout* third = nullptr;
    // The Cyrillic layout preferred where the text cannot tell Russian from
    // Ukrainian: the second language.
    const Layout* preferred = nullptr;
};

// The layout in front, named by its language ("en", "ru", "uk"), read as
// itself against every other layout that takes part; English against second
// (the second language chosen for this layout) first. A Cyrillic layout
// whose statistics were not built is read with the Cyrillic ones that were.
LayoutReading ReadLayout(const TypingLayouts& layouts, std::string_view language, std::string_view second);

// Where and how the key was typed, as the front end found it.
struct TypingContext {
    LayoutReading reading;
    const Layout* en = nullptr;  // tells which way a switch goes
    bool autoEnabled = true;
    bool spellEnabled = true;
    const WordSet* exceptions = nullptr;
    std::optional<ProgramMode> rule;  // the program's rule; none for no rule
    // The place typed in (a window); a key in another place starts afresh.
    std::uint64_t place = 0;
    // Typing here is left alone: a password field, a window the program
    // cannot type into, a word the input method composes.
    bool leftAlone = false;
    // The place takes key presses only: a fix is typed as keys, or not made.
    bool keysOnly = false;
    // The front end can take a job now; when it cannot, the state a job would
    // consume stays for the next attempt.
    bool canAct = true;
};

enum class KeyKind : std::uint8_t {
    wordKey,    // adds to the word
    backspace,  // takes the word's last key away
    boundary,   // ends the word, and may fix it
    shift,      // pressed or released: the double Shift
    modifier,   // pressed alone: keeps the word
    shortcut,   // a key with Ctrl, Alt or Win held: ends the word and the undo
    hotkey,     // a front end's own command: breaks a double Shift only
    other,      // ends the word and the undo
};

// One key event, as the core reads it.
struct TypedKey {
    KeyKind kind = KeyKind::other;
    bool pressed = true;
    std::uint16_t vk = 0;      // for a word key and a boundary
    bool shift = false;        // a word key's level
    bool capsLock = false;     // toggled on
    std::int64_t atNanos = 0;  // monotonic: the double Shift is timed by it
};

// The typing of one place: the word in progress, the double Shift, the undo
// memory. A fresh record is the state at start-up. Where a program has one
// place of typing (the hooks) this is one record; the addon keeps one per
// input context.
struct WordTyping {
    // The word being typed, and whether it began where typing is left alone:
    // then the rest of it is left alone too. Every end of a word clears both.
    std::vector<Key> keyBuf;
    bool wordLeftAlone = false;
    // How the word's keys are read, as of its last key: a double Shift reads
    // the word as it was typed even when the layout changed on the way.
    LayoutReading wordReading;
    // The finished word while a boundary decides on it. It trades storage
    // with keyBuf, so a boundary neither copies the keys nor allocates.
    std::vector<Key> wordKeys;
    std::uint64_t lastPlace = 0;
    // The Cyrillic layout of the words typed or fixed just before in this
    // place: of two readings that are both words (системы, системі) it takes
    // its own. Null for none yet.
    const Layout* recent = nullptr;
    // The run: the words typed before this one since the last Enter, click,
    // cursor key, change of place or fix that were left as typed only for
    // being too short to judge alone (в, Z), oldest first, each with the
    // text of the boundaries typed after it. When the next word is switched,
    // those that read as words there go with it in the same fix.
    std::vector<std::vector<Key>> runWords;
    std::vector<std::string> runGaps;
    // Caps Lock was on as each ended: a fix that mends its accident mends
    // their letter case too.
    std::vector<bool> runCapsLock;
    const Layout* runLayout = nullptr;  // what the run's words were read with

    bool shiftHeld = false;
    bool otherKeyInShift = false;
    std::vector<std::int64_t> shiftTimes;  // monotonic ns, oldest first

    // The last fix while a double Shift can still undo it, and the keys typed since.
    std::optional<job> lastJob;
    std::int64_t keysSinceFix = 0;
};

// The rule of the program is off: nothing of its typing is kept, not even a
// double Shift. True when so; the front end then passes the key untouched.
bool RuledOff(WordTyping& typing, const TypingContext& context);

// One key event. A job of kind none asks for nothing.
job TypeKey(WordTyping& typing, const TypedKey& key, const TypingContext& context);

// The double Shift's command, also given a front end's own key: undo the last
// fix, fix the word in progress by hand, or convert the selection. capsLock:
// Caps Lock is on as the key that asked found it.
job FixByHand(WordTyping& typing, const TypingContext& context, bool capsLock);

// A fix of jobAuto carried out; whole: all of it reached the place. It can
// be undone, unless Enter ended the word (the line is broken, the form sent)
// or the place refused part of it (an undo's erasing would go too far).
void FixDone(WordTyping& typing, const job& fix, bool whole);
// The same, keeping the fix itself rather than a copy.
void FixDone(WordTyping& typing, job&& fix, bool whole);

// The text a boundary leaves: a space, a tab; nothing for Enter.
std::string boundaryText(std::uint16_t boundary);

// The text a job erases before the cursor: the word (with the short words
// of its run switched with it), and for an undo the boundary's text and the
// spaces after it too.
std::string erasedText(const job& j);

// The word in progress and the run before it.
void resetWord(WordTyping& typing);
// With the undo too: the caret may have moved.
void forgetWordAndUndo(WordTyping& typing);
// And the double Shift too: after a gap in what the front end saw.
void forgetTyping(WordTyping& typing);

}  // namespace klv
