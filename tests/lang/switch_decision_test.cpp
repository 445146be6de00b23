/*
 * Checks when keys typed on one layout should be taken for a word of another. ShouldSwitch reads
 * the keys on the current and on the alternative layout and answers from the word statistics of
 * both and a set of exceptions. The expected answers of the large table rest on ranks and scores
 * in the loaded lists, so a change of those lists can turn a row over with no change of code.
 */
#include "lang/switch_decision.h"

#include <gtest/gtest.h>

#include "key_notation.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::keysOfNotation;
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;

// The layouts are functions, so a loaded list is fetched when a row is checked and not while the
// static table is built.
struct SwitchCase {
    const char* why;
    const Layout& (*cur)();
    const Layout& (*alt)();
    const char* keys;
    bool expected;
};

// Ranks and scores are those of the shipped lists.
const SwitchCase switchCases[] = {
    {"ghbdtn unranked, привет 761: alternative word of 6", loadedEN, loadedRU, "ghbdtn", true},
    {"a capital changes nothing", loadedEN, loadedRU, "Ghbdtn", true},
    {"all capitals change nothing", loadedEN, loadedRU, "GHBDTN", true},
    {"yt 22070 > 50 x 3 + 5000", loadedEN, loadedRU, "yt", true},
    {"vs 1498 is not > 50 x 24 + 5000", loadedEN, loadedRU, "vs", false},
    {"nt 10367 is not > 50 x 271 + 5000", loadedEN, loadedRU, "nt", false},
    {"rfr 117476 > 25 x 8 + 2500", loadedEN, loadedRU, "rfr", true},
    {"ghb 55221 > 25 x 46 + 2500", loadedEN, loadedRU, "ghb", true},
    {"при. has 3 code points for 4 keys", loadedEN, loadedRU, "ghb/", false},
    {"сфе 164007 is not below 1000", loadedEN, loadedRU, "cat", false},
    {"еру is over the ceiling, the is ranked", loadedEN, loadedRU, "the", false},
    {"она 38 < 20000 for three letters", loadedEN, loadedRU, "jyf", true},
    {"inner comma makes the current reading unranked", loadedEN, loadedRU, "cgfcb,j", true},
    {"п.ри is no word", loadedEN, loadedRU, "g/hb", false},
    {"trailing ? and , are cut", loadedEN, loadedRU, "ghbdtn?", true},
    {"приветб scores 3.7 better", loadedEN, loadedRU, "ghbdtn,", true},
    {"превед over the ceiling, trigram margin 4", loadedEN, loadedRU, "ghtdtl", true},
    {"лгиусед scores worse than kubectl", loadedEN, loadedRU, "kubectl", false},
    {"пряы does not reach the floor of -9.5", loadedEN, loadedRU, "ghzs", false},
    {"teh is ranked, еур is not", loadedEN, loadedRU, "teh", false},
    {"one key", loadedEN, loadedRU, "z", false},
    {"no keys", loadedEN, loadedRU, "", false},
    {"alternative of one code point", loadedEN, loadedRU, "z1", false},
    {"rank exactly 200000 stays ranked", loadedEN, loadedRU, "hfpdjlbim", true},
    {"руддщ unranked, hello 1930", loadedRU, loadedEN, "hello", true},
    {"ыщ unranked, so 32 < 400", loadedRU, loadedEN, "so", true},
    {"привіт 880 in Ukrainian", loadedEN, loadedUK, "ghbdsn", true},
    {"привет is in the Ukrainian list too (21425)", loadedEN, loadedUK, "ghbdtn", true},
};

// The labels carry the sums. With two keys, yt at rank 22070 is above 50 x 3 + 5000 = 5150 and
// switches, while vs at 1498 is below 50 x 24 + 5000 = 6200 and stays. With three keys the limit
// is tighter: rfr at 117476 is far above 25 x 8 + 2500 = 2700.
TEST(ShouldSwitch, DecidesTheReadingsOfTheShippedLists) {
    const WordSet none;
    for (const SwitchCase& c : switchCases) {
        EXPECT_EQ(ShouldSwitch(keysOfNotation(c.keys), c.cur(), c.alt(), none), c.expected)
            << c.why << " [" << c.keys << "]";
    }
}

struct ExceptionCase {
    const char* keys;
    bool expected;
};

constexpr ExceptionCase exceptionCases[] = {
    {"ghbdtn", false}, {"Ghbdtn", false},  // looked up in lower case
    {"GHBDTN", false}, {"ghbdtn?", true},  // the whole text, punctuation included, is looked up
    {"jyf", true},
};

// The table above expects true for these same keys without an exception, so a false here comes
// from the exception alone.
TEST(ShouldSwitch, NeverSwitchesTheExactLowerCasedTextOfAnException) {
    const WordSet exceptions = {"ghbdtn"};
    for (const ExceptionCase& c : exceptionCases) {
        EXPECT_EQ(ShouldSwitch(keysOfNotation(c.keys), loadedEN(), loadedRU(), exceptions), c.expected) << c.keys;
    }
}

TEST(ShouldSwitch, LooksUpAnExceptionInTheCurrentReadingOnly) {
    // "руддщ" is what the keys type with Russian active; "hello" is the alternative.
    EXPECT_FALSE(ShouldSwitch(keysOfNotation("hello"), loadedRU(), loadedEN(), WordSet{"руддщ"}));
    // An exception that equals only the alternative reading does not hold the switch back.
    EXPECT_TRUE(ShouldSwitch(keysOfNotation("hello"), loadedRU(), loadedEN(), WordSet{"hello"}));
}

// The same keys switch when the lists are loaded, so the key maps alone are not enough for a yes.
TEST(ShouldSwitch, AnswersNoWithEmptyStatistics) {
    EXPECT_FALSE(ShouldSwitch(keysOfNotation("ghbdtn"), MakeEN(), MakeRU(), WordSet{}));
}

}  // namespace
}  // namespace klv
