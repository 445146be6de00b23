// The statistics index made at build time must answer exactly as `load` on
// the same list: every rank, the bits of every score, every switch decision
// and every correction.
#include "lang/statistics_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hard_words.h"
#include "lang/gzip_fixture.h"
#include "lang/switch_decision.h"
#include "lang/text_conversion.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

std::uint64_t bitsOf(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

struct Language {
    const char* name;
    const char* file;
    const Layout& (*loaded)();
    Layout (*make)();
    std::uint64_t seed;
};

void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

const Language languages[] = {
    {"English", "en.txt.gz", &testing::loadedEN, &MakeEN, 11},
    {"Russian", "ru.txt.gz", &testing::loadedRU, &MakeRU, 12},
    {"Ukrainian", "uk.txt.gz", &testing::loadedUK, &MakeUK, 13},
};

// The layout read from the index the build made, as the program reads it.
const Layout& indexed(const Language& language) {
    static std::unordered_map<std::string, Layout> layouts;
    auto it = layouts.find(language.file);
    if (it == layouts.end()) {
        Layout layout = language.make();
        EXPECT_TRUE(openEmbeddedStatistics(layout, language.file));
        it = layouts.emplace(language.file, std::move(layout)).first;
    }
    return it->second;
}

// Misspellings, capitals and letters the list never uses, around list words.
std::vector<std::string> textsAround(const Layout& layout, std::uint64_t seed, std::size_t count) {
    bench::SeededRandom random{seed};
    const std::u32string_view alphabet = bench::alphabetOf(layout);
    const std::u32string foreign = U"éжіvыq€😀";
    std::vector<std::string> out = {"", "a", "THE", "ghbdtn", "привет", "Превед", "x'y'z", "ǅungla", "ПРИВЕТ"};
    for (std::size_t i = 0; i < count; ++i) {
        std::u32string w = toCodePoints(layout.dict.line(random.below(layout.dict.lines())));
        if (i % 2 == 1 && !w.empty()) w = bench::misspell(w, alphabet, 1 + static_cast<int>(random.below(2)), random);
        if (i % 5 == 0 && !w.empty()) w[0] = toUpper(w[0]);
        if (i % 7 == 0 && !w.empty()) w[random.below(w.size())] = foreign[random.below(foreign.size())];
        out.push_back(toUtf8(w));
    }
    return out;
}

class ShippedIndex : public ::testing::TestWithParam<Language> {};

TEST_P(ShippedIndex, IsWhatTheEngineBuildsFromItsListToday) {
    // The index linked in is not stale: the engine built now writes it byte for byte.
    const auto embedded = embeddedStatisticsIndex(GetParam().file);
    ASSERT_TRUE(embedded.has_value());
    std::string whyNot;
    const std::string built = buildStatisticsIndex(GetParam().loaded(), whyNot);
    ASSERT_FALSE(built.empty()) << whyNot;
    ASSERT_EQ(built.size(), embedded->size());
    EXPECT_EQ(std::memcmp(built.data(), embedded->data(), built.size()), 0);
}

TEST_P(ShippedIndex, EveryWordHasTheRankLoadGives) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    ASSERT_TRUE(index.index.present());
    ASSERT_EQ(index.index.lines(), loaded.dict.lines());
    std::size_t differ = 0;
    for (std::size_t n = 0; n < loaded.dict.lines(); ++n) {
        const std::string_view word = loaded.dict.line(n);
        if (rank(index, word) != rank(loaded, word)) {
            if (++differ < 10) ADD_FAILURE() << "rank of " << word;
        }
        // Capitals are folded before the look-up, on every 16th word.
        if (n % 16 == 0) {
            const std::string upper = toUtf8(std::u32string(1, toUpper(toCodePoints(word).front()))) +
                                      std::string(word.substr(toUtf8(toCodePoints(word).substr(0, 1)).size()));
            if (!word.empty() && rank(index, upper) != rank(loaded, upper) && ++differ < 10)
                ADD_FAILURE() << "rank of " << upper;
        }
    }
    EXPECT_EQ(differ, 0u);
    for (const std::string& word : textsAround(loaded, GetParam().seed, 3000))
        EXPECT_EQ(rank(index, word), rank(loaded, word)) << word;
    EXPECT_EQ(rank(index, "no such word in any list"), noRank);
}

TEST_P(ShippedIndex, ScoresHaveTheBitsOfLoadsScores) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    EXPECT_EQ(bitsOf(index.triDef), bitsOf(loaded.triDef));
    for (const std::string& word : textsAround(loaded, GetParam().seed + 100, 5000))
        EXPECT_EQ(bitsOf(score(index, word)), bitsOf(score(loaded, word))) << word;
}

TEST_P(ShippedIndex, CorrectionsAreThoseOfLoad) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    bench::HardWordOptions hard;
    hard.count = 2000;
    hard.seed = GetParam().seed;
    std::vector<std::string> words = bench::hardWords(loaded, hard);
    if (loaded.Name == "ru") {
        const auto standard = bench::hardRussianWords(loaded);
        words.insert(words.end(), standard.begin(), standard.end());
    } else if (loaded.Name == "en") {
        const auto standard = bench::hardEnglishWords(loaded);
        words.insert(words.end(), standard.begin(), standard.end());
    }
    const auto around = textsAround(loaded, GetParam().seed + 200, 1000);
    words.insert(words.end(), around.begin(), around.end());
    WordSet exceptions;
    exceptions.insert(words[3]);
    std::size_t corrected = 0;
    for (const std::string& word : words) {
        const std::optional<std::string> a = Correct(index, word, exceptions), b = Correct(loaded, word, exceptions);
        EXPECT_EQ(a.has_value(), b.has_value()) << word;
        EXPECT_EQ(a.value_or(""), b.value_or("")) << word;
        corrected += b.has_value();
    }
    EXPECT_GT(corrected, words.size() / 10);  // the sets do exercise the search
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedIndex, ::testing::ValuesIn(languages),
                         [](const auto& p) { return std::string(p.param.name); });

// English with each second language.
class ShippedIndexPair : public ::testing::TestWithParam<Language> {};

TEST_P(ShippedIndexPair, SwitchDecisionsAreThoseOfLoad) {
    const Language& english = languages[0];
    const Layout &enLoaded = english.loaded(), &enIndex = indexed(english);
    const Layout &altLoaded = GetParam().loaded(), &altIndex = indexed(GetParam());
    const WordSet exceptions;
    std::size_t switched = 0, compared = 0;
    // Words of each language, typed with either layout active.
    for (const Layout* source : {&enLoaded, &altLoaded}) {
        for (const std::string& word : textsAround(*source, GetParam().seed + 300, 2000)) {
            // A word with a letter its layout has no key for is never typed.
            const std::optional<std::vector<Key>> keys = keysOf(*source, word);
            if (!keys) continue;
            for (const bool englishActive : {true, false}) {
                const bool a = ShouldSwitch(*keys, englishActive ? enIndex : altIndex,
                                            englishActive ? altIndex : enIndex, exceptions);
                const bool b = ShouldSwitch(*keys, englishActive ? enLoaded : altLoaded,
                                            englishActive ? altLoaded : enLoaded, exceptions);
                EXPECT_EQ(a, b) << word;
                switched += b;
                ++compared;
            }
        }
    }
    EXPECT_GT(switched, compared / 20);
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedIndexPair, ::testing::Values(languages[1], languages[2]),
                         [](const auto& p) { return std::string(p.param.name); });

// Made-up lists, built and read in memory.
struct MadeIndex {
    Layout loaded;
    std::string bytes;  // 8-aligned by std::string's allocation
    Layout indexed;
};

MadeIndex madeIndex(std::string_view listText) {
    MadeIndex m{testing::layoutWithList(MakeEN(), listText), {}, MakeEN()};
    std::string whyNot;
    m.bytes = buildStatisticsIndex(m.loaded, whyNot);
    EXPECT_FALSE(m.bytes.empty()) << whyNot;
    EXPECT_TRUE(
        openStatisticsIndex(m.indexed, {reinterpret_cast<const unsigned char*>(m.bytes.data()), m.bytes.size()}));
    return m;
}

TEST(MadeIndex, RepeatsEmptyLinesAndCarriageReturnsAnswerAsLoad) {
    const MadeIndex m =
        madeIndex("the\r\ncat\n\ncat\nthe\r\n\r\ndog\r\ncatalogue\ncataloge\nr\xC3\xA9sum\xC3\xA9\nthe");
    for (const char* word : {"the", "cat", "", "dog", "catalogue", "cataloge", "CAT", "résumé", "Résumé", "\r", "x"}) {
        EXPECT_EQ(rank(m.indexed, word), rank(m.loaded, word)) << word;
        EXPECT_EQ(bitsOf(score(m.indexed, word)), bitsOf(score(m.loaded, word))) << word;
    }
    for (const char* word : {"catalouge", "Catalogu", "cataloguee", "résume"}) {
        EXPECT_EQ(Correct(m.indexed, word, {}).value_or(""), Correct(m.loaded, word, {}).value_or("")) << word;
    }
    EXPECT_EQ(rank(m.indexed, "cat"), 1);
    EXPECT_EQ(rank(m.indexed, ""), 2);
}

TEST(MadeIndex, ListsTheFormatCannotHoldAreRefused) {
    struct Case {
        const char* name;
        std::string list;
    };
    std::string many;
    for (char32_t cp = 0x430; cp < 0x430 + 62; ++cp) appendUtf8(many, cp);  // 62 letters and the two markers
    const Case cases[] = {
        {"too many letters", "ab\n" + many},
        {"a code point from U+0800 on", "euro\n\xE2\x82\xAC"},
        {"bytes that are not UTF-8", "bad\xFF"},
        {"a line of 256 code points", std::string(256, 'x')},
    };
    for (const Case& c : cases) {
        const Layout loaded = testing::layoutWithList(MakeEN(), c.list);
        std::string whyNot;
        EXPECT_TRUE(buildStatisticsIndex(loaded, whyNot).empty()) << c.name;
        EXPECT_FALSE(whyNot.empty()) << c.name;
    }
}

TEST(MadeIndex, BytesThatAreNoIndexOfThisVersionAreNotOpened) {
    const MadeIndex good = madeIndex("alpha\nbeta\ngamma");
    struct Case {
        const char* name;
        std::size_t offset;  // where a byte is changed
        unsigned char value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"version", 8, 2},
        {"size", 16, 1},
        {"a section beyond the end", 48 + 8 * 16 + 6, 0x7F},
        {"a section not on 8 bytes", 48 + 16 * 2, 0x04},
    };
    for (const Case& c : cases) {
        std::string bytes = good.bytes;
        bytes[c.offset] = static_cast<char>(static_cast<unsigned char>(bytes[c.offset]) ^ c.value);
        Layout layout = MakeEN();
        EXPECT_FALSE(openStatisticsIndex(layout, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}))
            << c.name;
        EXPECT_FALSE(layout.index.present()) << c.name;
    }
    // Cut short, and read from an address no array of it can start at.
    Layout layout = MakeEN();
    const auto* data = reinterpret_cast<const unsigned char*>(good.bytes.data());
    EXPECT_FALSE(openStatisticsIndex(layout, {data, good.bytes.size() - 8}));
    std::string shifted = "\x01" + good.bytes;
    EXPECT_FALSE(
        openStatisticsIndex(layout, {reinterpret_cast<const unsigned char*>(shifted.data()) + 1, good.bytes.size()}));
    EXPECT_FALSE(layout.index.present());
}

}  // namespace
}  // namespace klv
