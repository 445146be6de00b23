/*
 * Tests the repair of misspelt words from the letter pairs up to the finished answer. Pairs of
 * similar letters make a substitution cheaper in the weighted distance, and Correct uses distances
 * to find a list word near the typed one. The rules for length, exceptions and empty lists are
 * tested separately, and at the end Correct must agree with a plain search on words misspelt by a
 * fixed recipe.
 */
#include "lang/typo_correction.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "correct_cases.h"
#include "gzip_fixture.h"
#include "lang/plain_typo_search.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;
using PairSet = std::set<std::pair<char32_t, char32_t>>;

// The expected set is built from the groups by rule, in both orders, so that the table under test
// is compared with something written independently of it.
TEST(SimilarPairs, HoldExactlyTheVowelGroupsAndTheConfusedPairsInBothOrders) {
    PairSet expected;
    for (std::u32string_view group : {std::u32string_view(U"аеёиоуыэюя"), std::u32string_view(U"aeiouy")})
        for (char32_t x : group)
            for (char32_t y : group)
                if (x != y) expected.insert({x, y});
    for (std::u32string_view pair : {U"бп", U"вф", U"гк", U"дт", U"жш", U"зс", U"шщ", U"ьъ", U"цс", U"чщ", U"ій", U"иі",
                                     U"еє", U"гґ", U"ck", U"sz", U"sc"}) {
        expected.insert({pair[0], pair[1]});
        expected.insert({pair[1], pair[0]});
    }
    // Checks the expectation itself: ten Cyrillic vowels give 90 ordered pairs, six Latin ones 30,
    // and 17 confused pairs 34, together 154. A pair entered twice would make the set smaller.
    ASSERT_EQ(expected.size(), 154u);
    const auto& pairs = similarPairs();
    const PairSet actual(pairs.begin(), pairs.end());
    EXPECT_EQ(actual.size(), pairs.size());  // no pair twice
    EXPECT_EQ(actual, expected);
}

// The lookup must agree with the list on 283 x 283 ordered pairs, including a letter with itself,
// which the list does not hold. ASSERT stops at the first difference instead of printing
// thousands.
TEST(SimilarPairs, AnswerTheLookupForEveryPairOfLettersAlike) {
    const PairSet members(similarPairs().begin(), similarPairs().end());
    std::vector<char32_t> letters;
    for (char32_t c = U'a'; c <= U'z'; ++c) letters.push_back(c);
    for (char32_t c = 0x400; c <= 0x4FF; ++c) letters.push_back(c);
    letters.push_back(U'\'');
    for (char32_t x : letters)
        for (char32_t y : letters)
            ASSERT_EQ(isSimilarPair(x, y), members.count({x, y}) == 1)
                << std::hex << static_cast<unsigned>(x) << " " << static_cast<unsigned>(y);
}

// The distance column is what wdist returns, which above the limit need not be the true distance.
struct DistanceCase {
    const char* a;
    const char* b;
    double limit;
    double distance;
};

constexpr DistanceCase distanceCases[] = {
    {"ab", "ba", 2, 1},   // one transposition
    {"ea", "ae", 2, 1},   // two vowel substitutions equal the transposition
    {"aa", "a", 2, 0.5},  // a doubled letter
    {"a", "aa", 2, 0.5},
    {"кот", "кит", 2, 0.5},
    {"кот", "кол", 2, 1},
    {"кот", "кот", 0, 0},
    {"", "", 0, 0},
    {"мясо", "м'ясо", 2, 0.5},  // apostrophe
    {"обед", "объед", 2, 0.5},  // hard sign
    {"дено", "деньо", 2, 0.5},  // soft sign
    {"helllo", "hello", 2, 0.5},
    {"кориктора", "корректора", 2, 1},
    {"кот", "рот", 2, 1},
    {"abc", "xyz", 5, 3},
    {"abcd", "wxyz", 1, 2},    // gives up after the second row
    {"abcdefgh", "ab", 1, 2},  // length difference above twice the limit
    {"abcdefgh", "ab", 3, 4},  // the row minimum passes the limit at the sixth row
    {"", "ab", 1, 2},          // row 0 is never compared with the limit
    {"ab", "abcd", 1.5, 2},    // exact distance above the limit
    {"ab", "ba", 0.4, 1.4},
};

// Giving up returns the limit plus 1, as 0.4 gives 1.4. A result above the limit can also be
// exact, as 2 is for the limit 1.5, so it says only that the words are too far apart. Below the
// limit the costs add up: "кориктора" needs a doubled р and и turned into е, 0.5 each, to become
// "корректора".
TEST(Wdist, WeighsEditsAndGivesUpAtTheLimit) {
    for (const DistanceCase& c : distanceCases) {
        EXPECT_EQ(wdist(toCodePoints(c.a), toCodePoints(c.b), c.limit), c.distance) << c.a << " -> " << c.b;
    }
}

TEST(Correct, RepairsMisspeltWordsByTheRulesOfListedAndCapitalisedWords) {
    const WordSet none;
    for (const testing::CorrectCase& c : testing::correctCases) {
        SCOPED_TRACE(c.word);
        const std::optional<std::string> r = Correct(c.layout(), c.word, none);
        // Compared apart from the text, because value_or turns a missing answer into an empty
        // string.
        EXPECT_EQ(r.has_value(), c.corrected != nullptr);
        EXPECT_EQ(r.value_or(""), c.corrected ? c.corrected : "");
    }
}

TEST(Correct, CorrectsWordsOfFourToThirtyCodePointsOnly) {
    const std::string w30 = "abcdefghijklmnopqrstuvwxyzabcd";
    // Each refused word has a list word one step away: "xyw" is next to "xyz", and the word of 31
    // is next to both long entries. Only the length can explain why they get no answer.
    const Layout layout = testing::layoutWithList(MakeEN(), "xyz\nabcd\n" + w30 + "\n" + w30 + "e");
    struct Case {
        std::string word;
        const char* corrected;
    };
    const Case cases[] = {
        {"xyw", nullptr},                                 // three code points
        {"abce", "abcd"},                                 // four
        {"abcdefghijklmnopqrstuvwxyzabcx", w30.c_str()},  // thirty
        {"abcdefghijklmnopqrstuvwxyzabcdx", nullptr},     // thirty-one, one step from a list word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::optional<std::string> r = Correct(layout, c.word, WordSet{});
        EXPECT_EQ(r.has_value(), c.corrected != nullptr);
        EXPECT_EQ(r.value_or(""), c.corrected ? c.corrected : "");
    }
}

// The exceptions are held in lower case and the typed word is lowered before the lookup. The last
// check shows that other words are still corrected while exceptions exist.
TEST(Correct, LeavesExceptionsAloneWhateverTheirCase) {
    const WordSet exceptions = {"превет", "helllo"};
    EXPECT_FALSE(Correct(loadedRU(), "превет", exceptions).has_value());
    EXPECT_FALSE(Correct(loadedRU(), "Превет", exceptions).has_value());
    EXPECT_FALSE(Correct(loadedEN(), "Helllo", exceptions).has_value());
    EXPECT_TRUE(Correct(loadedRU(), "кориктора", exceptions).has_value());
}

TEST(Correct, FindsNothingWithEmptyStatistics) {
    EXPECT_FALSE(Correct(MakeRU(), "превет", WordSet{}).has_value());
}

// Misspellings made from list words by one deterministic edit each.
std::vector<std::string> misspellings(const Layout& layout, std::size_t howMany) {
    std::vector<std::string> out;
    // The list must hold words of at least four code points, since shorter ones are skipped and
    // the loop runs until enough are collected.
    for (std::size_t i = 0; out.size() < howMany; ++i) {
        const std::size_t line = (i * 7919 + 13) % 300000 % layout.dict.lines();
        std::u32string w = toCodePoints(layout.dict.line(line));
        if (w.size() < 4) continue;
        const std::size_t at = i % w.size();
        // The indexes wrap round, so a swap at the last letter takes the first one. An edit may
        // change nothing when the letters are equal, or leave three code points after an erase;
        // both searches get the same word, so the comparison still holds.
        switch (i % 5) {
            case 0:
                w.erase(at, 1);
                break;
            case 1:
                w.insert(at, 1, w[at]);
                break;
            case 2:
                std::swap(w[at], w[(at + 1) % w.size()]);
                break;
            case 3:
                w[at] = w[(at + 2) % w.size()];
                break;
            default:
                w[0] = toUpper(w[0]);
                w[at] = w[(at + 3) % w.size()];
                break;
        }
        out.push_back(toUtf8(w));
        // Adds the unchanged list word as well, so that correctly spelt words are compared too.
        // The result can therefore be one longer than asked for.
        if (i % 11 == 0) out.push_back(toUtf8(toCodePoints(layout.dict.line(line))));
    }
    return out;
}

TEST(Correct, AgreesWithAPlainSearchOverEveryCandidate) {
    const WordSet none;
    for (const Layout* layout : {&loadedEN(), &loadedRU(), &loadedUK()}) {
        int corrected = 0;
        for (const std::string& word : misspellings(*layout, 100)) {
            SCOPED_TRACE(layout->Name + " " + word);
            const std::optional<std::string> expected = testing::plainCorrect(*layout, word);
            const std::optional<std::string> actual = Correct(*layout, word, none);
            ASSERT_EQ(actual.has_value(), expected.has_value());
            ASSERT_EQ(actual.value_or(""), expected.value_or(""));
            corrected += actual ? 1 : 0;
        }
        EXPECT_GT(corrected, 20) << layout->Name;  // the sample does exercise corrections
    }
}

}  // namespace
}  // namespace klv
