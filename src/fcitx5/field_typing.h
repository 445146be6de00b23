// What the addon does with the keys of one text field: the framework's key
// events read as the typing core reads keys, and the core's jobs as what the
// framework is asked to do. Plain records and free functions; the
// framework's callbacks only translate to and from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fcitx5/key_events.h"
#include "lang/keyboard_layout.h"
#include "lang/word_boundary.h"
#include "persistence/program_rules.h"
#include "persistence/settings.h"
#include "typing/word_typing.h"

namespace klv {

inline constexpr std::size_t fieldSelectionLimit = 4000;  // code points

// The input methods the addon reads keys for, one per language.
inline constexpr std::string_view imEnglish = "keyboard-us", imRussian = "keyboard-ru", imUkrainian = "keyboard-ua";

// The three layouts with their statistics, opened once at start-up.
struct AddonLayouts {
    Layout en;
    Layout ru;
    Layout uk;
};

// How the layout in front is read, with what it was worked out from: every
// key event needs the reading, and it changes only with the input method,
// the group of input methods or the second language.
struct KnownFieldReading {
    const AddonLayouts* layouts = nullptr;  // null until worked out
    std::string inputMethod;
    bool groupHasRussian = false;
    bool groupHasUkrainian = false;
    bool ukrainianSecond = false;
    LayoutReading reading;
};

// The settings and what they are read with; one for the whole addon.
struct AddonModel {
    Settings settings;
    const AddonLayouts* layouts = nullptr;
    KnownFieldReading knownReading{};
};

// What the addon sees of a text field at a key.
struct FieldView {
    bool secret = false;              // a password or otherwise sensitive field
    bool orderFix = false;            // the client applies what it receives in the order sent
    bool surrounding = false;         // the client reports its text, and the report is valid
    std::string beforeCursor;         // the reported text up to the cursor
    std::string selected;             // the reported selection; empty for none
    std::int64_t selectionStart = 0;  // the selection's start relative to the cursor, in code points
    std::string inputMethod;          // the active input method's name
    bool groupHasRussian = false;
    bool groupHasUkrainian = false;
    std::optional<ProgramMode> rule;  // the rule for the field's program; none for no rule
};

// Text to take away before the cursor: by a request to the client when its
// reported text shows exactly that text there, otherwise by BackSpaces.
struct FieldErase {
    std::int64_t offset = 0;  // from the cursor, in code points
    std::size_t size = 0;     // code points
    bool bySurrounding = false;
    std::string text;  // what is taken away, when it ends at the cursor
};

// What the framework is asked to do, in this order: erase, commit, type the
// key, switch the input method; then the files.
struct FieldActions {
    bool filter = false;  // the key goes no further
    FieldErase erase;
    std::string commit;
    std::uint32_t forwardSym = 0;  // a key to type after the commit; 0 for none
    std::string switchTo;          // the input method to make current; empty for none
    bool settingsChanged = false;  // the settings file is to be written
    std::string learned;           // a word to append to the exceptions file
    bool acted() const { return erase.size > 0 || !commit.empty() || forwardSym != 0 || !switchTo.empty(); }
};

// The language of an input method the addon reads keys for: "en", "ru",
// "uk"; empty for any other.
std::string_view languageOfInputMethod(std::string_view inputMethod);
std::string_view inputMethodOfLanguage(std::string_view language);
// The second language: the settings' one, unless only the other is in the
// field's group of input methods.
std::string_view secondLanguage(std::string_view settingsLanguage, bool groupHasRussian, bool groupHasUkrainian);

// The rule for the program a context names, as the rules file gives it: the
// file name compared without regard to case. A context that names no program
// (native Wayland) gets none, and there is no console class to go by.
std::optional<ProgramMode> programRule(const ProgramRules& rules, std::string_view program);

// Fills the reported text of the field: cursor and anchor count code points.
void setSurrounding(FieldView& field, std::string_view text, std::size_t cursor, std::size_t anchor);

// One key event of the field. Changes the field's typing state and, for
// Ctrl+Alt+A and a learned word, the model's settings.
FieldActions onFieldKey(AddonModel& model, WordTyping& typing, const KeyPress& key, const FieldView& field);

// The selected text converted the way a double Shift converts it; nullopt
// when it stays as it is.
std::optional<std::string> convertedSelection(const AddonModel& model, std::string_view selected);

}  // namespace klv
