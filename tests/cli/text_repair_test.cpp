/*
 * Checks the repair of whole texts with the real word lists of English, Russian and Ukrainian.
 * Every check follows the same path: options are built, textLayouts turns them and the three
 * loaded languages into the layouts to use, and fixText rewrites the text with those. The first
 * table covers English with one other language, the second all three layouts at once. The order
 * matters, since the options must be complete before textLayouts reads them, and the same options
 * then go to fixText.
 */
#include "cli/text_repair.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/word_lists_fixture.h"

namespace klv::cli {
namespace {

using klv::testing::loadedEN;
using klv::testing::loadedRU;
using klv::testing::loadedUK;

// Sets neither the second language nor the layouts: fixTwo fills in the former, and the tests with
// three layouts set both themselves.
Options fixOptions(const char* active, bool autoEnabled = true, bool spellEnabled = true) {
    Options o;
    o.command = Command::fix;
    o.active = active;
    o.autoEnabled = autoEnabled;
    o.spellEnabled = spellEnabled;
    return o;
}

// The two layouts of English and the alternative's language, as without --layouts.
std::string fixTwo(std::string_view text, const Layout& alt, Options options, const WordSet& exceptions) {
    // The options come by value, so this changes a copy and the shared table of cases stays as it
    // was.
    options.second = alt.Name;
    return fixText(text, textLayouts(options, loadedEN(), loadedRU(), loadedUK()), options, exceptions);
}

// Six times the six keys of ghbdtn and then four more make forty, the longest word that is still
// judged. The cases add one key to show that forty-one are left as typed.
const std::string keys40 =
    std::string("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append(
        "ghbd");

struct FixCase {
    const char* why;
    // A function rather than a layout, so that building the table at program start does not call
    // into the word lists; the test calls it when it reaches the case.
    const Layout& (*alt)();
    Options options;
    std::string text;
    std::string fixed;
};

// White space is copied exactly, including no-break spaces and line ends. Short words are too weak
// to be switched alone, so they follow the next word: in "b d vjcrdt" both change once vjcrdt
// becomes москве. A line break ends such a run, which leaves the d in "d\nvjcrdt" alone, and a
// short word that is right as typed, like the English a, stays even before a switched one.
// Punctuation keys can be letters: the full stop in "levf." types ю.
const FixCase fixCases[] = {
    {"wrong layout", loadedRU, fixOptions("en"), "ghbdtn vbh\n", "привет мир\n"},
    {"no switching", loadedRU, fixOptions("en", false), "ghbdtn", "ghbdtn"},
    {"typo", loadedRU, fixOptions("en"), "helllo, world", "hello, world"},
    {"no typo correction", loadedRU, fixOptions("en", true, false), "helllo", "helllo"},
    {"both off", loadedRU, fixOptions("en", false, false), "ghbdtn helllo", "ghbdtn helllo"},
    {"Russian active", loadedRU, fixOptions("ru"), "руддщ превет", "hello привет"},
    {"a word the active layout cannot type", loadedRU, fixOptions("ru"), "ghbdtn", "ghbdtn"},
    {"Ukrainian active", loadedUK, fixOptions("uk"), "руддщ привит", "hello привіт"},
    {"Ukrainian second", loadedUK, fixOptions("en"), "ghbdsn", "привіт"},
    {"white space copied", loadedRU, fixOptions("en"), " \tghbdtn\u00A0\u00A0vbh\r\n", " \tпривет\u00A0\u00A0мир\r\n"},
    {"digits block a word", loadedRU, fixOptions("en"), "ghbdtn1", "ghbdtn1"},
    {"one key", loadedRU, fixOptions("en"), "z", "z"},
    {"forty keys are judged", loadedRU, fixOptions("en"), keys40, "приветприветприветприветприветприветприв"},
    {"forty-one keys are not", loadedRU, fixOptions("en"), keys40 + "t", keys40 + "t"},
    {"empty text", loadedRU, fixOptions("en"), "", ""},
    {"a one-letter word goes with the switched word after it", loadedRU, fixOptions("en"), "d vjcrdt", "в москве"},
    {"a capital one", loadedRU, fixOptions("en"), "Z levf.", "Я думаю"},
    {"two short words go", loadedRU, fixOptions("en"), "b d vjcrdt", "и в москве"},
    {"an English a before an English word stays", loadedRU, fixOptions("en"), "a test", "a test"},
    {"an English a before a switched word stays", loadedRU, fixOptions("en"), "a ghbdtn", "a привет"},
    {"each line is a run", loadedRU, fixOptions("en"), "d\nvjcrdt", "d\nмоскве"},
    {"an English letter typed on the Russian layout goes with its run", loadedRU, fixOptions("ru"), "Т шы", "N is"},
    {"an English I typed on the Russian layout goes with its run", loadedRU, fixOptions("ru"), "Ш ерштл", "I think"},
    {"a Russian с before an English word stays", loadedRU, fixOptions("ru"), "с дштгч", "с linux"},
    {"a Ukrainian з before an English word stays", loadedUK, fixOptions("uk"), "з дштгч", "з linux"},
    {"a fix ends the run", loadedRU, fixOptions("en"), "d ghbdtn vbh", "в привет мир"},
    {"switching off leaves the run alone", loadedRU, fixOptions("en", false), "d vjcrdt", "d vjcrdt"},
};

TEST(FixText, RepairsEveryWordAsTheKeyboardHookWouldAtASpace) {
    for (const FixCase& c : fixCases) {
        EXPECT_EQ(fixTwo(c.text, c.alt(), c.options, WordSet{}), c.fixed) << c.why;
    }
}

// The entries are in lower case but also cover "Helllo". An exception protects only its own word,
// so vbh between the two is still switched.
TEST(FixText, LeavesExceptionsAsTyped) {
    const WordSet exceptions = {"ghbdtn", "helllo"};
    EXPECT_EQ(fixTwo("ghbdtn vbh Helllo", loadedRU(), fixOptions("en"), exceptions), "ghbdtn мир Helllo");
}

TEST(FixText, WithoutLayoutsReadsACyrillicActiveLayoutAsTheSecondLanguage) {
    // The Ukrainian layout read with the Russian keys and words, as the
    // program has always read it: the keys of привіт give привыт, a Russian
    // typo. With the layouts named, the Ukrainian layout has no ы to type.
    Options options = fixOptions("uk");
    EXPECT_EQ(fixText("привыт", textLayouts(options, loadedEN(), loadedRU(), loadedUK()), options, WordSet{}),
              "привет");
    // Text, active layout and second language stay the same, so the different result comes from
    // naming the layouts alone.
    options.layouts = {"en", "ru", "uk"};
    EXPECT_EQ(fixText("привыт", textLayouts(options, loadedEN(), loadedRU(), loadedUK()), options, WordSet{}),
              "привыт");
}

// Here active is the layout the text was typed on, and second is only a preference between Russian
// and Ukrainian.
struct LayoutsCase {
    const char* why;
    const char* active;
    const char* second;
    std::string text;
    std::string fixed;
};

// One key gives ы in Russian and і in Ukrainian, so cbcntvs can be системы or системі, both real
// words. After привіт it becomes Ukrainian though "ru" is preferred, and after согласны Russian
// though "uk" is. Only with no word before it does the preference decide. Where one reading alone
// is a word, as for привыт typed on the Russian layout, the preference plays no part.
const LayoutsCase layoutsCases[] = {
    {"Ukrainian on its own layout stays", "uk", "ru", "привіт ви праві", "привіт ви праві"},
    {"Russian on its own layout stays", "ru", "uk", "мы согласны", "мы согласны"},
    {"English keys go to Ukrainian whatever the preference", "en", "ru", "ghbdsn cmjujlys", "привіт сьогодні"},
    {"English keys go to Russian whatever the preference", "en", "uk", "ghbdtn cjukfcys", "привет согласны"},
    {"Ukrainian typed on the Russian layout", "ru", "ru", "привыт", "привіт"},
    {"Russian typed on the Ukrainian layout", "uk", "uk", "єто", "это"},
    {"English typed on a Cyrillic layout", "uk", "ru", "руддщ", "hello"},
    {"both readings words: the words before decide", "en", "ru", "ghbdsn cbcntvs", "привіт системі"},
    {"both readings words: the words before decide, the other way", "en", "uk", "cjukfcys cbcntvs", "согласны системы"},
    {"both readings words, no words before: the preference decides", "en", "uk", "cbcntvs", "системі"},
};

TEST(FixText, WithThreeLayoutsReadsEachAsItselfAndGivesEveryWordToTheLayoutThatReadsItBest) {
    for (const LayoutsCase& c : layoutsCases) {
        Options options = fixOptions(c.active);
        options.second = c.second;
        // All three layouts are on offer in every case, so the second language cannot decide by
        // itself which of them are considered.
        options.layouts = {"en", "ru", "uk"};
        const TextLayouts layouts = textLayouts(options, loadedEN(), loadedRU(), loadedUK());
        EXPECT_EQ(fixText(c.text, layouts, options, WordSet{}), c.fixed) << c.why;
    }
}

}  // namespace
}  // namespace klv::cli
