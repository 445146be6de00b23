/*
 * Drives the key handling of a text field from outside: a Typist feeds single key events with a
 * running clock to onFieldKey, and the tests check the actions that come back, such as what to
 * erase, what to commit and which layout to switch to. Settings, the word being typed and the last
 * fix carry over from event to event, so the order of keys in a test matters. The tests set the
 * field themselves, in place of a client that would carry out the actions. Further tests cover
 * program rules, the watched rules file, reported text and configuration paths.
 */
#include "fcitx5/field_typing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "fcitx5/config_files.h"
#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"

namespace klv {
namespace {

// X key codes of a US keyboard (evdev + 8).
std::uint32_t codeOf(char c) {
    // The minus key lies in the digit row, which the table below does not hold.
    if (c == '-') return 20;
    // Keys of a row have consecutive codes, so the place in the string is added to the row's
    // start: 'd' is 38 + 2 = 40 and 'm' is 52 + 6 = 58.
    const std::string rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    const std::uint32_t starts[] = {24, 38, 52};
    for (int r = 0; r < 3; ++r)
        if (std::size_t at = rows[r].find(c); at != std::string::npos)
            return starts[r] + static_cast<std::uint32_t>(at);
    // Whatever is not listed, capitals and digits included, gets code 0, which is no word key.
    return c == ' ' ? 65 : 0;
}

// Opened once, at the first call, and shared by the tests. Each model holds a pointer to it, so it
// has to outlive every Typist, which a static does.
const AddonLayouts& layouts() {
    static const AddonLayouts opened = [] {
        AddonLayouts l{MakeEN(), MakeRU(), MakeUK()};
        // A failure to open is reported in whichever test calls layouts() first.
        EXPECT_TRUE(openEmbeddedStatistics(l.en, "en.txt.gz"));
        EXPECT_TRUE(openEmbeddedStatistics(l.ru, "ru.txt.gz"));
        EXPECT_TRUE(openEmbeddedStatistics(l.uk, "uk.txt.gz"));
        return l;
    }();
    return opened;
}

// One simulated user in one field. Nothing here applies the returned actions to the field: after a
// fix that asks for another layout, inputMethod stays as it was until the test sets it.
struct Typist {
    AddonModel model{Settings{}, &layouts()};
    WordTyping typing;
    FieldView field;
    std::int64_t now = 1'000'000'000;

    Typist() {
        field.inputMethod = std::string(imEnglish);
        field.groupHasRussian = field.groupHasUkrainian = true;
    }
    FieldActions key(std::uint32_t sym, std::uint32_t code, std::uint32_t states = 0, bool release = false) {
        // Time moves on before each event, so no two events made here share a time. Tests that
        // need a longer pause add to now themselves.
        now += 50'000'000;
        return onFieldKey(model, typing, KeyPress{sym, code, states, release, false, now}, field);
    }
    // Presses (and releases) the keys of a word; the boundary's actions.
    FieldActions type(std::string_view word) {
        // Stops at the first Space and returns its actions; anything after it is not typed.
        // Actions of the letters are dropped. Without a Space the result is empty and the word
        // stays open, which the double Shift tests rely on.
        for (char c : word)
            if (FieldActions a = key(static_cast<std::uint32_t>(c), codeOf(c)); c == ' ') return a;
        return {};
    }
    FieldActions doubleShift() {
        FieldActions last;
        for (int i = 0; i < 2; ++i) {
            key(xk::Shift_L, 50);
            // The release still carries the Shift state, since the states describe the moment
            // before the event. The answer tested is that of the second release.
            last = key(xk::Shift_L, 50, keyState::Shift, true);
        }
        return last;
    }
};

// The result 0 means that the key is no part of a word; a code far outside the keyboard must give
// it too.
TEST(FieldKeys, WordKeysAreThePhysicalKeysOfTheEngine) {
    EXPECT_EQ(wordKeyOfCode(codeOf('q')), 'Q');
    EXPECT_EQ(wordKeyOfCode(codeOf('m')), 'M');
    EXPECT_EQ(wordKeyOfCode(codeOf(';')), 0xBA);
    EXPECT_EQ(wordKeyOfCode(codeOf('[')), 0xDB);
    EXPECT_EQ(wordKeyOfCode(codeOf('/')), 0xBF);
    EXPECT_EQ(wordKeyOfCode(codeOf('-')), 0xBD);
    EXPECT_EQ(wordKeyOfCode(10), 0);  // the 1 key
    EXPECT_EQ(wordKeyOfCode(65), 0);  // Space
    EXPECT_EQ(wordKeyOfCode(0), 0);
    EXPECT_EQ(wordKeyOfCode(100000), 0);
}

// A frontend that leaves the locked modifiers out of the states (fcitx5's
// on Wayland) still gives the symbol the lock made.
TEST(FieldKeys, CapsLockShowsInTheStatesOrInTheLettersCase) {
    // An empty shown means that the event tells nothing about the lock, which differs from showing
    // it off.
    struct Case {
        const char* what;
        std::uint32_t states;
        char32_t letter;
        std::optional<bool> shown;
    };
    // Without the lock in the states, a letter's case is held against Shift: upper case without
    // Shift or lower case with it means on. The Cyrillic row makes sure that case is known beyond
    // ASCII, and characters without case decide nothing.
    const Case cases[] = {
        {"in the states", keyState::CapsLock, U'a', true},
        {"in the states, a key without a letter", keyState::CapsLock, U' ', true},
        {"an upper-case letter without Shift", 0, U'E', true},
        {"a lower-case letter with Shift", keyState::Shift, U'h', true},
        {"a lower-case letter", 0, U'e', false},
        {"an upper-case letter with Shift", keyState::Shift, U'H', false},
        {"a Cyrillic capital without Shift", 0, U'\u0416', true},
        {"a Space tells nothing", 0, U' ', std::nullopt},
        {"a digit tells nothing", keyState::Shift, U'1', std::nullopt},
        {"no character tells nothing", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(capsLockShown(c.states, c.letter), c.shown) << c.what;
}

TEST(FieldKeys, KeysThatTellNothingGoByCapsLockAsLastSeen) {
    struct Step {
        const char* what;
        std::uint32_t sym;
        std::uint32_t states;
        bool release;
        char32_t letter;
        bool on;
    };
    // As fcitx5 on Wayland reports them: never the lock in the states.
    const Step steps[] = {
        {"off at first", xk::space, 0, false, U' ', false},
        {"the Caps Lock key turns it on", xk::Caps_Lock, 0, false, 0, true},
        {"its release changes nothing", xk::Caps_Lock, 0, true, 0, true},
        {"a Space keeps it", xk::space, 0, false, U' ', true},
        {"a letter in upper case confirms it", 'E', 0, false, U'E', true},
        {"the key again turns it off", xk::Caps_Lock, 0, false, 0, false},
        {"a Space after it", xk::space, 0, false, U' ', false},
        {"a letter in upper case without Shift shows it on, whatever was seen", 'G', 0, false, U'G', true},
        {"so the Space after it is read with it", xk::space, 0, false, U' ', true},
    };
    // One memory for all rows: each row starts from what the one before left behind, so they
    // cannot be reordered.
    CapsLockSeen seen;
    for (const Step& s : steps) EXPECT_EQ(capsLockAt(seen, s.sym, s.states, s.release, s.letter), s.on) << s.what;
    // Where the states carry the lock (X11), the key turns off what they show.
    CapsLockSeen x11;
    EXPECT_TRUE(capsLockAt(x11, 'E', keyState::CapsLock, false, U'E'));
    // The states show the lock as it was before this press, so a press with the lock shown means
    // it goes off. The Space after it, with clear states, must agree.
    EXPECT_FALSE(capsLockAt(x11, xk::Caps_Lock, keyState::CapsLock, false, 0));
    EXPECT_FALSE(capsLockAt(x11, xk::space, 0, false, U' '));
}

// One word and the Space after it. The typed text names physical keys, whatever the layout shows
// for them. An empty commit means that nothing may happen, and an empty switchTo that the layout
// was right.
struct BoundaryCase {
    const char* label;
    std::string_view inputMethod;
    const char* typed;  // ends with the Space
    bool orderFix;
    const char* reported;  // the client's text before the cursor; null for none
    const char* commit;
    const char* switchTo;
    bool bySurrounding;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the case.
void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.label;
}

class AtTheSpace : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(AtTheSpace, TheFieldReceivesTheFix) {
    const BoundaryCase& c = GetParam();
    Typist t;
    t.field.inputMethod = std::string(c.inputMethod);
    t.field.orderFix = c.orderFix;
    // Without a report the field keeps its default, and the erase is then expected not to go by
    // the surrounding text.
    if (c.reported) {
        t.field.surrounding = true;
        t.field.beforeCursor = c.reported;
    }
    // Drops the Space. The typed keys are ASCII, so bytes and characters agree, and each key put
    // one character into the field.
    const std::string word(c.typed, std::string_view(c.typed).size() - 1);
    const FieldActions a = t.type(c.typed);
    EXPECT_EQ(a.commit, c.commit);
    EXPECT_EQ(a.switchTo, c.switchTo);
    // The Space has to reach the client as an ordinary key, hence no filter either.
    if (std::string_view(c.commit).empty()) {
        EXPECT_FALSE(a.acted());
        EXPECT_FALSE(a.filter);
        return;
    }
    // The Space is not in the field yet when the fix is made, so "ghbdtn " erases six characters
    // starting six before the cursor.
    EXPECT_EQ(a.erase.size, word.size());
    EXPECT_EQ(a.erase.offset, -static_cast<std::int64_t>(word.size()));
    EXPECT_EQ(a.erase.bySurrounding, c.bySurrounding);
    // A client that keeps the order gets the Space from the addon; any other
    // types it itself after the answer.
    EXPECT_EQ(a.filter, c.orderFix);
    EXPECT_EQ(a.forwardSym, c.orderFix ? xk::space : 0u);
}

// In stale_report the client's text ends in "ghbdt", one letter short of the keys typed, so it
// cannot be relied on for the erase and bySurrounding is false. In english_typo the word changes
// but the layout does not, so switchTo is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtTheSpace,
    ::testing::Values(
        BoundaryCase{"english_keys_russian_meant", imEnglish, "ghbdtn ", false, nullptr, "привет", "keyboard-ru",
                     false},
        BoundaryCase{"order_fix", imEnglish, "ghbdtn ", true, nullptr, "привет", "keyboard-ru", false},
        BoundaryCase{"reported_text", imEnglish, "ghbdtn ", false, "say ghbdtn", "привет", "keyboard-ru", true},
        BoundaryCase{"stale_report", imEnglish, "ghbdtn ", false, "say ghbdt", "привет", "keyboard-ru", false},
        BoundaryCase{"russian_keys_english_meant", imRussian, "hello ", false, nullptr, "hello", "keyboard-us", false},
        BoundaryCase{"ukrainian_keys_english_meant", imUkrainian, "hello ", false, nullptr, "hello", "keyboard-us",
                     false},
        BoundaryCase{"english_typo", imEnglish, "helllo ", true, "helllo", "hello", "", true},
        BoundaryCase{"right_already", imEnglish, "hello ", false, nullptr, "", "", false},
        BoundaryCase{"other_input_method", "pinyin", "ghbdtn ", false, nullptr, "", "", false}),
    [](const ::testing::TestParamInfo<BoundaryCase>& c) { return std::string(c.param.label); });

// The preferred language wins while the group has it. If the group has just the other one, that
// one is taken; if it has neither, the preference stays.
TEST(FieldTyping, TheSecondLanguageIsTheOneTheGroupHolds) {
    EXPECT_EQ(secondLanguage("ru", true, true), "ru");
    EXPECT_EQ(secondLanguage("uk", true, true), "uk");
    EXPECT_EQ(secondLanguage("ru", false, true), "uk");
    EXPECT_EQ(secondLanguage("uk", true, false), "ru");
    EXPECT_EQ(secondLanguage("ru", false, false), "ru");
    Typist t;
    t.field.groupHasRussian = false;
    const FieldActions a = t.type("ghbdsn ");
    // The s key is "і" on the Ukrainian layout and "ы" on the Russian one, so this word shows
    // which layout was read.
    EXPECT_EQ(a.commit, "привіт");
    EXPECT_EQ(a.switchTo, "keyboard-ua");
}

// The reading of the layout in front is kept from key to key: each change of
// what it depends on, made between two words of one field, reads the next
// word anew.
TEST(FieldTyping, EachWordIsReadWithTheFieldAsItIsNow) {
    struct Step {
        const char* what;
        std::string_view inputMethod;
        bool groupHasRussian;
        bool groupHasUkrainian;
        const char* layoutLang;
        const char* typed;
        const char* commit;
        const char* switchTo;
    };
    // Both layouts turn "ghbdtn" into "привет", so in these rows switchTo alone tells which
    // language was used. Neighbouring rows change the group, the preferred language or the input
    // method, and going back to an earlier setting is tried as well.
    const Step steps[] = {
        {"English in front", imEnglish, true, true, "ru", "ghbdtn ", "привет", "keyboard-ru"},
        {"the group loses Russian", imEnglish, false, true, "ru", "ghbdtn ", "привет", "keyboard-ua"},
        {"the group has Russian again", imEnglish, true, true, "ru", "ghbdtn ", "привет", "keyboard-ru"},
        {"Ukrainian is the second language", imEnglish, true, true, "uk", "ghbdtn ", "привет", "keyboard-ua"},
        {"Russian in front", imRussian, true, true, "uk", "hello ", "hello", "keyboard-us"},
        {"no layout the addon reads", "pinyin", true, true, "uk", "ghbdtn ", "", ""},
        {"English in front again", imEnglish, true, true, "ru", "ghbdtn ", "привет", "keyboard-ru"},
    };
    // One Typist for all rows: with a new one per row, a reading left over from the row before
    // could not show up.
    Typist t;
    for (const Step& s : steps) {
        // A fresh field each time, so that only the model carries over.
        t.typing = WordTyping{};
        t.field.inputMethod = std::string(s.inputMethod);
        t.field.groupHasRussian = s.groupHasRussian;
        t.field.groupHasUkrainian = s.groupHasUkrainian;
        t.model.settings.layoutLang = s.layoutLang;
        const FieldActions a = t.type(s.typed);
        EXPECT_EQ(a.commit, s.commit) << s.what;
        EXPECT_EQ(a.switchTo, s.switchTo) << s.what;
    }
}

TEST(FieldTyping, SecretFieldsAreLeftAloneEntirely) {
    // A word in the wrong layout and a misspelt one, since each would bring a fix in an ordinary
    // field.
    for (const char* typed : {"ghbdtn ", "helllo "}) {
        Typist t;
        t.field.secret = true;
        EXPECT_FALSE(t.type(typed).acted());
        EXPECT_FALSE(t.doubleShift().acted());
        // Doing nothing is not enough: the letters of a secret must not be held in memory either.
        EXPECT_TRUE(t.typing.keyBuf.empty());
    }
}

TEST(FieldTyping, ChordsAndComposedKeysEndTheWord) {
    Typist t;
    t.type("ghb");
    // The chord drops the three letters before it, so they cannot join a word typed later.
    t.key('x', codeOf('x'), keyState::Ctrl);
    EXPECT_TRUE(t.typing.keyBuf.empty());
    // Keys of a word the input method composes are not read at all.
    t.type("ghb");
    // Called directly because Typist::key has no way to mark a key as composed.
    onFieldKey(t.model, t.typing, KeyPress{0xfe51, codeOf('\''), 0, false, true, t.now}, t.field);
    // The pieces "ghb" and "dtn" would make "ghbdtn" if joined over the composed key, and the
    // Space would then bring a fix.
    EXPECT_FALSE(t.type("dtn ").acted());
    // The word after it is read again.
    EXPECT_EQ(t.type("ghbdtn ").commit, "привет");
}

TEST(FieldTyping, CtrlAltATogglesAutomaticSwitching) {
    Typist t;
    const FieldActions a = t.key('a', codeOf('a'), keyState::Ctrl | keyState::Alt);
    // The hotkey is kept from the client, which would otherwise act on Ctrl+Alt+A itself.
    EXPECT_TRUE(a.filter);
    EXPECT_TRUE(a.settingsChanged);
    EXPECT_FALSE(t.model.settings.autoEnabled);
    EXPECT_FALSE(t.type("ghbdtn ").acted());
    t.key('a', codeOf('a'), keyState::Ctrl | keyState::Alt);
    EXPECT_TRUE(t.model.settings.autoEnabled);
}

// The word learned here becomes an exception, which is why the same keys typed once more at the
// end are left alone.
TEST(FieldTyping, DoubleShiftUndoesTheFixAndLearnsTheWord) {
    Typist t;
    t.field.orderFix = true;
    t.type("ghbdtn ");
    t.type(" ");  // a second Space keeps the undo
    const FieldActions undo = t.doubleShift();
    // Six letters and the two Spaces typed since the fix. The commit brings both Spaces back too,
    // or the text after the word would be lost.
    EXPECT_EQ(undo.erase.size, 8u);
    EXPECT_EQ(undo.commit, "ghbdtn  ");
    EXPECT_EQ(undo.switchTo, "keyboard-us");
    EXPECT_EQ(undo.learned, "ghbdtn");
    EXPECT_TRUE(undo.filter);
    EXPECT_TRUE(t.model.settings.exceptions.contains("ghbdtn"));
    EXPECT_FALSE(t.type("ghbdtn ").acted());
}

// A one-letter word is left out of the learning: taking back the run restores both words, but
// "vjcrdt" alone becomes an exception.
TEST(FieldTyping, AShortWordGoesWithTheWordSwitchedAfterItAndComesBackWithItsUndo) {
    Typist t;
    t.field.surrounding = true;
    // The report is brought up to date by hand before each Space, as it must end in the typed word
    // for the erase to go by the surrounding text.
    t.field.beforeCursor = "ok d";
    t.type("d ");
    t.field.beforeCursor = "ok d vjcrdt";
    const FieldActions fix = t.type("vjcrdt ");
    // One letter, a Space and six letters make the eight characters of the erase. The Space just
    // pressed is not among them.
    EXPECT_EQ(fix.erase.text, "d vjcrdt");
    EXPECT_EQ(fix.erase.size, 8u);
    EXPECT_EQ(fix.erase.offset, -8);
    EXPECT_TRUE(fix.erase.bySurrounding);
    EXPECT_EQ(fix.commit, "в москве");
    EXPECT_EQ(fix.switchTo, "keyboard-ru");

    // Plays the client after the fix: the new text is in the field, the Space has followed it and
    // the layout has changed. The undo then takes nine characters, the Space included.
    t.field.beforeCursor = "ok в москве ";
    t.field.inputMethod = std::string(imRussian);
    const FieldActions undo = t.doubleShift();
    EXPECT_EQ(undo.erase.text, "в москве ");
    EXPECT_TRUE(undo.erase.bySurrounding);
    EXPECT_EQ(undo.commit, "d vjcrdt ");
    EXPECT_EQ(undo.switchTo, "keyboard-us");
    EXPECT_EQ(undo.learned, "vjcrdt") << "the switched word, not the run";
    EXPECT_EQ(t.model.settings.exceptions, (WordSet{"vjcrdt"}));
}

// If the minus ended the word, the commit could not hold both halves. The English word with a
// hyphen is right as typed and stays.
TEST(FieldTyping, TheMinusKeyJoinsAHyphenatedWord) {
    Typist t;
    EXPECT_EQ(t.type("bp-pf ").commit, "из-за");
    EXPECT_FALSE(t.type("built-in ").acted());
}

TEST(FieldTyping, ShiftsTooFarApartOrAfterAKeyDoNothing) {
    Typist t;
    t.type("ghbdtn ");
    t.key(xk::Shift_L, 50);
    t.key(xk::Shift_L, 50, keyState::Shift, true);
    // Added to the usual steps between keys, this puts the second tap beyond the window after the
    // first.
    t.now += doubleShiftWindow;
    t.key(xk::Shift_L, 50);
    EXPECT_FALSE(t.key(xk::Shift_L, 50, keyState::Shift, true).acted());
    // A letter typed after the fix ends the chance to undo it.
    t.type("a");
    // The letter is gone from the field again, but the undo it ended does not come back.
    t.key(xk::BackSpace, 22);
    EXPECT_FALSE(t.doubleShift().acted());
}

// The keys of "hello" typed in Russian show "руддщ", five characters to erase. The word is read by
// the layout it was typed in; going by the one in front now would take it for English typing.
TEST(FieldTyping, DoubleShiftFixesTheWordAsItWasTyped) {
    Typist t;
    t.field.inputMethod = std::string(imRussian);
    t.type("hello");
    // The framework's own Shift hotkey switched the input method meanwhile.
    t.field.inputMethod = std::string(imEnglish);
    const FieldActions a = t.doubleShift();
    EXPECT_EQ(a.commit, "hello");
    EXPECT_EQ(a.erase.size, 5u);
    EXPECT_EQ(a.switchTo, "keyboard-us");
}

TEST(FieldTyping, DoubleShiftConvertsTheReportedSelection) {
    Typist t;
    t.field.surrounding = true;
    // The cursor is at 13, the end of the text, and the other end of the selection at 3, so ten
    // characters before the cursor are selected. The erase therefore starts at -10. No word was
    // typed, so the double Shift has just the selection to work on.
    setSurrounding(t.field, "ok ghbdtn vbh", 13, 3);
    EXPECT_EQ(t.field.selected, "ghbdtn vbh");
    const FieldActions a = t.doubleShift();
    EXPECT_EQ(a.commit, "привет мир");
    EXPECT_EQ(a.erase.offset, -10);
    EXPECT_EQ(a.erase.size, 10u);
    EXPECT_TRUE(a.erase.bySurrounding);
    EXPECT_EQ(a.switchTo, "keyboard-ru");
}

// No rule, for a program that no line names, has to act the same as the mode all.
struct RuleCase {
    const char* label;
    std::optional<ProgramMode> rule;
    const char* wrongLayout;  // what "ghbdtn " commits; empty for nothing
    const char* typo;         // what "helllo " commits; empty for nothing
    const char* doubleShift;  // what a double Shift after "ghbdtn" commits
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.label;
}

class UnderARule : public ::testing::TestWithParam<RuleCase> {};

// The three checks go through one Typist in turn: a fix of the layout, a fix of the spelling, then
// a fix by hand.
TEST_P(UnderARule, TheProgramGetsWhatItsRuleAllows) {
    const RuleCase& c = GetParam();
    Typist t;
    t.field.rule = c.rule;
    EXPECT_EQ(t.type("ghbdtn ").commit, c.wrongLayout);
    // Puts the layout in front plainly for the words that follow, whatever switch the first answer
    // asked for.
    t.field.inputMethod = std::string(imEnglish);
    EXPECT_EQ(t.type("helllo ").commit, c.typo);
    // Without a Space the word stays open, so the double Shift converts this word and does not
    // undo an earlier fix.
    t.type("ghbdtn");
    EXPECT_EQ(t.doubleShift().commit, c.doubleShift);
    // An absent rule compares unequal to off, so the no_rule case skips this block.
    if (c.rule == ProgramMode::off) {
        // Nothing of the typing is kept, and the hotkey is an ordinary key.
        EXPECT_TRUE(t.typing.keyBuf.empty());
        EXPECT_FALSE(t.typing.lastJob);
        EXPECT_TRUE(t.typing.shiftTimes.empty());
        const FieldActions hotkey = t.key('a', codeOf('a'), keyState::Ctrl | keyState::Alt);
        // Under off the chord goes on to the program, and the setting must not flip behind its
        // back.
        EXPECT_FALSE(hotkey.filter);
        EXPECT_TRUE(t.model.settings.autoEnabled);
    }
}

// From top to bottom the modes allow less: nospell drops the spelling fix, manual leaves the
// double Shift alone, and off leaves nothing.
INSTANTIATE_TEST_SUITE_P(Cases, UnderARule,
                         ::testing::Values(RuleCase{"no_rule", std::nullopt, "привет", "hello", "привет"},
                                           RuleCase{"all", ProgramMode::all, "привет", "hello", "привет"},
                                           RuleCase{"nospell", ProgramMode::nospell, "привет", "", "привет"},
                                           RuleCase{"manual", ProgramMode::manual, "", "", "привет"},
                                           RuleCase{"off", ProgramMode::off, "", "", ""}),
                         [](const ::testing::TestParamInfo<RuleCase>& c) { return std::string(c.param.label); });

TEST(FieldTyping, TheRuleIsTheOneForTheProgramsName) {
    // Names are matched without regard to case, so the last line overrides the first one. The text
    // also mixes line ends and has a remark after #, which must not become part of a name.
    const ProgramRules rules = parseProgramRules("nospell Kitty\r\noff keepassxc # passwords\nmanual kitty\n");
    EXPECT_EQ(programRule(rules, "kitty"), ProgramMode::manual);  // the last line that names it
    EXPECT_EQ(programRule(rules, "KeePassXC"), ProgramMode::off);
    // A full path is matched by its last part.
    EXPECT_EQ(programRule(rules, "/usr/bin/keepassxc"), ProgramMode::off);
    EXPECT_EQ(programRule(rules, "gedit"), std::nullopt);
    // Native Wayland names no program; and no window class stands for a console.
    EXPECT_EQ(programRule(rules, ""), std::nullopt);
    EXPECT_EQ(programRule(parseProgramRules("off <console>\n"), "xterm"), std::nullopt);
    // The addon has no hooks to keep: a keephooks line changes nothing.
    EXPECT_EQ(programRule(parseProgramRules("keephooks kitty\nnospell kitty\nkeephooks kitty\n"), "kitty"),
              ProgramMode::nospell);
    EXPECT_EQ(programRule(parseProgramRules("keephooks gedit\n"), "gedit"), std::nullopt);
}

// A folder of its own for files the test writes, removed at the end.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "klv-rules-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer.
        path = ::mkdtemp(templ.data());
    }
    ~ScratchDir() {
        std::error_code ignored;
        // The overload with an error code does not throw for a failed removal; an exception
        // leaving a destructor would end the whole test run.
        std::filesystem::remove_all(path, ignored);
    }
    void write(const std::string& name, std::string_view text) const {
        // Binary mode keeps the line ends as given. The stream is a temporary and closes at the
        // end of the statement, so the text is on disk before the next look.
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

TEST(RulesFile, AnEditIsPickedUpAtTheNextLook) {
    ScratchDir dir;
    RulesWatch watch;
    watch.path = (dir.path / "programmy.txt").string();
    std::string error;
    std::int64_t now = 5'000'000'000;
    // No file: no rules, and none is written.
    EXPECT_EQ(lookAtRules(watch, now, true, error), RulesLook::reloaded);
    EXPECT_TRUE(watch.rules.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(watch.path));

    dir.write("programmy.txt", "off gedit\r\n");
    // The file is there already, but half an interval after the last look it is not examined. This
    // early call must not start the interval anew, or the next one would not be due.
    EXPECT_EQ(lookAtRules(watch, now + rulesLookInterval / 2, false, error), RulesLook::notDue);
    EXPECT_EQ(lookAtRules(watch, now + rulesLookInterval, false, error), RulesLook::reloaded);
    EXPECT_EQ(programRule(watch.rules, "gedit"), ProgramMode::off);
    // Stays the same when a look finds no change and grows with a reload, so a user of the rules
    // can tell by it whether they are new.
    const std::uint64_t generation = watch.generation;
    now += 2 * rulesLookInterval;
    EXPECT_EQ(lookAtRules(watch, now, false, error), RulesLook::unchanged);
    EXPECT_EQ(watch.generation, generation);

    // A focus change looks at once; any line end is read.
    dir.write("programmy.txt", "nospell gedit\nmanual kate\r");
    // One unit after the last look, so it is the forced look that finds the edit, not the
    // interval.
    EXPECT_EQ(lookAtRules(watch, now + 1, true, error), RulesLook::reloaded);
    EXPECT_EQ(programRule(watch.rules, "gedit"), ProgramMode::nospell);
    EXPECT_EQ(programRule(watch.rules, "kate"), ProgramMode::manual);
    EXPECT_GT(watch.generation, generation);

    std::filesystem::remove(watch.path);
    // Removing the file is a change like an edit: the old rules must go and not linger.
    EXPECT_EQ(lookAtRules(watch, now + 2, true, error), RulesLook::reloaded);
    EXPECT_TRUE(watch.rules.lines.empty());
}

TEST(RulesFile, AFileThatCannotBeReadMeansNoRulesAndIsReportedOnce) {
    ScratchDir dir;
    RulesWatch watch;
    watch.path = (dir.path / "programmy.txt").string();
    std::string error;
    dir.write("programmy.txt", "off gedit\n");
    EXPECT_EQ(lookAtRules(watch, 1, true, error), RulesLook::reloaded);
    // Something that cannot be read in the file's place.
    std::filesystem::remove(watch.path);
    // A directory of the same name exists but cannot be read as a file, which sets it apart from a
    // missing file, where having no rules is no error.
    std::filesystem::create_directory(watch.path);
    EXPECT_EQ(lookAtRules(watch, 2, true, error), RulesLook::failed);
    EXPECT_FALSE(error.empty());
    // The rule read before the failure is dropped, so gedit is no longer off.
    EXPECT_TRUE(watch.rules.lines.empty());
    // The same failure seen again counts as unchanged, so the caller has nothing new to report.
    EXPECT_EQ(lookAtRules(watch, 3, true, error), RulesLook::unchanged);
    // A file too large for a list of programs is not read either.
    std::filesystem::remove(watch.path);
    // One byte more than 1 MiB. The text is a single # remark and would give no rules even if
    // read, so it is the failed result that shows the refusal.
    dir.write("programmy.txt", std::string((1 << 20) + 1, '#'));
    EXPECT_EQ(lookAtRules(watch, 4, true, error), RulesLook::failed);
    EXPECT_TRUE(watch.rules.lines.empty());
}

TEST(FieldTyping, TheReportedTextCountsCodePoints) {
    FieldView field;
    // The cursor at 6 is given in characters, which is byte 12 here. The other end lies after the
    // cursor, so the selection starts at the cursor itself, at offset 0.
    setSurrounding(field, "привет мир", 6, 10);
    EXPECT_EQ(field.beforeCursor, "привет");
    EXPECT_EQ(field.selected, " мир");
    EXPECT_EQ(field.selectionStart, 0);
    // Positions past the end stop at the end of the text.
    setSurrounding(field, "привет", 99, 99);
    EXPECT_EQ(field.beforeCursor, "привет");
    EXPECT_EQ(field.selected, "");
    // Bytes that are no character count one each, as the decoder reads them.
    struct Case {
        const char* what;
        std::string_view text;
        std::size_t cursor;
        std::string_view before;
    };
    // In "a\xD0(b" the lead byte counts alone, so three characters end after the bracket; if it
    // swallowed the bracket, "b" would be taken too. \xC1 can begin no valid character, so it and
    // the byte after it count as two.
    const Case cases[] = {
        {"ASCII", "say hello", 4, "say "},
        {"two-byte letters", "мир world", 4, "мир "},
        {"three- and four-byte characters", "\u20ac\U0001F600ab", 3, "\u20ac\U0001F600a"},
        {"a lead byte without its continuation", "a\xD0(b", 3, "a\xD0("},
        {"a lead byte at the end", "ab\xD0", 3, "ab\xD0"},
        {"an overlong lead byte", "\xC1\x81x", 2, "\xC1\x81"},
        {"a stray continuation byte", "\x80\x80мы", 3, "\x80\x80м"},
    };
    for (const Case& c : cases) {
        // Cursor and other end are equal, so nothing is selected. The same field is used for all
        // rows, so each call has to replace what the last one left.
        setSurrounding(field, c.text, c.cursor, c.cursor);
        EXPECT_EQ(field.beforeCursor, c.before) << c.what;
        EXPECT_EQ(field.selected, "") << c.what;
    }
}

// An absolute first argument wins, with or without a slash at its end. A relative one is passed
// over like a missing one, and .config under the home directory is used. With neither, the
// directory is empty and there is no place for the files.
TEST(ConfigFiles, LiveInTheUsersConfigurationDirectory) {
    EXPECT_EQ(configFiles("/x/cfg", "/home/u").ini, "/x/cfg/klavorant/klavorant.ini");
    EXPECT_EQ(configFiles("/x/cfg/", nullptr).exceptions, "/x/cfg/klavorant/isklyucheniya.txt");
    EXPECT_EQ(configFiles("relative", "/home/u").directory, "/home/u/.config/klavorant");
    EXPECT_EQ(configFiles(nullptr, "/home/u").directory, "/home/u/.config/klavorant");
    EXPECT_EQ(configFiles("/x/cfg", nullptr).rules, "/x/cfg/klavorant/programmy.txt");
    EXPECT_EQ(configFiles(nullptr, nullptr).directory, "");
}

}  // namespace
}  // namespace klv
