// The fast typo search (length order, tightening limit, letter-mask bound,
// early row exit) must give exactly the answers of a plain search: every
// bucket of the index scanned, the plain weighted distance, no pruning.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "hard_words.h"
#include "lang/plain_typo_search.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

struct Language {
    const char* name;
    const Layout& (*loaded)();
    std::uint64_t seed;
};

// Hard words, random list words of every rank and random misspellings of
// list words, each also with a capital first letter and, for some, a capital
// inside.
std::vector<std::string> wordsToCompare(const Layout& layout, std::uint64_t seed) {
    bench::HardWordOptions hard;
    hard.count = 1000;
    hard.seed = seed;
    std::vector<std::string> words = bench::hardWords(layout, hard);
    bench::SeededRandom random{seed + 1};
    const std::u32string_view alphabet = bench::alphabetOf(layout);
    const std::size_t lines = layout.dict.lines();
    for (int i = 0; i < 300; ++i) {
        std::u32string w = toCodePoints(layout.dict.line(random.below(lines)));
        if (w.size() < 4) continue;
        words.push_back(toUtf8(w));
        words.push_back(toUtf8(bench::misspell(w, alphabet, 1 + static_cast<int>(random.below(2)), random)));
    }
    // Letters the list never uses, one of them a near-substitution of one it uses.
    const std::u32string foreign = layout.Name == "en" ? U"éж" : layout.Name == "ru" ? U"іv" : U"ыq";
    for (int i = 0; i < 100; ++i) {
        std::u32string w = toCodePoints(words[random.below(words.size())]);
        w[random.below(w.size())] = foreign[random.below(2)];
        words.push_back(toUtf8(w));
    }
    const std::size_t plain = words.size();
    for (std::size_t i = 0; i < plain; i += 3) {
        std::u32string w = toCodePoints(words[i]);
        w[0] = toUpper(w[0]);
        words.push_back(toUtf8(w));
        if (i % 2 == 0) {
            w = toCodePoints(words[i]);
            w[w.size() / 2] = toUpper(w[w.size() / 2]);
            words.push_back(toUtf8(w));
        }
    }
    return words;
}

void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

class TypoSearchExactness : public ::testing::TestWithParam<Language> {};

TEST_P(TypoSearchExactness, GivesTheAnswerOfAPlainSearchOverEveryBucket) {
    const Layout& layout = GetParam().loaded();
    const std::vector<std::string> words = wordsToCompare(layout, GetParam().seed);
    const WordSet noExceptions;
    int differences = 0, corrected = 0;
    for (const std::string& word : words) {
        const std::optional<std::string> fast = Correct(layout, word, noExceptions);
        const std::optional<std::string> plain = testing::plainCorrect(layout, word);
        corrected += plain.has_value();
        if (fast != plain) {
            if (++differences <= 20)
                ADD_FAILURE() << word << ": fast gives " << fast.value_or("nothing") << ", plain search gives "
                              << plain.value_or("nothing");
        }
    }
    EXPECT_EQ(differences, 0) << "of " << words.size() << " words";
    // The comparison means something only when both kinds of answer occur.
    EXPECT_GT(corrected, static_cast<int>(words.size() / 10));
    EXPECT_LT(corrected, static_cast<int>(words.size()));
}

INSTANTIATE_TEST_SUITE_P(Lists, TypoSearchExactness,
                         ::testing::Values(Language{"English", &testing::loadedEN, 71},
                                           Language{"Russian", &testing::loadedRU, 72},
                                           Language{"Ukrainian", &testing::loadedUK, 73}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace klv
