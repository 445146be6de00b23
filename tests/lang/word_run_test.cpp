/*
 * Runs wordsJoiningSwitch over a table of short words waiting before a word that switches layout,
 * and checks how many of them switch with it. Each waiting word is written in key notation and
 * turned into keys by keysOfNotation; the shipped lists of both layouts supply the word
 * frequencies. One more test repeats a table row with a learned word.
 */
#include "lang/word_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "key_notation.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::keysOfNotation;
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;

struct RunCase {
    const char* why;
    // Both layouts are function pointers, so the table itself loads no list; the loading happens
    // when a test calls them.
    const Layout& (*cur)();
    const Layout& (*alt)();
    std::vector<const char*> waiting;  // oldest first
    // Counted from the newest word backwards, up to the first one that stays. With a, d waiting, d
    // goes and a stays, giving 1; with d, a waiting, a stays and holds d back, giving 0.
    std::size_t joining;
};

const RunCase runCases[] = {
    {"d before москве is в", loadedEN, loadedRU, {"d"}, 1},
    {"Z before думаю is Я", loadedEN, loadedRU, {"Z"}, 1},
    {"an English a stays: ф is no word", loadedEN, loadedRU, {"a"}, 0},
    {"an English I stays", loadedEN, loadedRU, {"I"}, 0},
    {"vs is мы, which the rule alone could not tell", loadedEN, loadedRU, {"vs"}, 1},
    {"in stays: шт is rarer than in", loadedEN, loadedRU, {"in"}, 0},
    {"two waiting words go together: b d is и в", loadedEN, loadedRU, {"b", "d"}, 2},
    {"a word that stays keeps the ones before it", loadedEN, loadedRU, {"d", "a"}, 0},
    {"only the words after one that stays go", loadedEN, loadedRU, {"a", "d"}, 1},
    {"s before a Ukrainian word is і", loadedEN, loadedUK, {"s"}, 1},
    {"Russian active: в stays before an English word", loadedRU, loadedEN, {"d"}, 0},
    {"Russian active: с stays before an English word, far more frequent than c", loadedRU, loadedEN, {"c"}, 0},
    {"Ukrainian active: і stays before an English word", loadedUK, loadedEN, {"s"}, 0},
    {"Ukrainian active: с stays, nine times as frequent as c", loadedUK, loadedEN, {"c"}, 0},
    {"Russian active: N goes, Т is a letter less than four times as frequent", loadedRU, loadedEN, {"N"}, 1},
    {"Russian active: t goes, е is barely more frequent than t", loadedRU, loadedEN, {"t"}, 1},
    {"Ukrainian active: u goes, г is only twice as frequent", loadedUK, loadedEN, {"u"}, 1},
    {"Russian active: an English a typed as ф goes", loadedRU, loadedEN, {"a"}, 1},
    {"Russian active: an English I typed as Ш goes", loadedRU, loadedEN, {"I"}, 1},
    {"a word of three keys never waits", loadedEN, loadedRU, {"d", "ghb"}, 0},
    {"nothing waiting", loadedEN, loadedRU, {}, 0},
};

TEST(WordsJoiningSwitch, TakesTheShortWordsBeforeASwitchedWordThatAreWordsThere) {
    const WordSet none;
    for (const RunCase& c : runCases) {
        std::vector<std::vector<Key>> waiting;
        for (const char* w : c.waiting) waiting.push_back(keysOfNotation(w));
        EXPECT_EQ(wordsJoiningSwitch(waiting, c.cur(), c.alt(), none), c.joining) << c.why;
    }
}

// The same d before a Russian word gives 1 in the table above, so the 0 here comes from the
// learned set alone.
TEST(WordsJoiningSwitch, LeavesALearnedWordAsTyped) {
    const std::vector<std::vector<Key>> waiting = {keysOfNotation("d")};
    EXPECT_EQ(wordsJoiningSwitch(waiting, loadedEN(), loadedRU(), WordSet{"d"}), 0u);
}

}  // namespace
}  // namespace klv
