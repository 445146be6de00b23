#include "lang/word_boundary.h"

#include <gtest/gtest.h>

#include "key_notation.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::keysOfNotation;
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;

struct BoundaryCase {
    const char* why;
    const char* keys;
    const char* active;  // "en", "alt" or "none"
    const Layout& (*alt)();
    bool autoEnabled;
    bool spellEnabled;
    bool fixes;
    const char* orig;
    const char* fixed;
    SwitchTarget switchTo;
    SwitchTarget undoTo;
};

constexpr SwitchTarget noSwitch = SwitchTarget::none, toSecond = SwitchTarget::toSecond,
                       toEnglish = SwitchTarget::toEnglish;

const BoundaryCase boundaryCases[] = {
    {"wrong layout, English active", "ghbdtn", "en", loadedRU, true, true, true, "ghbdtn", "привет", toSecond,
     toEnglish},
    {"wrong layout, Russian active", "hello", "alt", loadedRU, true, true, true, "руддщ", "hello", toEnglish, toSecond},
    {"capital kept through the switch", "Ghbdtn", "en", loadedRU, true, true, true, "Ghbdtn", "Привет", toSecond,
     toEnglish},
    {"punctuation kept through the switch", "ghbdtn?", "en", loadedRU, true, true, true, "ghbdtn?", "привет,", toSecond,
     toEnglish},
    {"switched, then corrected", "ghtdtn", "en", loadedRU, true, true, true, "ghtdtn", "привет", toSecond, toEnglish},
    {"switched, no correction", "ghtdtn", "en", loadedRU, true, false, true, "ghtdtn", "превет", toSecond, toEnglish},
    {"corrected in place", "helllo", "en", loadedRU, true, true, true, "helllo", "hello", noSwitch, noSwitch},
    {"corrected with its tail", "Helllo,", "en", loadedRU, true, true, true, "Helllo,", "Hello,", noSwitch, noSwitch},
    {"corrected without switching on", "helllo", "en", loadedRU, false, true, true, "helllo", "hello", noSwitch,
     noSwitch},
    {"corrected in Russian", "ghtdtn", "alt", loadedRU, false, true, true, "превет", "привет", noSwitch, noSwitch},
    {"Ukrainian second language", "ghbdsn", "en", loadedUK, true, true, true, "ghbdsn", "привіт", toSecond, toEnglish},
    {"switching off leaves the layout", "ghbdtn", "en", loadedRU, false, true, false, "", "", noSwitch, noSwitch},
    {"spelling off leaves typos", "helllo", "en", loadedRU, true, false, false, "", "", noSwitch, noSwitch},
    {"both off", "ghbdtn", "en", loadedRU, false, false, false, "", "", noSwitch, noSwitch},
    {"one key", "z", "en", loadedRU, true, true, false, "", "", noSwitch, noSwitch},
    {"a right word", "hello", "en", loadedRU, true, true, false, "", "", noSwitch, noSwitch},
    {"no layout for the foreground language", "ghbdtn", "none", loadedRU, true, true, false, "", "", noSwitch,
     noSwitch},
};

TEST(DecideWordFix, SwitchesCorrectsOrLeavesTheWordAsTheSwitchesSay) {
    const WordSet none;
    for (const BoundaryCase& c : boundaryCases) {
        const std::string_view active = c.active;
        WordContext context;
        context.current = active == "en" ? &loadedEN() : active == "alt" ? &c.alt() : nullptr;
        context.other = active == "en" ? &c.alt() : active == "alt" ? &loadedEN() : nullptr;
        context.en = &loadedEN();
        context.autoEnabled = c.autoEnabled;
        context.spellEnabled = c.spellEnabled;
        context.exceptions = &none;
        auto fix = decideWordFix(keysOfNotation(c.keys), context);
        ASSERT_EQ(fix.has_value(), c.fixes) << c.why;
        if (!fix) continue;
        EXPECT_EQ(fix->orig, c.orig) << c.why;
        EXPECT_EQ(fix->fixed, c.fixed) << c.why;
        EXPECT_EQ(fix->switchTo, c.switchTo) << c.why;
        EXPECT_EQ(fix->undoTo, c.undoTo) << c.why;
    }
}

TEST(DecideWordFix, NeverTouchesAnException) {
    const WordSet exceptions = {"ghbdtn", "helllo"};
    WordContext context{&loadedEN(), &loadedRU(), &loadedEN(), true, true, &exceptions};
    EXPECT_FALSE(decideWordFix(keysOfNotation("ghbdtn"), context));
    EXPECT_FALSE(decideWordFix(keysOfNotation("Helllo"), context));
    auto fix = decideWordFix(keysOfNotation("ghbdtn?"), context);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->fixed, "привет,");
}

// Keys as recorded with Caps Lock on: the notation gives each key's level,
// so "hELLO" is Shift+H and four keys without Shift.
struct CapsLockCase {
    const char* why;
    const char* keys;
    bool englishActive;  // else Russian
    bool capsLock;
    bool autoEnabled;
    const char* exception;  // learned before, or empty
    const char* fixed;      // empty: left as typed
    SwitchTarget switchTo;
    bool capsLockOff = true;
};

const CapsLockCase capsLockCases[] = {
    {"English word mended", "hELLO", true, true, true, "", "Hello", noSwitch},
    {"two letters are enough", "iT", true, true, true, "", "It", noSwitch},
    {"mended, then its typo corrected", "hELLLO", true, true, true, "", "Hello", noSwitch},
    {"mended and switched to Russian", "gHBDTN", true, true, true, "", "Привет", toSecond},
    {"the first key a letter only in Russian", "[JHJIJ", true, true, true, "", "Хорошо", toSecond},
    {"Russian word mended", "pLHFDCNDEQ", false, true, true, "", "Здравствуй", noSwitch},
    {"mended and switched to English", "hELLO", false, true, true, "", "Hello", toEnglish},
    {"mended without switching on", "gHBDTN", true, true, false, "", "Ghbdtn", noSwitch},
    {"Caps Lock off", "hELLO", true, false, true, "", "", noSwitch},
    {"capitals only are typed on purpose", "HELLO", true, true, true, "", "", noSwitch},
    {"capitals only switch, Caps Lock stays", "GHBDTN", true, true, true, "", "ПРИВЕТ", toSecond, false},
    {"one letter", "h", true, true, true, "", "", noSwitch},
    {"a lower-case word", "hello", true, true, true, "", "", noSwitch},
    {"a capital first", "HeLLO", true, true, true, "", "", noSwitch},
    {"a learned word", "hELLO", true, true, true, "hello", "", noSwitch},
    {"a learned word in the wrong layout", "gHBDTN", true, true, true, "ghbdtn", "", noSwitch},
};

TEST(DecideWordFix, MendsAWordTypedWithCapsLockOnByAccidentAndTurnsCapsLockOff) {
    for (const CapsLockCase& c : capsLockCases) {
        WordSet exceptions;
        if (*c.exception) exceptions.insert(c.exception);
        WordContext context;
        context.current = c.englishActive ? &loadedEN() : &loadedRU();
        context.other = c.englishActive ? &loadedRU() : &loadedEN();
        context.en = &loadedEN();
        context.autoEnabled = c.autoEnabled;
        context.exceptions = &exceptions;
        context.capsLock = c.capsLock;
        const auto fix = decideWordFix(keysOfNotation(c.keys), context);
        ASSERT_EQ(fix.has_value(), *c.fixed != 0) << c.why << ": " << (fix ? fix->fixed : "");
        if (!fix) continue;
        EXPECT_EQ(fix->orig, Text(*context.current, keysOfNotation(c.keys))) << c.why;
        EXPECT_EQ(fix->fixed, c.fixed) << c.why;
        EXPECT_EQ(fix->switchTo, c.switchTo) << c.why;
        EXPECT_EQ(fix->capsLockOff, c.capsLockOff) << c.why;
    }
}

TEST(CapsLockAccident, IsALowerCaseLetterFollowedOnlyByCapitals) {
    for (const char* word : {"hELLO", "зДРАВСТВУЙ", "iT", "dON'T", "хОРОШО,"})
        EXPECT_TRUE(capsLockAccident(word)) << word;
    for (const char* word : {"HELLO", "Hello", "hello", "h", "hELlO", "", "'", "1aB2c"})
        EXPECT_FALSE(capsLockAccident(word)) << word;
}

}  // namespace
}  // namespace klv
