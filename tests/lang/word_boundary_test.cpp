/*
 * Tests what happens to a word once its keys are complete: leave it, correct it in place, move it
 * to another layout, or undo an accidental Caps Lock. The keys and a WordContext go into
 * decideWordFix, and the fix that comes back holds the text to replace, its replacement and the
 * layout changes to make and to undo. The first tests fill the context by hand; those with three
 * layouts let readWith fill it from the installed ones. The helpers that supply the context and
 * recognise the Caps Lock pattern are tested last.
 */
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

// When fixes is false the columns after it are not compared. The alt layout is the one beside
// English, whichever of the two is active.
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

// "Second" stands for whichever layout is not English: Russian and Ukrainian share the value.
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

// Switching comes before spelling: the keys "ghtdtn" become "превет" on the Russian layout, which
// is then corrected to "привет". With spelling off the result stays "превет". Punctuation follows
// the keys in a switch, so "?" turns into ",", but a correction in place keeps the tail as typed.
TEST(DecideWordFix, SwitchesCorrectsOrLeavesTheWordAsTheSwitchesSay) {
    const WordSet none;
    for (const BoundaryCase& c : boundaryCases) {
        const std::string_view active = c.active;
        WordContext context;
        // With "none" both layouts are null, and the decision has to answer with no fix.
        context.current = active == "en" ? &loadedEN() : active == "alt" ? &c.alt() : nullptr;
        context.other = active == "en" ? &c.alt() : active == "alt" ? &loadedEN() : nullptr;
        context.en = &loadedEN();
        context.autoEnabled = c.autoEnabled;
        context.spellEnabled = c.spellEnabled;
        context.exceptions = &none;
        auto fix = decideWordFix(keysOfNotation(c.keys), context);
        ASSERT_EQ(fix.has_value(), c.fixes) << c.why;
        // Rows without a fix end here, since an empty optional must not be dereferenced below.
        if (!fix) continue;
        EXPECT_EQ(fix->orig, c.orig) << c.why;
        EXPECT_EQ(fix->fixed, c.fixed) << c.why;
        EXPECT_EQ(fix->switchTo, c.switchTo) << c.why;
        // A switch is undone towards the layout the word was typed on; a correction in place has
        // nothing to undo, so both targets are none.
        EXPECT_EQ(fix->undoTo, c.undoTo) << c.why;
    }
}

TEST(DecideWordFix, NeverTouchesAnException) {
    const WordSet exceptions = {"ghbdtn", "helllo"};
    // The values go by position, so a field added to WordContext before exceptions would shift
    // them.
    WordContext context{&loadedEN(), &loadedRU(), &loadedEN(), true, true, &exceptions};
    // The exception stops the switch in the first case and the spelling correction in the second,
    // where the word is compared in lower case.
    EXPECT_FALSE(decideWordFix(keysOfNotation("ghbdtn"), context));
    EXPECT_FALSE(decideWordFix(keysOfNotation("Helllo"), context));
    // With its "?" the text no longer equals the exception, so the switch goes ahead.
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
    // True for an accident that was mended. The row with capitals only passes false, because there
    // Caps Lock was meant and a switch must leave it on. For rows left as typed the value is not
    // read.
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

// The case is mended first and the usual decision follows: "gHBDTN" becomes "Ghbdtn" and then
// "Привет", or stays "Ghbdtn" when switching is off. The pattern may show only on the other
// layout: "[" is no letter in English but types "х" in Russian, so "[JHJIJ" is seen as "хОРОШО".
// An exception stops the mending as well as the switch.
TEST(DecideWordFix, MendsAWordTypedWithCapsLockOnByAccidentAndTurnsCapsLockOff) {
    for (const CapsLockCase& c : capsLockCases) {
        WordSet exceptions;
        if (*c.exception) exceptions.insert(c.exception);
        // spellEnabled keeps its default here, and the row that turns "hELLLO" into "Hello" needs
        // spelling to be on.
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
        // The original is the text with its wrong capitals, "hELLO" and not "Hello", because that
        // is what stands on the screen and has to be replaced.
        EXPECT_EQ(fix->orig, Text(*context.current, keysOfNotation(c.keys))) << c.why;
        EXPECT_EQ(fix->fixed, c.fixed) << c.why;
        EXPECT_EQ(fix->switchTo, c.switchTo) << c.why;
        EXPECT_EQ(fix->capsLockOff, c.capsLockOff) << c.why;
    }
}

// An empty name gives null, which the rows rely on to say that there was no word before.
const Layout* layoutOf(std::string_view language) {
    if (language == "en") return &loadedEN();
    if (language == "ru") return &loadedRU();
    if (language == "uk") return &loadedUK();
    return nullptr;
}

// Keys typed on one of the installed layouts; "," is the key of б, "'" the
// key of є and э, "s" the key of і and ы.
struct ThreeLayoutCase {
    const char* why;
    const char* installed;  // the Cyrillic languages installed beside English
    const char* second;     // the preferred one
    const char* active;
    const char* recent;  // the language of the words before; empty for none
    const char* keys;
    const char* fixed;  // empty: left as typed
    const char* to;     // the language switched to; empty for none
};

// A reading that is a word wins over one that is not, whatever came before: "cmjujlys" becomes
// "сьогодні" even after Russian words. When both are words, the words before decide, and with none
// before, the preferred layout: ",fps" gives "базы" or "базі". A word that is right on the active
// layout stays. With Russian alone installed, "ghbdsn" reads "привыт" and is then corrected to
// "привет".
const ThreeLayoutCase threeLayoutCases[] = {
    {"English keys meant for Ukrainian, Russian preferred", "ru uk", "ru", "en", "", "ghbdsn", "привіт", "uk"},
    {"English keys meant for Ukrainian, after Russian words", "ru uk", "ru", "en", "ru", "cmjujlys", "сьогодні", "uk"},
    {"English keys meant for Russian, Ukrainian preferred", "ru uk", "uk", "en", "", "cjukfcys", "согласны", "ru"},
    {"English keys meant for Russian, after Ukrainian words", "ru uk", "uk", "en", "uk", "cjukfcys", "согласны", "ru"},
    {"Ukrainian typed on the Russian layout", "ru uk", "ru", "ru", "", "ghbdsn", "привіт", "uk"},
    {"Ukrainian typed on the Russian layout, Ukrainian preferred", "ru uk", "uk", "ru", "ru", "cmjujlys", "сьогодні",
     "uk"},
    {"Russian typed on the Ukrainian layout", "ru uk", "uk", "uk", "", "'nj", "это", "ru"},
    {"Russian typed on the Ukrainian layout, Ukrainian before", "ru uk", "ru", "uk", "uk", "vs", "мы", "ru"},
    {"English typed on the Ukrainian layout", "ru uk", "ru", "uk", "", "hello", "hello", "en"},
    {"English typed on the Russian layout", "ru uk", "uk", "ru", "", "hello", "hello", "en"},
    {"both readings words: the Ukrainian words before decide", "ru uk", "ru", "en", "uk", "cbcntvs", "системі", "uk"},
    {"both readings words: the Russian words before decide", "ru uk", "uk", "en", "ru", "cbcntvs", "системы", "ru"},
    {"both readings words, none before: Russian preferred", "ru uk", "ru", "en", "", ",fps", "базы", "ru"},
    {"both readings words, none before: Ukrainian preferred", "ru uk", "uk", "en", "", ",fps", "базі", "uk"},
    {"a Ukrainian word on its layout stays, Russian preferred", "ru uk", "ru", "uk", "ru", "ghbdsn", "", ""},
    {"a Ukrainian word that is Russian on the other layout stays", "ru uk", "ru", "uk", "", "db", "", ""},
    {"a Russian word on its layout stays, Ukrainian preferred", "ru uk", "uk", "ru", "uk", "vs", "", ""},
    {"a Russian word whose Ukrainian reading is a word stays", "ru uk", "uk", "ru", "uk", "cbcntvs", "", ""},
    {"an English word stays", "ru uk", "ru", "en", "uk", "hello", "", ""},
    {"a word the same in Russian and Ukrainian stays", "ru uk", "uk", "ru", "", "ljv", "", ""},
    {"two layouts: Ukrainian alone takes Russian's place", "uk", "ru", "en", "", "ghbdsn", "привіт", "uk"},
    {"two layouts: Russian alone reads every Cyrillic word", "ru", "uk", "en", "uk", "ghbdsn", "привет", "ru"},
};

TEST(DecideWordFix, WithThreeLayoutsGivesTheWordToTheLayoutThatReadsItBest) {
    const WordSet none;
    for (const ThreeLayoutCase& c : threeLayoutCases) {
        const std::string_view cyrillic = c.installed;
        // A language missing from the row is passed as null. The preferred one may be missing too,
        // as in the last two rows, and then the Cyrillic layout that is there takes its place.
        const InstalledLayouts installed =
            installedLayouts(&loadedEN(), cyrillic.find("ru") != std::string_view::npos ? &loadedRU() : nullptr,
                             cyrillic.find("uk") != std::string_view::npos ? &loadedUK() : nullptr, c.second);
        WordContext context;
        // Fills the layout fields of the context, so only the exceptions and the recent layout are
        // set by hand.
        readWith(context, installed, layoutOf(c.active));
        context.exceptions = &none;
        context.recent = layoutOf(c.recent);
        const std::vector<Key> keys = keysOfNotation(c.keys);
        const auto fix = decideWordFix(keys, context);
        ASSERT_EQ(fix.has_value(), *c.fixed != 0) << c.why << ": " << (fix ? fix->fixed : "");
        if (!fix) continue;
        EXPECT_EQ(fix->orig, Text(*layoutOf(c.active), keys)) << c.why;
        EXPECT_EQ(fix->fixed, c.fixed) << c.why;
        // From Russian to Ukrainian both switchTo and undoTo are toSecond, so only the layouts in
        // from and to tell which of the two is meant.
        EXPECT_EQ(fix->from, layoutOf(c.active)) << c.why;
        EXPECT_EQ(fix->to, layoutOf(c.to)) << c.why;
        EXPECT_EQ(fix->switchTo, std::string_view(c.to) == "en" ? toEnglish : toSecond) << c.why;
        EXPECT_EQ(fix->undoTo, std::string_view(c.active) == "en" ? toEnglish : toSecond) << c.why;
    }
}

// With English current, the preferred Ukrainian comes before Russian. With Russian current,
// English comes first and Ukrainian third, although Ukrainian is preferred. The same context is
// reused throughout, so each call must also overwrite what the last one left.
TEST(ReadWith, PutsEveryOtherInstalledLayoutBesideTheCurrentOnePreferredFirst) {
    const InstalledLayouts all = installedLayouts(&loadedEN(), &loadedRU(), &loadedUK(), "uk");
    WordContext context;
    readWith(context, all, &loadedEN());
    EXPECT_EQ(context.other, &loadedUK());
    EXPECT_EQ(context.third, &loadedRU());
    readWith(context, all, &loadedRU());
    EXPECT_EQ(context.other, &loadedEN());
    EXPECT_EQ(context.third, &loadedUK());
    // Only two layouts are installed, so third has to go back to null, and Russian becomes the
    // preferred layout although "uk" was asked for.
    readWith(context, installedLayouts(&loadedEN(), &loadedRU(), nullptr, "uk"), &loadedRU());
    EXPECT_EQ(context.other, &loadedEN());
    EXPECT_EQ(context.third, nullptr);
    EXPECT_EQ(context.preferred, &loadedRU());
    // Without a current layout there is no other one either, the state in which decideWordFix
    // finds nothing to fix.
    readWith(context, all, nullptr);
    EXPECT_EQ(context.current, nullptr);
    EXPECT_EQ(context.other, nullptr);
}

// The arguments are the layout remembered so far, the layout of the latest word, and English. A
// Cyrillic word replaces the memory; an English word or one without a layout leaves it, so a few
// English words do not make the decision forget the language around them.
TEST(RecentAfter, IsTheCyrillicLayoutOfTheLatestWord) {
    EXPECT_EQ(recentAfter(nullptr, &loadedUK(), &loadedEN()), &loadedUK());
    EXPECT_EQ(recentAfter(&loadedUK(), &loadedRU(), &loadedEN()), &loadedRU());
    EXPECT_EQ(recentAfter(&loadedUK(), &loadedEN(), &loadedEN()), &loadedUK());
    EXPECT_EQ(recentAfter(&loadedUK(), nullptr, &loadedEN()), &loadedUK());
}

// Marks that are not letters do not break the pattern, so "dON'T" and "хОРОШО," count. At least
// one capital must follow the small letter, which rules out "h", and a second small letter rules
// out "hELlO". A text without letters is no accident.
TEST(CapsLockAccident, IsALowerCaseLetterFollowedOnlyByCapitals) {
    for (const char* word : {"hELLO", "зДРАВСТВУЙ", "iT", "dON'T", "хОРОШО,"})
        EXPECT_TRUE(capsLockAccident(word)) << word;
    for (const char* word : {"HELLO", "Hello", "hello", "h", "hELlO", "", "'", "1aB2c"})
        EXPECT_FALSE(capsLockAccident(word)) << word;
}

}  // namespace
}  // namespace klv
