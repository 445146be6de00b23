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

}  // namespace
}  // namespace klv
