#include "cli/text_repair.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/word_lists_fixture.h"

namespace klv::cli {
namespace {

using klv::testing::loadedEN;
using klv::testing::loadedRU;
using klv::testing::loadedUK;

Options fixOptions(const char* active, bool autoEnabled = true, bool spellEnabled = true) {
    Options o;
    o.command = Command::fix;
    o.active = active;
    o.autoEnabled = autoEnabled;
    o.spellEnabled = spellEnabled;
    return o;
}

const std::string keys40 =
    std::string("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append("ghbdtn").append(
        "ghbd");

struct FixCase {
    const char* why;
    const Layout& (*alt)();
    Options options;
    std::string text;
    std::string fixed;
};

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
    {"a fix ends the run", loadedRU, fixOptions("en"), "d ghbdtn vbh", "в привет мир"},
    {"switching off leaves the run alone", loadedRU, fixOptions("en", false), "d vjcrdt", "d vjcrdt"},
};

TEST(FixText, RepairsEveryWordAsTheKeyboardHookWouldAtASpace) {
    for (const FixCase& c : fixCases) {
        EXPECT_EQ(fixText(c.text, loadedEN(), c.alt(), c.options, WordSet{}), c.fixed) << c.why;
    }
}

TEST(FixText, LeavesExceptionsAsTyped) {
    const WordSet exceptions = {"ghbdtn", "helllo"};
    EXPECT_EQ(fixText("ghbdtn vbh Helllo", loadedEN(), loadedRU(), fixOptions("en"), exceptions), "ghbdtn мир Helllo");
}

}  // namespace
}  // namespace klv::cli
